#include "kern/archivdatei.h"

#include <QDir>
#include <QList>
#include <QStringList>
#include <algorithm>

#include "common/ansi.h"
#include "common/dateien.h"

namespace warmex {

bool istSichererArchivname(QStringView datei)
{
    if (datei.isEmpty() || datei.contains(u".."))
        return false;
    // Windows opens its AUX device for "AUX.csv", also with more behind a dot or with blanks.
    if (datei.left(datei.indexOf(u'.')).trimmed().compare(u"AUX", Qt::CaseInsensitive) == 0)
        return false;
    for (QChar c : datei) {
        const char16_t u = c.unicode();
        // C0 and C1 controls alike: bytes 81, 8D, 8F, 90 and 9D of the line arrive as C1
        // controls, and a name holding them would drive a terminal that lists the folder.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            return false;
        switch (u) {
        case u'/':
        case u'\\':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            return false;
        default:
            break;
        }
    }
    return true;
}

QByteArray archivInhalt(const ArchivZeilen& AZeile)
{
    QString text;
    for (int i = 1; i <= 20; ++i) {
        if (!AZeile[i].isEmpty()) {
            text += AZeile[i];
            text += u"\r\n";
        }
    }
    return zuAnsi(text);
}

namespace {

int satzNummer(QStringView zeile)
{
    if (zeile.size() < 22 || zeile[18] != u'A')
        return 0;
    bool ok = false;
    const int nr = zeile.sliced(19, 3).toInt(&ok);
    return ok && nr >= 1 && nr <= 20 ? nr : 0;
}

}  // namespace

QSet<int> archivSaetze(const QByteArray& inhalt)
{
    QSet<int> nummern;
    for (const QByteArray& zeile : inhalt.split('\n'))
        if (const int nr = satzNummer(QString::fromLatin1(zeile.left(22))))
            nummern.insert(nr);
    return nummern;
}

QSet<int> archivSaetze(const ArchivZeilen& AZeile)
{
    QSet<int> nummern;
    for (int i = 1; i <= 20; ++i)
        if (!AZeile[i].isEmpty())
            nummern.insert(i);
    return nummern;
}

QString saetzeText(const QSet<int>& nummern)
{
    QList<int> liste(nummern.begin(), nummern.end());
    std::sort(liste.begin(), liste.end());
    QStringList teile;
    const auto kennung = [](int nr) { return QStringLiteral("A%1").arg(nr, 3, 10, QChar(u'0')); };
    for (qsizetype i = 0; i < liste.size();) {
        qsizetype j = i;
        while (j + 1 < liste.size() && liste[j + 1] == liste[j] + 1)
            ++j;
        teile << (j > i ? kennung(liste[i]) + u'\u2013' + kennung(liste[j]) : kennung(liste[i]));
        i = j + 1;
    }
    return teile.join(QStringLiteral(", "));
}

std::optional<QSet<int>> Tagesarchiv::vortag(const QString& datei)
{
    if (const auto bekannt = m_vortag.constFind(datei); bekannt != m_vortag.cend())
        return *bekannt;
    std::optional<QSet<int>> saetze;
    // The names sort by date: "A" + yymmdd.
    QStringList namen = QDir(m_ordner).entryList({QStringLiteral("A??????.csv")}, QDir::Files, QDir::Name);
    const QString eigener = datei + QStringLiteral(".csv");
    for (auto n = namen.crbegin(); n != namen.crend(); ++n) {
        if (*n >= eigener || !istSichererArchivname(n->chopped(4)))
            continue;
        QByteArray bytes;
        if (leseDatei(QDir(m_ordner).filePath(*n), GroessteTagesdatei, Uebergroesse::GanzeZeilen, bytes)
            == Dateiergebnis::Ok)
            saetze = archivSaetze(bytes);
        break;
    }
    m_vortag.insert(datei, saetze);
    return saetze;
}

Tagesarchiv::Bericht Tagesarchiv::schreibeTag(const QString& datei, const ArchivZeilen& AZeile)
{
    Bericht b;
    if (!istSichererArchivname(datei)) {
        if (!m_gemeldet.contains(datei)) {
            m_gemeldet.insert(datei);
            m_logbuch.schreibe(QStringLiteral("archive name \"%1\" refused; no file written")
                                   .arg(QString::fromLatin1(datei.toUtf8().toPercentEncoding(" "))));
        }
        return b;
    }
    const QString pfad = QDir(m_ordner).filePath(datei + QStringLiteral(".csv"));
    const QByteArray bytes = archivInhalt(AZeile);
    const QSet<int> neu = archivSaetze(AZeile);
    QByteArray alt;
    const Dateiergebnis gelesen = leseDatei(pfad, GroessteTagesdatei, Uebergroesse::Ablehnen, alt);
    if (gelesen == Dateiergebnis::Ok) {
        // An answer that stays in the buffer comes back every second; leave an identical file be.
        if (alt == bytes) {
            b.ergebnis = Ergebnis::Unveraendert;
            return b;
        }
        b.fehlt = archivSaetze(alt) - neu;
        if (!b.fehlt.isEmpty()) {
            b.ergebnis = Ergebnis::Kuerzer;
            return b;
        }
    } else if (gelesen == Dateiergebnis::Fehlt) {
        if (const auto davor = vortag(datei))
            b.fehlt = *davor - neu;
    }
    if (!QDir(m_ordner).exists()) {
        b.grund = QStringLiteral("its folder does not exist");
        return b;
    }
    const Dateiergebnis ergebnis = ersetze(pfad, bytes, schreibeFest, &b.grund);
    if (ergebnis == Dateiergebnis::Verknuepfung) {
        meldeVerknuepfung(m_logbuch, pfad, m_gemeldeteLinks);
        b.grund = QStringLiteral("a symbolic link stands at its name");
    } else if (ergebnis == Dateiergebnis::KeineDatei) {
        b.grund = QStringLiteral("something that is not a file stands at its name");
    }
    if (ergebnis == Dateiergebnis::Ok) {
        b.ergebnis = Ergebnis::Geschrieben;
        m_vortag.clear();  // this day may be the newest one before another
    }
    return b;
}

}  // namespace warmex
