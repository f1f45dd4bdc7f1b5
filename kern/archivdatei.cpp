/*
 * Writes one day's records to its file after comparing them with what the disk already holds.
 * schreibeTag leaves the file alone when it is identical or holds records the new lines lack; for
 * a day without a file it asks vortag for the nearest earlier day, to compare only. What vortag
 * finds is cached until the next successful write.
 */
#include "kern/archivdatei.h"

#include <QDir>
#include <QList>
#include <QStringList>
#include <algorithm>

#include "common/dateien.h"

namespace warmex {

QString saetzeText(const QSet<int>& nummern)
{
    // A QSet has no order, and the runs below need neighbours side by side.
    QList<int> liste(nummern.begin(), nummern.end());
    std::sort(liste.begin(), liste.end());
    QStringList teile;
    const auto kennung = [](int nr) { return QStringLiteral("A%1").arg(nr, 3, 10, QChar(u'0')); };
    // With 9, 10, 11 and 20, j runs from the first to the third entry and gives "A009–A011"; i
    // then goes on at 20, which stands alone as "A020".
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
    // The names sort by date.
    QStringList namen = QDir(m_ordner).entryList({tagesdateiMuster()}, QDir::Files, QDir::Name);
    const QString eigener = tagesdateiName(datei);
    for (auto n = namen.crbegin(); n != namen.crend(); ++n) {
        if (*n >= eigener || !istSichererArchivname(tagesdateiStammAus(*n)))
            continue;
        QByteArray bytes;
        if (leseTagesdatei(QDir(m_ordner).filePath(*n), bytes) == Dateiergebnis::Ok)
            saetze = archivSaetze(bytes);
        // Only the nearest earlier day counts: when it cannot be read, the result stays empty
        // instead of coming from an older file.
        break;
    }
    // An empty result is stored too, so the folder is not listed again for the same day.
    m_vortag.insert(datei, saetze);
    return saetze;
}

Tagesarchiv::Bericht Tagesarchiv::schreibeTag(const QString& datei, const ArchivZeilen& AZeile)
{
    Bericht b;
    if (!istSichererArchivname(datei)) {
        if (!m_gemeldet.contains(datei)) {
            m_gemeldet.insert(datei);
            // Percent encoding keeps control characters in the name from breaking up the log line.
            m_logbuch.schreibe(QStringLiteral("archive name \"%1\" refused; no file written")
                                   .arg(QString::fromLatin1(datei.toUtf8().toPercentEncoding(" "))));
        }
        return b;
    }
    const QString pfad = tagesdateiPfad(m_ordner, datei);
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
        const QSet<int> vorher = archivSaetze(alt);
        // With 1, 2, 3 on disk and 1, 2, 4 in the answer, fehlt is 3 and hinzu is 4: the file
        // stays, although the answer also brings a new record.
        b.fehlt = vorher - neu;
        b.hinzu = neu - vorher;
        if (!b.fehlt.isEmpty()) {
            b.ergebnis = Ergebnis::Kuerzer;
            return b;
        }
    } else if (gelesen == Dateiergebnis::Fehlt) {
        // Here fehlt is only reported and does not stop the write.
        if (const auto davor = vortag(datei))
            b.fehlt = *davor - neu;
    }
    // ergebnis starts as Abgelehnt, so a failing path only has to give its reason.
    if (!QDir(m_ordner).exists()) {
        b.grund = QStringLiteral("its folder does not exist");
        return b;
    }
    const Dateiergebnis ergebnis = schreibeTagesdatei(pfad, bytes, &b.grund);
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
