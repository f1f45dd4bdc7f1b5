/*
 * Turns the state of the plant into the record lines that answer a request letter. antwortAuf()
 * picks one of three builders, which reads the plant without changing it and passes each value to
 * Zeilen under its record number. Zeilen adds the family letter and the time stamp, formats the
 * line and collects it, and fertig() hands over the list. Record numbers, order and texts together
 * form the answer the other side sees.
 */
#include "regler/antworten.h"

#include <QDateTime>
#include <QString>

#include "common/satz.h"
#include "regler/anlage.h"

namespace warmex::regler {

namespace {

// Collects the records of one answer. Letter and time are fixed at construction, so all lines of
// an answer carry the same stamp.
class Zeilen {
public:
    Zeilen(QChar familie, const QDateTime& zeit) : m_familie(familie), m_zeit(zeit) {}
    void satz(int nummer, const QString& wert, QStringView beschreibung)
    {
        m_zeilen += formatiereSatz(m_zeit, satzKennung(m_familie, nummer), wert, beschreibung);
    }
    // For plain numbers, written in decimal without padding; texts such as times and dates use the
    // overload above.
    void satz(int nummer, int wert, QStringView beschreibung) { satz(nummer, QString::number(wert), beschreibung); }
    // Moves the list out, so call it once, as the last step.
    QStringList fertig() { return std::move(m_zeilen); }

private:
    QChar m_familie;
    QDateTime m_zeit;
    QStringList m_zeilen;
};

int an(bool b) { return b ? 1 : 0; }

// The descriptions are the controller's own, quirks included (the unit in front of the burner,
// "Step Wasser" for the heating step).
QStringList parameter(const Anlage& a)
{
    const Parameter& p = a.parameter();
    Zeilen z(u'P', a.zeit());
    // The switching times go out as text, such as "7:0:00"; the other parameters are whole
    // numbers.
    z.satz(1, reglerZeitText(p.wasserTag), u"Tagesbetrieb Ein");
    z.satz(2, reglerZeitText(p.wasserNacht), u"Nachtbetrieb Ein");
    z.satz(3, p.sollWasser, u"[°C] Soll Wassertemperatur");
    z.satz(4, p.brennerEin, u"[min] Zeit Brenner Ein");
    z.satz(5, p.brennerPause, u"[min] Zeit Brenner Pause");
    z.satz(6, p.vorNachlauf, u"[sec] Vor-/Nachlaufzeit");
    z.satz(7, p.wartezeit, u"[min] Wartezeit");
    z.satz(8, reglerZeitText(p.heizTag), u"Tag Betrieb Ein");
    z.satz(9, reglerZeitText(p.heizNacht), u"Nachtbetrieb Ein");
    // The blank at the end of the text is part of what is sent.
    z.satz(10, p.sollRaumTag, u"[°C] Soll Raumtemperatur Tag ");
    z.satz(11, p.sollRaumNacht, u"[°C] Soll Raumtemperatur Nacht");
    return z.fertig();
}

QStringList variable(const Anlage& a)
{
    Zeilen z(u'V', a.zeit());
    // This value is in tenths of a degree, so 19.5 °C goes out as 195; the three temperatures
    // after it are whole degrees.
    z.satz(1, a.innenZehntel(), u"AI00 Temperatur Wohnen");
    z.satz(2, a.aussenGrad(), u"AI01 Temperatur Aussen");
    z.satz(3, a.wasserGrad(), u"[°C] AI02 Temperatur Wasser");
    z.satz(4, a.vorlaufGrad(), u"[°C] AI03 Temperatur Heizen");
    z.satz(5, an(a.brenner()), u"[°C] DO06 Brenner");
    z.satz(6, an(a.wasserpumpe()), u"DO05 Wasserpumpe");
    z.satz(7, an(a.heizpumpe()), u"DO04 Warmexspumpe");
    z.satz(8, an(a.sommer()), u"Sommer(1)/Winter(0)");
    z.satz(9, an(a.wasserTag()), u"Wasser Tag(1)/Nacht(0)");
    z.satz(10, an(a.heizTag()), u"Heizen Tag(1)/Nacht(0)");
    // The plant has no such mode, so the value is constantly 0.
    z.satz(11, 0, u"Notbetrieb Aus(0) Stufe 1-7");
    z.satz(12, a.schrittWasser(), u"Step Wasser");
    // In steps 1 and 3 this value counts seconds despite the unit in the text, so it can only be
    // read together with V012.
    z.satz(13, a.zeitWasser(), u"[min] Wasser Betriebszeit");
    z.satz(14, a.parameter().vorlaufMin, u"[°C] Tmin Heizen Vorlauf");
    z.satz(15, a.parameter().vorlaufMax, u"[°C] Tmax Heizen Vorlauf");
    z.satz(16, a.schrittHeizen(), u"Step Wasser");
    z.satz(17, a.zeitHeizen(), u"[min] Warmex Betriebszeit");
    return z.fertig();
}

QStringList archiv(const Anlage& a)
{
    // Yesterday's record is complete even for the first request, because the constructor of Anlage
    // runs through the whole previous day. It is replaced when the plant's clock passes midnight.
    const Tagesbilanz& b = a.gestern();
    Zeilen z(u'A', a.zeit());
    // The record's stamp is the present time; only this value tells which day the summary belongs
    // to.
    z.satz(0, b.datum.toString(QStringLiteral("dd.MM.yy")), u"Archivname");
    z.satz(1, b.wasserpumpeSchaltungen, u"Anzahl Schaltungen Wasserpumpe");
    z.satz(2, b.brennerSchaltungen, u"Anzahl Schaltungen Brenner");
    // Running times are counted in seconds and cut to whole minutes here: 3599 seconds give 59.
    z.satz(3, b.wasserpumpeSekunden / 60, u"[min] Time Wasserpumpe");
    z.satz(4, b.brennerSekunden / 60, u"[min] Time Brenner");
    z.satz(5, b.heizpumpeSekunden / 60, u"[min] Time Warmexspumpe");
    // The three indoor values are in tenths, as in V001; the temperatures from A009 on are whole
    // degrees.
    z.satz(6, b.innen.min, u"[°C] Temperatur min. Innen");
    z.satz(7, b.innen.max, u"[°C] Temperatur max. Innen");
    z.satz(8, b.innen.achtUhr, u"[°C] Temperatur 8 Uhr Innen");
    z.satz(9, b.aussen.min, u"[°C] Temperatur min. Aussen");
    z.satz(10, b.aussen.max, u"[°C] Temperatur max. Aussen");
    z.satz(11, b.aussen.achtUhr, u"[°C] Temperatur 8 Uhr Aussen");
    z.satz(12, b.wasser.min, u"[°C] Temperatur min. Wasser");
    z.satz(13, b.wasser.max, u"[°C] Temperatur max. Wasser");
    z.satz(14, b.wasser.achtUhr, u"[°C] Temperatur 8 Uhr Wasser");
    z.satz(15, b.vorlauf.min, u"[°C] Temperatur min. Vorlauf");
    z.satz(16, b.vorlauf.max, u"[°C] Temperatur max. Vorlauf");
    z.satz(17, b.vorlauf.achtUhr, u"[°C] Temperatur 8 Uhr Vorlauf");
    return z.fertig();
}

}  // namespace

QStringList antwortAuf(QChar anfrage, const Anlage& anlage)
{
    // The comparison is exact, so a small "p" falls to the default and yields an empty list.
    switch (anfrage.unicode()) {
    case u'P':
        return parameter(anlage);
    case u'V':
        return variable(anlage);
    case u'A':
        return archiv(anlage);
    default:
        return {};
    }
}

}  // namespace warmex::regler
