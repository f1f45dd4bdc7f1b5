/*
 * Simulates the plant second by second: a clock, the weather, the two step sequences of the
 * controller and a simple heat balance. laufeBis() repeats sekunde() until the clock reaches the
 * wanted time, and everything else hangs on that one step. Within it the order matters: the clock
 * and day windows come first, then the sequences choose their steps, the steps decide burner and
 * pumps, waerme() moves heat according to those outputs, and zaehle() records the result. Weather
 * and draw-offs share one seeded generator, so an added or reordered random draw changes the rest
 * of a run.
 */
#include "regler/anlage.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace warmex::regler {

namespace {

/// True when `t` lies in the daily window from `von` up to `bis` (a window may run past midnight).
bool imFenster(QTime t, QTime von, QTime bis)
{
    // The start belongs to the window and the end does not: with 7:00 to 19:00, 7:00:00 is day and
    // 19:00:00 is night. Equal times give an empty window, so it is night all day.
    if (von <= bis)
        return t >= von && t < bis;
    // Past midnight, either half is enough: for 21:00 to 6:00, 23:00 passes the first test and
    // 5:59 the second.
    return t >= von || t < bis;
}

// Rounds halves away from zero, so -0.6 becomes -1, where a plain cast would give 0.
int runde(double x) { return static_cast<int>(std::lround(x)); }

}  // namespace

void Tageswerte::nimm(int wert, int sekundeDesTages)
{
    // The first reading sets both ends; otherwise the initial 0 would stand as the minimum of a
    // day that stayed above zero.
    if (!gesehen) {
        min = max = wert;
        gesehen = true;
    }
    min = std::min(min, wert);
    max = std::max(max, wert);
    // Takes the first reading at or after second 28800 and keeps it for the rest of the day.
    if (!achtGesehen && sekundeDesTages >= 8 * 3600) {
        achtUhr = wert;
        achtGesehen = true;
    }
}

QString reglerZeitText(QTime zeit)
{
    return QStringLiteral("%1:%2:%3").arg(zeit.hour()).arg(zeit.minute()).arg(zeit.second(), 2, 10, QLatin1Char('0'));
}

Anlage::Anlage(const QDateTime& beginn, std::uint32_t saat, Jahreszeit jahreszeit, Parameter parameter)
    : m_par(parameter), m_jahreszeit(jahreszeit), m_zufall(saat)
{
    m_datum = beginn.date().addDays(-1);
    // Needs the date set above; istSommer() below reads it too.
    m_aussen = aussenGrundwert();
    m_sommer = istSommer();
    m_innen = m_sommer ? 22.0 : 19.5;
    m_heute.datum = m_datum;
    // Counts second 0 of the first day, which sekunde() would miss because it advances the clock
    // before counting. Later midnights are counted by sekunde() itself.
    zaehle();
    laufeBis(beginn);
}

QDateTime Anlage::zeit() const { return QDateTime(m_datum, QTime(0, 0).addSecs(m_sekunde)); }

void Anlage::laufeBis(const QDateTime& bis)
{
    // Whole seconds only: the controller's records carry no fractions.
    const QDate zielTag = bis.date();
    const int zielSekunde = bis.time().msecsSinceStartOfDay() / 1000;
    // Each day takes exactly 86400 steps, whatever the local clock changes do.
    while (m_datum < zielTag || (m_datum == zielTag && m_sekunde < zielSekunde))
        sekunde();
}

int Anlage::innenZehntel() const { return runde(m_innen * 10.0); }
int Anlage::aussenGrad() const { return runde(m_aussen); }
int Anlage::wasserGrad() const { return runde(m_wasser); }
int Anlage::vorlaufGrad() const { return runde(m_vorlauf); }

int Anlage::zeitWasser() const
{
    // Whole minutes are cut, not rounded: 119 seconds in step 2 read as 1.
    return (m_schrittWasser == 1 || m_schrittWasser == 3) ? m_sekWasser : m_sekWasser / 60;
}

double Anlage::aussenGrundwert() const
{
    constexpr double pi = std::numbers::pi;
    const double tag = m_datum.dayOfYear();
    // The yearly mean runs from -1 °C on day 20 to about 18 °C half a year later.
    const double mittel = 8.5 - 9.5 * std::cos(2.0 * pi * (tag - 20.0) / 365.25);
    const double stunde = m_sekunde / 3600.0;
    // Coldest before dawn, warmest in the afternoon; summer days swing more.
    const double schwankung = 4.0 + 2.0 * (mittel / 18.0);
    // The sine is lowest at 3:00 and highest at 15:00. With a mean of 18 the swing is 6, giving 12
    // °C and 24 °C before the drift.
    return mittel + schwankung * std::sin(2.0 * pi * (stunde - 9.0) / 24.0) + m_aussenDrift;
}

