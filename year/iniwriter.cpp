#include "year/iniwriter.h"

#include <vector>

#include "common/ansi.h"
#include "common/dateien.h"

namespace warmex {

namespace {

// One line of the file as it stands: its bytes without the line end, and the line end itself,
// so lines we do not touch are written back byte for byte.
struct IniZeile {
    QByteArray text;
    QByteArray ende;
};

std::vector<IniZeile> zerlege(const QByteArray& bytes)
{
    std::vector<IniZeile> zeilen;
    qsizetype anfang = 0;
    while (anfang < bytes.size()) {
        qsizetype i = anfang;
        while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n')
            ++i;
        IniZeile z{bytes.mid(anfang, i - anfang), {}};
        if (i < bytes.size()) {
            const qsizetype laenge = (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
            z.ende = bytes.mid(i, laenge);
            i += laenge;
        }
        zeilen.push_back(std::move(z));
        anfang = i;
    }
    return zeilen;
}

/// The section name when the line is a "[name]" header.
bool istSektion(const QByteArray& zeile, QString& name)
{
    const QByteArray t = zeile.trimmed();
    if (!t.startsWith('['))
        return false;
    const qsizetype zu = t.indexOf(']');
    if (zu < 0)
        return false;
    name = vonAnsi(t.mid(1, zu - 1)).trimmed();
    return true;
}

/// The key of a "key=value" line.
bool istSchluessel(const QByteArray& zeile, QString& name)
{
    const qsizetype gleich = zeile.indexOf('=');
    if (gleich < 0)
        return false;
    name = vonAnsi(zeile.left(gleich)).trimmed();
    return true;
}

bool gleich(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

/// A text the file can hold as it is: one line, and every character in Windows-1252 (otherwise
/// the encoder would write "?" and the value would land under another name).
bool schreibbar(const QString& s) { return !s.contains(u'\r') && !s.contains(u'\n') && vonAnsi(zuAnsi(s)) == s; }

}  // namespace

bool Put_IniWert(const QString& pfad, const QString& sektion, const QString& schluessel, const QString& wert)
{
    // Texts that would break the line layout, or read back as a section header, are refused
    // rather than written as something else.
    const QString sek = sektion.trimmed();
    const QString key = schluessel.trimmed();
    if (pfad.isEmpty() || sek.isEmpty() || key.isEmpty() || !schreibbar(sektion) || !schreibbar(schluessel)
        || !schreibbar(wert) || sek.contains(u']') || key.contains(u'=') || key.startsWith(u'['))
        return false;

    // A missing file starts empty; one that cannot be read whole is never rewritten from a part.
    QByteArray alt;
    const Dateiergebnis gelesen = leseDatei(pfad, GroessteIniDatei, Uebergroesse::Ablehnen, alt);
    if (gelesen != Dateiergebnis::Ok && gelesen != Dateiergebnis::Fehlt)
        return false;
    std::vector<IniZeile> zeilen = zerlege(alt);
    const QByteArray crlf("\r\n");

    // Find the first section of that name, its last non-blank line and the key inside it.
    qsizetype kopf = -1;
    qsizetype letzte = -1;
    qsizetype treffer = -1;
    for (qsizetype i = 0; i < qsizetype(zeilen.size()); ++i) {
        QString name;
        if (istSektion(zeilen[i].text, name)) {
            if (kopf >= 0)
                break;
            if (gleich(name, sek))
                kopf = letzte = i;
            continue;
        }
        if (kopf < 0)
            continue;
        if (!zeilen[i].text.trimmed().isEmpty())
            letzte = i;
        if (istSchluessel(zeilen[i].text, name) && gleich(name, key)) {
            treffer = i;
            break;
        }
    }

    if (treffer >= 0) {
        // The key keeps the bytes the file has (its spelling, any byte the code page lacks);
        // only its value changes.
        QByteArray& zeile = zeilen[treffer].text;
        zeile = zeile.left(zeile.indexOf('=')).trimmed() + '=' + zuAnsi(wert);
        if (zeilen[treffer].ende.isEmpty())
            zeilen[treffer].ende = crlf;
    } else if (kopf >= 0) {
        if (zeilen[letzte].ende.isEmpty())
            zeilen[letzte].ende = crlf;
        zeilen.insert(zeilen.begin() + letzte + 1, IniZeile{zuAnsi(QString(key + u'=' + wert)), crlf});
    } else {
        if (!zeilen.empty() && zeilen.back().ende.isEmpty())
            zeilen.back().ende = crlf;
        zeilen.push_back(IniZeile{zuAnsi(QString(u'[' + sek + u']')), crlf});
        zeilen.push_back(IniZeile{zuAnsi(QString(key + u'=' + wert)), crlf});
    }

    QByteArray neu;
    for (const IniZeile& z : zeilen)
        neu += z.text + z.ende;
    return ersetzeDatei(pfad, neu);
}

}  // namespace warmex
