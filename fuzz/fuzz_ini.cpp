// Put_IniWert on arbitrary existing file content. The input is "section NUL key NUL value NUL
// file content" (Windows-1252); an empty section or key is taken from the file's first section
// and its first key, in the other case, so the case-blind matching gets exercised. Checked:
// - a write of clean texts succeeds, a refused write leaves the file byte for byte;
// - the file differs from the old one only by the written line (a changed key line, an inserted
//   key line, or a new section with its key at the end), plus a CR LF after an unterminated last
//   line; every other line keeps its bytes and its line end;
// - the value reads back under the section and key, matched without regard to case.
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "common/ansi.h"
#include "fuzz/fuzzhilfe.h"
#include "year/iniwriter.h"

using namespace warmex;

namespace {

const QString& pfad()
{
    static const QString p = tempDatei(QStringLiteral("warmex-fuzz-ini"), QStringLiteral(".ini"));
    return p;
}

struct Zeile {
    QByteArray text;
    QByteArray ende;
    bool operator==(const Zeile&) const = default;
};

// Lines end at CR LF, a lone CR or a lone LF.
std::vector<Zeile> zeilen(const QByteArray& b)
{
    std::vector<Zeile> z;
    qsizetype i = 0;
    while (i < b.size()) {
        qsizetype j = i;
        while (j < b.size() && b[j] != '\r' && b[j] != '\n')
            ++j;
        qsizetype e = j;
        if (e < b.size())
            e += (b[e] == '\r' && e + 1 < b.size() && b[e + 1] == '\n') ? 2 : 1;
        z.push_back({b.mid(i, j - i), b.mid(j, e - j)});
        i = e;
    }
    return z;
}

bool sektion(const QByteArray& zeile, QString& name)
{
    const QByteArray t = zeile.trimmed();
    const qsizetype zu = t.indexOf(']');
    if (!t.startsWith('[') || zu < 0)
        return false;
    name = vonAnsi(t.mid(1, zu - 1)).trimmed();
    return true;
}

bool schluessel(const QByteArray& zeile, QString& name, QByteArray& wert)
{
    const qsizetype gleich = zeile.indexOf('=');
    if (gleich < 0)
        return false;
    name = vonAnsi(zeile.left(gleich)).trimmed();
    wert = zeile.mid(gleich + 1);
    return true;
}

bool gleich(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

/// The value of the first key of that name in the first section of that name.
bool lies(const std::vector<Zeile>& z, const QString& sek, const QString& key, QByteArray& wert)
{
    bool drin = false;
    for (const Zeile& l : z) {
        QString name;
        if (sektion(l.text, name)) {
            if (drin)
                return false;
            drin = gleich(name, sek);
        } else if (drin && schluessel(l.text, name, wert) && gleich(name, key)) {
            return true;
        }
    }
    return false;
}

QString andererFall(const QString& s)
{
    QString t = s;
    for (QChar& c : t)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    return t;
}

/// Section and key of the file's first "[section]" and the first key line after it.
void ausDatei(const std::vector<Zeile>& z, QString& sek, QString& key)
{
    bool drin = false;
    for (const Zeile& l : z) {
        QString name;
        QByteArray w;
        if (!drin && sektion(l.text, name)) {
            drin = true;
            if (sek.isEmpty())
                sek = andererFall(name);
        } else if (drin && schluessel(l.text, name, w)) {
            if (key.isEmpty())
                key = andererFall(name);
            return;
        }
    }
}

bool sauber(const QString& s) { return !s.contains(u'\r') && !s.contains(u'\n') && vonAnsi(zuAnsi(s)) == s; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t laenge)
{
    const QByteArray eingabe(reinterpret_cast<const char*>(daten), qsizetype(laenge));
    const QList<QByteArray> teile = eingabe.split('\0');
    if (teile.size() < 4)
        return 0;
    QString sek = vonAnsi(teile[0]);
    QString key = vonAnsi(teile[1]);
    const QString wert = vonAnsi(teile[2]);
    const QByteArray alt = eingabe.mid(teile[0].size() + teile[1].size() + teile[2].size() + 3);
    const std::vector<Zeile> vorher = zeilen(alt);
    ausDatei(vorher, sek, key);

    {
        QFile f(pfad());
        pruefe(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        pruefe(f.write(alt) == alt.size());
    }
    const bool ok = Put_IniWert(pfad(), sek, key, wert);
    QFile f(pfad());
    pruefe(f.open(QIODevice::ReadOnly));
    const QByteArray neu = f.readAll();

    const QString s = sek.trimmed();
    const QString k = key.trimmed();
    const bool zulaessig = !s.isEmpty() && !k.isEmpty() && sauber(sek) && sauber(key) && sauber(wert)
                           && !s.contains(u']') && !k.contains(u'=') && !k.startsWith(u'[');
    pruefe(ok == zulaessig);
    if (!ok) {
        pruefe(neu == alt);
        return 0;
    }

    const std::vector<Zeile> nachher = zeilen(neu);
    QByteArray gelesen;
    pruefe(lies(nachher, s, k, gelesen));
    pruefe(gelesen == zuAnsi(wert));

    // Equal lines from the front and from the back; the last old line may have gained a CR LF.
    const auto passt = [&](std::size_t i, std::size_t j) {
        const Zeile& a = vorher[i];
        const Zeile& b = nachher[j];
        return a == b || (i + 1 == vorher.size() && a.ende.isEmpty() && a.text == b.text && b.ende == "\r\n");
    };
    std::size_t vorn = 0;
    while (vorn < vorher.size() && vorn < nachher.size() && passt(vorn, vorn))
        ++vorn;
    std::size_t hinten = 0;
    while (hinten < vorher.size() - vorn && hinten < nachher.size() - vorn
           && passt(vorher.size() - 1 - hinten, nachher.size() - 1 - hinten))
        ++hinten;
    const std::size_t altMitte = vorher.size() - vorn - hinten;
    const std::size_t neuMitte = nachher.size() - vorn - hinten;
    const QByteArray kv = zuAnsi(wert);
    if (altMitte == 1 && neuMitte == 1) {
        // A key line of that name got the new value and kept its spelling.
        const Zeile& a = vorher[vorn];
        const Zeile& b = nachher[vorn];
        QString name;
        QByteArray w;
        pruefe(schluessel(a.text, name, w) && gleich(name, k));
        pruefe(b.text == a.text.left(a.text.indexOf('=')).trimmed() + '=' + kv);
        pruefe(b.ende == a.ende || (a.ende.isEmpty() && b.ende == "\r\n"));
    } else if (altMitte == 0 && neuMitte == 1) {
        pruefe(nachher[vorn] == (Zeile{zuAnsi(k) + '=' + kv, "\r\n"}));
    } else if (altMitte == 0 && neuMitte == 2) {
        pruefe(hinten == 0);
        pruefe(nachher[vorn] == (Zeile{'[' + zuAnsi(s) + ']', "\r\n"}));
        pruefe(nachher[vorn + 1] == (Zeile{zuAnsi(k) + '=' + kv, "\r\n"}));
    } else {
        // Only the same value written over itself leaves the lines as they were.
        pruefe(altMitte == 0 && neuMitte == 0);
    }
    return 0;
}