bool Anlage::istSommer() const
{
    // A fixed season overrides the calendar; only NachDatum goes on to the month test, where May
    // to September count as summer.
    switch (m_jahreszeit) {
    case Jahreszeit::Sommer:
        return true;
    case Jahreszeit::Winter:
        return false;
    case Jahreszeit::NachDatum:
        break;
    }
    const int monat = m_datum.month();
    return monat >= 5 && monat <= 9;
}

void Anlage::sekunde()
{
    // The finished day must be copied before m_heute is cleared, and the date must advance before
    // istSommer() reads it. The season can therefore change only at midnight.
    if (++m_sekunde == 86400) {
        m_sekunde = 0;
        m_datum = m_datum.addDays(1);
        m_gestern = m_heute;
        m_heute = Tagesbilanz{};
        m_heute.datum = m_datum;
        m_sommer = istSommer();
    }
    const QTime t = QTime(0, 0).addSecs(m_sekunde);
    m_wasserTag = imFenster(t, m_par.wasserTag, m_par.wasserNacht);
    m_heizTag = imFenster(t, m_par.heizTag, m_par.heizNacht);

    if (m_sekunde % 60 == 0) {
        // The weather wanders a little around its mean, once a minute.
        std::normal_distribution<double> schritt(0.0, 0.06);
        // The factor pulls the drift back towards zero each minute, so it mostly stays within
        // about a degree; the clamp is the hard limit.
        m_aussenDrift = std::clamp(m_aussenDrift * 0.995 + schritt(m_zufall), -2.5, 2.5);
    }
    m_aussen = aussenGrundwert();

    // The timers advance before the sequences test them, so a step of 120 seconds ends exactly 120
    // seconds after it was entered.
    ++m_sekWasser;
    ++m_sekHeizen;
    schalteWasser();
    schalteHeizen();

    const bool brennerVorher = m_brenner;
    const bool wasserpumpeVorher = m_wasserpumpe;
    m_wasserpumpe = m_schrittWasser >= 1 && m_schrittWasser <= 3;
    // Hot water goes first: while its burner runs, the heating circuit waits.
    m_heizpumpe = (m_schrittHeizen == 1 || m_schrittHeizen == 2) && m_schrittWasser != 2;
    // With a maximum of 75, the heating burner stops at 75 and may run again only below 70. In
    // between the flag keeps its value, which prevents switching every second. Hot water ignores
    // the flag.
    if (m_vorlauf >= m_par.vorlaufMax)
        m_vorlaufVoll = true;
    else if (m_vorlauf < m_par.vorlaufMax - 5)
        m_vorlaufVoll = false;
    m_brenner = m_schrittWasser == 2 || (m_schrittHeizen == 1 && !m_vorlaufVoll);
    // Only a change from off to on counts; when hot water takes over a burner already running for
    // heating, no switching is added.
    if (m_brenner && !brennerVorher)
        ++m_heute.brennerSchaltungen;
    if (m_wasserpumpe && !wasserpumpeVorher)
        ++m_heute.wasserpumpeSchaltungen;

    waerme(1.0 / 60.0);
    zaehle();
}

// The day cycle is 5 (wait), 1 (pump pre-run), 2 (burner), 3 (post-run), then 4 (pause) or 5. With
// a target of 50 it starts below 45 and burns until 50 or for 10 minutes. After the post-run, a
// tank below 48 pauses 20 minutes and starts again at step 1; otherwise it waits in 5. At night
// the steps lead back to 0.
void Anlage::schalteWasser()
{
    auto geheZu = [this](int schritt) {
        m_schrittWasser = schritt;
        // Each step measures its own time, so every change must restart the timer.
        m_sekWasser = 0;
    };
    if (!m_wasserTag) {
        // Night: no reheating; a running burner cycle still gets its post-run.
        if (m_schrittWasser == 1 || m_schrittWasser == 2)
            geheZu(3);
        else if (m_schrittWasser != 3 && m_schrittWasser != 0)
            geheZu(0);
        else if (m_schrittWasser == 3 && m_sekWasser >= m_par.vorNachlauf)
            geheZu(0);
        return;
    }
    switch (m_schrittWasser) {
    case 0:
        geheZu(5);
        break;
    case 5:
        if (m_wasser < m_par.sollWasser - 5)
            geheZu(1);
        break;
    case 1:
        if (m_sekWasser >= m_par.vorNachlauf)
            geheZu(2);
        break;
    case 2:
        if (m_sekWasser >= m_par.brennerEin * 60 || m_wasser >= m_par.sollWasser)
            geheZu(3);
        break;
    case 3:
        if (m_sekWasser >= m_par.vorNachlauf)
            geheZu(m_wasser < m_par.sollWasser - 2 ? 4 : 5);
        break;
    case 4:
        if (m_sekWasser >= m_par.brennerPause * 60)
            geheZu(1);
        break;
    default:
        geheZu(0);
        break;
    }
}

