#include "kern/zeitplan.h"

#include <iterator>

namespace warmex {

Zeitplan::Zeitplan(Anfragezeiten zeiten, const QDateTime& start)
    : m_zeiten(std::move(zeiten)),
      m_startOffen(m_zeiten.archivUm.has_value()),
      m_letzteAbfrage(start),
      m_bedientUm(start),
      m_vorher(start)
{
    // A time already passed today is served by the request at start.
    if (m_zeiten.archivUm)
        m_bedient = letzterTermin(start);
}

QDate Zeitplan::letzterTermin(const QDateTime& jetzt) const
{
    const QDate heute = jetzt.date();
    return jetzt.time() >= *m_zeiten.archivUm ? heute : heute.addDays(-1);
}

std::optional<FaelligeAnfrage> Zeitplan::naechste(const QDateTime& jetzt, bool leitungBereit, bool anlaufBeantwortet)
{
    if (!jetzt.isValid())
        return std::nullopt;
    // Real time never runs back (the autumn change does not, in UTC): the clock was set back.
    // The last daily request then counts at the moment the new clock shows for it, so the next
    // daily time is the first after it on the new clock, however far it went back. A clock set
    // forward needs nothing: a time it passed over is due, as one missed while the line was lost.
    if (jetzt < m_vorher && m_zeiten.archivUm) {
        m_bedientUm = m_bedientUm.addMSecs(m_vorher.msecsTo(jetzt));
        m_bedient = letzterTermin(m_bedientUm);
    }
    m_vorher = jetzt;
    if (!leitungBereit)
        return std::nullopt;

    if (m_zeiten.archivUm) {
        const QDate termin = letzterTermin(jetzt);
        const bool start = m_startOffen && anlaufBeantwortet;
        if (start || termin > m_bedient) {
            // Either request asks for the same day, so one serves both.
            m_startOffen = false;
            m_bedient = termin;
            m_bedientUm = jetzt;
            m_nachfrage = Nachfrage{jetzt, 1, QString()};
            m_letzterGrund.clear();
            return FaelligeAnfrage{QStringLiteral("A"), start ? Anlass::ArchivBeimStart : Anlass::ArchivTaeglich};
        }
        if (m_nachfrage) {
            if (jetzt < m_nachfrage->gesendet)
                m_nachfrage->gesendet = jetzt;  // the clock was set back
            if (m_nachfrage->gesendet.msecsTo(jetzt) >= pauseNach(m_nachfrage->versuch)) {
                m_nachfrage->gesendet = jetzt;
                ++m_nachfrage->versuch;
                m_nachfrage->grund = m_letzterGrund.isEmpty() ? QStringLiteral("no answer") : m_letzterGrund;
                m_letzterGrund.clear();
                return FaelligeAnfrage{QStringLiteral("A"), Anlass::ArchivWiederholung};
            }
        }
    }

    if (m_zeiten.abfrageSekunden > 0) {
        const qint64 intervall = qint64(m_zeiten.abfrageSekunden) * 1000;
        const qint64 vergangen = m_letzteAbfrage.msecsTo(jetzt);
        if (vergangen < 0) {
            m_letzteAbfrage = jetzt;  // the clock was set back
        } else if (vergangen >= intervall) {
            // Keep the beat while on time; after a longer gap start it anew from now.
            m_letzteAbfrage = vergangen < 2 * intervall ? m_letzteAbfrage.addMSecs(intervall) : jetzt;
            return FaelligeAnfrage{QStringLiteral("V"), Anlass::Abfrage};
        }
    }
    return std::nullopt;
}

qint64 Zeitplan::pauseNach(int versuch)
{
    static constexpr int minuten[] = {1, 2, 5, 10, 30};
    const int i = versuch - 1;
    return qint64(i >= 0 && i < int(std::size(minuten)) ? minuten[i] : 60) * 60 * 1000;
}

int Zeitplan::tagGehalten()
{
    const int versuche = m_nachfrage ? m_nachfrage->versuch : 0;
    m_nachfrage.reset();
    m_letzterGrund.clear();
    return versuche;
}

void Zeitplan::tagNichtGehalten(const QString& grund)
{
    if (m_nachfrage)
        m_letzterGrund = grund;
}

std::optional<QTime> leseUhrzeit(QStringView text)
{
    if (text.size() != 5 || text[2] != u':')
        return std::nullopt;
    for (int i : {0, 1, 3, 4})
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    const int h = text.first(2).toInt();
    const int m = text.sliced(3).toInt();
    if (h > 23 || m > 59)
        return std::nullopt;
    return QTime(h, m);
}

}  // namespace warmex
