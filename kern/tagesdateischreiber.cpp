/*
 * Merges the lines of an archive answer into the file of its day and works out which records that
 * day still lacks. The existing file is read first, the answer's lines are laid over it, and the
 * file is replaced only if the bytes differ. What counts as a whole day is learned from the other
 * files in the folder and cached per day until a write succeeds.
 */
#include "kern/tagesdateischreiber.h"

#include <QDir>
#include <QList>
#include <QStringList>
#include <algorithm>

#include "common/ansi.h"
#include "common/dateien.h"
#include "kern/satztabelle.h"

namespace warmex {

QString saetzeText(const QSet<int>& nummern)
{
    QList<int> liste(nummern.begin(), nummern.end());
    std::sort(liste.begin(), liste.end());
    QStringList teile;
    const auto kennung = [](int nr) { return QStringLiteral("A%1").arg(nr, 3, 10, QChar(u'0')); };
    // Each pass takes one run of consecutive numbers, which needs the sorted list: 1, 2, 3, 7
    // gives "A001–A003, A007". Two neighbours already form a range, and an empty set gives an
    // empty text.
    for (qsizetype i = 0; i < liste.size();) {
        qsizetype j = i;
        while (j + 1 < liste.size() && liste[j + 1] == liste[j] + 1)
            ++j;
        teile << (j > i ? kennung(liste[i]) + u'\u2013' + kennung(liste[j]) : kennung(liste[i]));
        i = j + 1;
    }
    return teile.join(QStringLiteral(", "));
}

Tagesdateischreiber::Tagesdateischreiber(QString ordner, const Logbuch& logbuch)
    : m_ordner(std::move(ordner)), m_logbuch(logbuch), m_leser([](const QString& pfad, QByteArray& bytes) {
          return leseDatei(pfad, GroessteTagesdatei, Uebergroesse::Ablehnen, bytes);
      })
{}

QSet<int> Tagesdateischreiber::vollstaendigeSaetze(const QString& datei)
{
    if (const auto bekannt = m_vollstaendig.constFind(datei); bekannt != m_vollstaendig.cend())
        return *bekannt;
    const QString eigener = tagesdateiName(datei);
    QSet<int> tag;
    // The names sort by date.
    const QStringList namen = QDir(m_ordner).entryList({tagesdateiMuster()}, QDir::Files, QDir::Name);
    int gelesen = 0;
    // Walks back from the newest name. Skipped files do not count towards the 30, so an older one
    // takes the place of one that cannot be read.
    for (auto n = namen.crbegin(); n != namen.crend() && gelesen < 30; ++n) {
        QByteArray bytes;
        if (*n == eigener || !istSichererArchivname(tagesdateiStammAus(*n))
            || m_leser(QDir(m_ordner).filePath(*n), bytes) != Dateiergebnis::Ok)
            continue;
        tag |= archivSaetze(bytes);
        ++gelesen;
    }
    // Also reached when files were read but none held a record.
    if (tag.isEmpty()) {
        for (const auto& s : saetze(u'A'))
            if (s.nr() > 0)
                tag.insert(s.nr());
    }
    m_vollstaendig.insert(datei, tag);
    return tag;
}

Tagesdateischreiber::Bericht Tagesdateischreiber::schreibeTag(const QString& datei, const ArchivZeilen& AZeile)
{
    Bericht b;
    // Refused before a path is built from the name; the report keeps its default Abgelehnt, with
    // grund and fehlt empty.
    if (!istSichererArchivname(datei)) {
        if (!m_gemeldet.contains(datei)) {
            m_gemeldet.insert(datei);
            // Percent-encoding turns a line break in the name into %0A, so the entry stays on one
            // line; spaces stay readable.
            m_logbuch.schreibe(QStringLiteral("archive name \"%1\" refused; no file written")
                                   .arg(QString::fromLatin1(datei.toUtf8().toPercentEncoding(" "))));
        }
        return b;
    }
    const QString pfad = tagesdateiPfad(m_ordner, datei);
    QByteArray alt;
    const Dateiergebnis gelesen = m_leser(pfad, alt);
    ArchivZeilen tag;
    QSet<int> vorher;
    if (gelesen == Dateiergebnis::Ok) {
        tag = archivZeilenAus(alt);
        vorher = archivSaetze(tag);
    } else if (gelesen == Dateiergebnis::Fehler || gelesen == Dateiergebnis::ZuGross) {
        // A day that cannot be read may be the whole one: it is not replaced unread. (A link or
        // something that is no file is refused by the write below, as ever.)
        b.grund = gelesen == Dateiergebnis::ZuGross ? QStringLiteral("the file of its day is too large to be read")
                                                    : QStringLiteral("the file of its day cannot be read");
        b.fehlt = vollstaendigeSaetze(datei);
        return b;
    }
    // An empty line in the answer leaves the one on disk: with A001 and A002 on disk and only A002
    // in the answer, A001 survives and A002 is renewed.
    for (int i = 1; i <= 20; ++i) {
        if (!AZeile[i].isEmpty())
            tag[i] = AZeile[i];
    }
    const QString text = archivText(tag);
    const QByteArray bytes = zuAnsi(text);
    // Set before the write, so a refusal further down returns these bytes too; ergebnis tells
    // whether the file holds them.
    b.inhalt = bytes;
    const QSet<int> jetzt = archivSaetze(tag);
    b.fehlt = vollstaendigeSaetze(datei) - jetzt;
    // An answer that stays in the buffer comes back every second; leave an identical file be.
    if (gelesen == Dateiergebnis::Ok && alt == bytes) {
        b.ergebnis = Ergebnis::Unveraendert;
        return b;
    }
    // Stays empty when the day had no file to read, so a first write reports no records as gained.
    if (gelesen == Dateiergebnis::Ok)
        b.hinzu = jetzt - vorher;
    if (!QDir(m_ordner).exists()) {
        b.grund = QStringLiteral("its folder does not exist");
        return b;
    }
    const Dateiergebnis ergebnis = ersetzeTagesdatei(pfad, bytes, &b.grund);
    if (ergebnis == Dateiergebnis::Verknuepfung) {
        meldeVerknuepfung(m_logbuch, pfad, m_gemeldeteLinks);
        b.grund = QStringLiteral("a symbolic link stands at its name");
    } else if (ergebnis == Dateiergebnis::KeineDatei) {
        b.grund = QStringLiteral("something that is not a file stands at its name");
    }
    if (ergebnis == Dateiergebnis::Ok) {
        b.ergebnis = Ergebnis::Geschrieben;
        b.tag = dekodiereTag(tagesdateiName(datei), text);
        m_vollstaendig.clear();  // the day may hold more than the others
    }
    return b;
}

}  // namespace warmex
