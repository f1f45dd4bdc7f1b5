#pragma once

#include <QDateTime>
#include <QTime>
#include <cstdint>
#include <random>

namespace warmex::regler {

/// The controller's settings, reported as P001 to P011.
struct Parameter {
    QTime wasserTag{7, 0};  ///< hot water day mode from
    QTime wasserNacht{19, 0};  ///< hot water night mode from
    int sollWasser = 50;  ///< °C
    int brennerEin = 10;  ///< minutes the burner runs per cycle
    int brennerPause = 20;  ///< minutes of pause after a cycle
    int vorNachlauf = 120;  ///< seconds of pump pre-run and post-run
    int wartezeit = 240;  ///< minutes the heating waits before it tries again
    QTime heizTag{7, 0};  ///< heating day mode from
    QTime heizNacht{21, 0};  ///< heating night mode from
    int sollRaumTag = 21;  ///< °C
    int sollRaumNacht = 18;  ///< °C
    int vorlaufMin = 35;  ///< °C, reported as V014
    int vorlaufMax = 75;  ///< °C, reported as V015
};

enum class Jahreszeit { NachDatum, Sommer, Winter };

/// Minimum, maximum and 8 o'clock value of one reading over a day.
struct Tageswerte {
    int min = 0;
    int max = 0;
    int achtUhr = 0;
    bool gesehen = false;
    bool achtGesehen = false;
    void nimm(int wert, int sekundeDesTages);
};

/// What the controller reports in its archive answer for one day. The room temperature is in
/// tenths of a degree, outside, hot water and flow in whole degrees.
struct Tagesbilanz {
    QDate datum;
    int wasserpumpeSchaltungen = 0;
    int brennerSchaltungen = 0;
    int wasserpumpeSekunden = 0;
    int brennerSekunden = 0;
    int heizpumpeSekunden = 0;
    Tageswerte innen, aussen, wasser, vorlauf;
};

/// A plausible heating plant: outside temperature following season and time of day, a room that
/// cools towards it and warms while the heating pump carries hot water, a hot-water tank that
/// loses heat and is drawn from in the morning and evening, and the controller's hot-water and
/// heating sequences switching burner and pumps. Advances in steps of one second of its own time;
/// the same start and seed give the same run.
class Anlage {
public:
    /// The plant starts at midnight of the day before `beginn` and is run up to `beginn`, so that
    /// a full previous day is on record from the start.
    Anlage(const QDateTime& beginn, std::uint32_t saat, Jahreszeit jahreszeit = Jahreszeit::NachDatum,
           Parameter parameter = {});

    /// Runs the plant up to `bis` (nothing when `bis` is not later than its clock).
    void laufeBis(const QDateTime& bis);

    [[nodiscard]] QDateTime zeit() const;
    [[nodiscard]] const Parameter& parameter() const { return m_par; }

    // Readings as the controller reports them.
    [[nodiscard]] int innenZehntel() const;
    [[nodiscard]] int aussenGrad() const;
    [[nodiscard]] int wasserGrad() const;
    [[nodiscard]] int vorlaufGrad() const;

    [[nodiscard]] bool brenner() const { return m_brenner; }
    [[nodiscard]] bool wasserpumpe() const { return m_wasserpumpe; }
    [[nodiscard]] bool heizpumpe() const { return m_heizpumpe; }
    [[nodiscard]] bool sommer() const { return m_sommer; }
    [[nodiscard]] bool wasserTag() const { return m_wasserTag; }
    [[nodiscard]] bool heizTag() const { return m_heizTag; }

    /// Hot-water step 0 to 5 and its time (seconds in steps 1 and 3, minutes otherwise).
    [[nodiscard]] int schrittWasser() const { return m_schrittWasser; }
    [[nodiscard]] int zeitWasser() const;
    /// Heating step 0 to 3 and its time in minutes.
    [[nodiscard]] int schrittHeizen() const { return m_schrittHeizen; }
    [[nodiscard]] int zeitHeizen() const { return m_sekHeizen / 60; }

    [[nodiscard]] const Tagesbilanz& heute() const { return m_heute; }
    [[nodiscard]] const Tagesbilanz& gestern() const { return m_gestern; }

private:
    void sekunde();
    void schalteWasser();
    void schalteHeizen();
    void waerme(double minuten);
    void zaehle();
    [[nodiscard]] double aussenGrundwert() const;
    [[nodiscard]] bool istSommer() const;

    Parameter m_par;
    Jahreszeit m_jahreszeit;
    std::mt19937 m_zufall;
    // Wall-clock date and second of the day; kept apart because local date-time arithmetic
    // costs far more than the plant itself.
    QDate m_datum;
    int m_sekunde = 0;

    double m_innen = 20.0;
    double m_aussen = 5.0;
    double m_aussenDrift = 0.0;
    double m_wasser = 48.0;
    double m_vorlauf = 25.0;

    bool m_brenner = false;
    bool m_wasserpumpe = false;
    bool m_heizpumpe = false;
    bool m_sommer = false;
    bool m_wasserTag = false;
    bool m_heizTag = false;
    bool m_vorlaufVoll = false;  // heating burner waits until the flow has cooled again

    int m_schrittWasser = 0;
    int m_sekWasser = 0;
    int m_schrittHeizen = 0;
    int m_sekHeizen = 0;

    Tagesbilanz m_heute;
    Tagesbilanz m_gestern;
};

/// A switching time the way the controller writes it: hours and minutes without leading zeros,
/// seconds with two digits ("7:0:00", "19:30:00").
[[nodiscard]] QString reglerZeitText(QTime zeit);

}  // namespace warmex::regler