// Alternates burner time (1) and pause (2) until the room is warm, then waits in 3. A change to
// the night target does not cut a running burner period; the lower target takes effect at the end
// of the pause. The timer also runs on while hot water holds the heating pump off.
void Anlage::schalteHeizen()
{
    auto geheZu = [this](int schritt) {
        m_schrittHeizen = schritt;
        m_sekHeizen = 0;
    };
    if (m_sommer) {
        if (m_schrittHeizen != 0)
            geheZu(0);
        return;
    }
    const double soll = m_heizTag ? m_par.sollRaumTag : m_par.sollRaumNacht;
    switch (m_schrittHeizen) {
    case 0:
        geheZu(m_innen < soll - 0.5 ? 1 : 3);
        break;
    case 1:
        if (m_sekHeizen >= m_par.brennerEin * 60)
            geheZu(2);
        break;
    case 2:
        if (m_sekHeizen >= m_par.brennerPause * 60)
            geheZu(m_innen < soll ? 1 : 3);
        break;
    case 3:
        // With a target of 21, a room below 20.5 starts at once, while 20.8 has to wait the 240
        // minutes.
        if (m_innen < soll - 0.5 || (m_sekHeizen >= m_par.wartezeit * 60 && m_innen < soll))
            geheZu(1);
        break;
    default:
        geheZu(0);
        break;
    }
}

void Anlage::waerme(double minuten)
{
    // Flow: the burner heats the boiler water; it cools into the radiators or the tank.
    if (m_brenner)
        m_vorlauf += 4.0 * minuten;
    // Losses are degrees per minute. At flow 60 and room 20 they are 1.2, and 2.8 with the heating
    // pump, so the burner's 4.0 still gains 1.2.
    double abgabe = 0.03 * (m_vorlauf - m_innen);
    if (m_heizpumpe)
        abgabe += 0.04 * (m_vorlauf - m_innen);
    if (m_wasserpumpe && m_vorlauf > m_wasser)
        abgabe += 0.08 * (m_vorlauf - m_wasser);
    // The flow never falls below the room. std::clamp needs the lower bound to stay at or below
    // 90.
    m_vorlauf = std::clamp(m_vorlauf - abgabe * minuten, m_innen, 90.0);

    // The tank gains only from warmer water, so the pump never cools it.
    if (m_wasserpumpe && m_vorlauf > m_wasser)
        m_wasser += 0.06 * (m_vorlauf - m_wasser) * minuten;
    m_wasser -= 0.0006 * (m_wasser - m_innen) * minuten;
    const int stunde = m_sekunde / 3600;
    // The probability applies to each call and is not scaled by `minuten`, so it holds only for
    // one call a second.
    if ((stunde >= 6 && stunde < 9) || (stunde >= 18 && stunde < 22)) {
        // Showers and dishes: about five draw-offs in those hours.
        std::bernoulli_distribution zapfen(5.0 / (7.0 * 3600.0));
        if (zapfen(m_zufall)) {
            std::uniform_real_distribution<double> menge(1.5, 4.0);
            m_wasser = std::max(m_wasser - menge(m_zufall), m_innen);
        }
    }

    // Room: loses heat to the outside, gains from the radiators and from people and appliances.
    double raum = -(m_innen - m_aussen) / 900.0 + 0.002;
    // At flow 60 and room 20 this adds 0.06 degrees a minute, against a loss of 0.018 when it is 2
    // °C outside.
    if (m_heizpumpe)
        raum += 0.0015 * (m_vorlauf - m_innen);
    m_innen += raum * minuten;
}

void Anlage::zaehle()
{
    if (m_brenner)
        ++m_heute.brennerSekunden;
    if (m_wasserpumpe)
        ++m_heute.wasserpumpeSekunden;
    if (m_heizpumpe)
        ++m_heute.heizpumpeSekunden;
    // Stores the rounded readings, so the day's extremes use the same units as the live values.
    m_heute.innen.nimm(innenZehntel(), m_sekunde);
    m_heute.aussen.nimm(aussenGrad(), m_sekunde);
    m_heute.wasser.nimm(wasserGrad(), m_sekunde);
    m_heute.vorlauf.nimm(vorlaufGrad(), m_sekunde);
}

}  // namespace warmex::regler
