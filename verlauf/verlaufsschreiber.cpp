/*
 * Keeps the value history as one CSV file per PC day. nimm() drops an answer whose controller date
 * and time match the last recorded one, opens the day's file with the header, appends the row and
 * announces it by signal. Header and row come from separate loops over the same V numbers, so the
 * two must change together. The remembered stamp and the failure count carry over between answers.
 */
#include "verlauf/verlaufsschreiber.h"

#include <QDir>

#include "common/anhaengen.h"
#include "common/logbuch.h"
#include "common/uhr.h"
#include "kern/satztabelle.h"

namespace warmex {

QString verlaufsdatei(const QString& ordner, QDate tag)
{
    return QDir(ordner).filePath(tag.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv"));
}

QByteArray verlaufsKopf()
{
    QByteArray kopf = "PC-Zeit;Datum;Zeit";
    for (int i = 1; i <= VerlaufsWerte; ++i)
        kopf += ';' + QStringView(findeSatz(u'V', i)->kennung).toLatin1();
    return kopf + "\r\n";
}

namespace {

void haengeFeldAn(QByteArray& zeile, const QString& feld)
{
    zeile += ';';
    const qsizetype ab = zeile.size();
    zeile += feld.toUtf8();
    for (qsizetype i = ab; i < zeile.size(); ++i) {
        // The cast matters where char is signed: the UTF-8 bytes of "°" (C2 B0) would be negative
        // there, compare below 0x20 and be blanked.
        if (static_cast<unsigned char>(zeile[i]) < 0x20)
            zeile[i] = ' ';
    }
}

}  // namespace

QByteArray verlaufsZeile(const QDateTime& pc, const QString& reglerDatum, const QString& reglerZeit,
                         const WerteTabelle& VWert)
{
    QByteArray zeile = pc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    zeile.reserve(128);
    haengeFeldAn(zeile, reglerDatum);
    haengeFeldAn(zeile, reglerZeit);
    for (int i = 1; i <= VerlaufsWerte; ++i)
        haengeFeldAn(zeile, VWert[i]);
    return zeile + "\r\n";
}

Verlaufsschreiber::Verlaufsschreiber(const Uhr& uhr, QString ordner, const Logbuch& logbuch, QObject* parent)
    : QObject(parent), m_uhr(uhr), m_ordner(std::move(ordner)), m_logbuch(logbuch)
{}

void Verlaufsschreiber::nimm(const VAntwort& antwort)
{
    if (m_gesperrt)
        return;
    // An answer is recorded once: the controller pushes it again, and a receive buffer that is
    // shown keeps it.
    const QString stempel = antwort.reglerDatum + u';' + antwort.reglerZeit;
    if (stempel == m_letzterStempel)
        return;
    // One clock reading serves the file name, the row and the signal, so a row taken at midnight
    // lands in the file of its own date.
    const QDateTime jetzt = m_uhr.jetzt();
    const QString pfad = verlaufsdatei(m_ordner, jetzt.date());
    static const QByteArray kopf = verlaufsKopf();
    Dateiergebnis ergebnis = m_datei.oeffne(pfad, kopf);
    // mkdir() makes the last folder level only; with its parent missing the result stays Fehlt and
    // is reported below.
    if (ergebnis == Dateiergebnis::Fehlt && QDir().mkdir(m_ordner))
        ergebnis = m_datei.oeffne(pfad, kopf);
    if (ergebnis == Dateiergebnis::Ok) {
        // After a restart, the answer the file ends with is the last one recorded.
        if (const QList<QByteArray> felder = m_datei.letzteZeile().split(';'); felder.size() > 2)
            if (QString::fromUtf8(felder[1] + ';' + felder[2]) == stempel) {
                m_letzterStempel = stempel;
                return;
            }
        const QByteArray zeile = verlaufsZeile(jetzt, antwort.reglerDatum, antwort.reglerZeit, antwort.werte);
        ergebnis = m_datei.haengeAn(zeile);
        if (ergebnis == Dateiergebnis::Ok) {
            // Set only after a successful append, so a row that failed is tried again when the
            // same answer is pushed again.
            m_letzterStempel = stempel;
            m_fehlschlaege = 0;
            Q_EMIT zeileGeschrieben(jetzt.date(), zeile);
            return;
        }
    }
    // Only the first failure of a run is logged: three in a row count 1, 2, 3 with one message,
    // and the next row written resets the count.
    if (m_fehlschlaege++ == 0) {
        const QString grund = ergebnis == Dateiergebnis::Verknuepfung ? QStringLiteral("is a symbolic link")
                              : ergebnis == Dateiergebnis::HarterLink
                                  ? QStringLiteral("has a second name (a hard link)")
                              : ergebnis == Dateiergebnis::KeineDatei
                                  ? QStringLiteral("is not a regular file")
                                  : QStringLiteral("cannot be written (no permission, or the disk full)");
        // Percent-encoding leaves plain ASCII, so fromLatin1() loses nothing ("ä" becomes %C3%A4).
        // Both texts go into one arg() call, so a "%25" in the path is not taken for a place
        // marker.
        m_logbuch.schreibe(
            QStringLiteral("history file %1 %2; rows are lost")
                .arg(QString::fromLatin1(QDir::toNativeSeparators(pfad).toUtf8().toPercentEncoding(" /\\:")), grund));
    }
}

}  // namespace warmex
