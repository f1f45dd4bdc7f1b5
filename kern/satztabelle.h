#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace warmex {

/// How the controller sends a temperature: the room values in tenths of a degree, all others
/// in whole degrees. Each record's scale stands in the table below; kern/skalen.h reads it.
enum class Skala {
    Zehntel,
    Grad,
};

/// What a record's value is, and so how it is shown and published.
enum class Satzart {
    Temperatur,  ///< degrees in the record's scale
    Ausgang,  ///< an output, "1" for on
    Betrieb,  ///< a mode, "1" or "0", each with its caption
    Notbetrieb,  ///< emergency operation: 0 for off, else its stage
    Schritt,  ///< a step of a sequence, with its caption; its time stands in the next record
    Schrittzeit,  ///< the time of the step in the record before
    Uhrzeit,  ///< a time of day as the controller writes it ("7:0:00")
    Dauer,  ///< a length of time in the record's unit
    Anzahl,  ///< a count of the day (switch-ons)
    Datum,  ///< the day an archive answer is for
};

/// The caption of one value of a mode or a step and, for a step with a time, the caption of that
/// time and its unit.
struct Beschriftung {
    const char16_t* wert;
    const char16_t* text;
    const char16_t* zeit = nullptr;  ///< nullptr: the step shows no time
    const char16_t* einheit = nullptr;  ///< the time's unit, "min" or "s"; nullptr without a time
};

/// What the program knows of one record: its id, its German name, what its value is, its unit
/// and scale, the captions of its values, and its key in the JSON messages.
struct Satz {
    const char16_t* kennung;  ///< "V001"
    const char16_t* name;
    Satzart art;
    const char16_t* einheit = nullptr;  ///< "°C", "min", "s"; nullptr: none or given per step
    std::optional<Skala> skala = std::nullopt;  ///< temperatures only
    std::span<const Beschriftung> beschriftungen = {};
    const char* schluessel = nullptr;  ///< nullptr: in no message of its own
    /// Home automation gets an entity of its own for it.
    bool entitaet = false;

    [[nodiscard]] constexpr QChar familie() const { return QChar(kennung[0]); }
    [[nodiscard]] constexpr int nr() const
    {
        return (kennung[1] - u'0') * 100 + (kennung[2] - u'0') * 10 + (kennung[3] - u'0');
    }
};

/// A V answer is complete with this record, a P answer with the other.
inline constexpr int LetzterVSatz = 17;
inline constexpr int LetzterPSatz = 11;

namespace satzdaten {

inline constexpr Beschriftung Sommer[] = {{u"1", u"Sommer"}, {u"0", u"Winter"}};
inline constexpr Beschriftung WasserTag[] = {{u"1", u"Wasser Tagesbetrieb"}, {u"0", u"Wasser Nachtabsenkung"}};
inline constexpr Beschriftung HeizenTag[] = {{u"1", u"Warmex Tagesbetrieb"}, {u"0", u"Warmex Nachtabsenkung"}};

inline constexpr Beschriftung WasserSchritte[] = {
    {u"0", u"Step: Wasser aus"},
    {u"1", u"Step: Vorlauf Pumpe", u"Zeit: [sec] ", u"s"},
    {u"2", u"Step: Brenner ein", u"Zeit: [min] ", u"min"},
    {u"3", u"Step: Nachlauf", u"Zeit: [sec] ", u"s"},
    {u"4", u"Step: Pause - Brenner", u"Zeit: [min] ", u"min"},
    {u"5", u"Step: Warten - Temperatur", u"Zeit: [min] ", u"min"},
};

inline constexpr Beschriftung HeizSchritte[] = {
    {u"0", u"Step: Warmex aus"},
    {u"1", u"Step: Betriebszeit", u"Zeit: [min] ", u"min"},
    {u"2", u"Step: Pausenzeit", u"Zeit: [min] ", u"min"},
    {u"3", u"Step: Wartezeit", u"Zeit: [min] ", u"min"},
};

using enum Satzart;
inline constexpr std::optional<Skala> Zehntel = Skala::Zehntel;
inline constexpr std::optional<Skala> Grad = Skala::Grad;

inline constexpr std::array<Satz, 11> P{{
    {u"P001", u"Wasser Tagesbetrieb ab", Uhrzeit, nullptr, {}, {}, "wasser_tag_ab"},
    {u"P002", u"Wasser Nachtbetrieb ab", Uhrzeit, nullptr, {}, {}, "wasser_nacht_ab"},
    {u"P003", u"Soll Wassertemperatur", Temperatur, u"°C", Grad, {}, "soll_wassertemperatur", true},
    {u"P004", u"Zeit Brenner ein", Dauer, u"min", {}, {}, "zeit_brenner_ein"},
    {u"P005", u"Zeit Brenner Pause", Dauer, u"min", {}, {}, "zeit_brenner_pause"},
    {u"P006", u"Vor-/Nachlaufzeit", Dauer, u"s", {}, {}, "vor_nachlaufzeit"},
    {u"P007", u"Wartezeit", Dauer, u"min", {}, {}, "wartezeit"},
    {u"P008", u"Heizen Tagesbetrieb ab", Uhrzeit, nullptr, {}, {}, "heizen_tag_ab"},
    {u"P009", u"Heizen Nachtbetrieb ab", Uhrzeit, nullptr, {}, {}, "heizen_nacht_ab"},
    {u"P010", u"Soll Raumtemperatur Tag", Temperatur, u"°C", Grad, {}, "soll_raumtemperatur_tag", true},
    {u"P011", u"Soll Raumtemperatur Nacht", Temperatur, u"°C", Grad, {}, "soll_raumtemperatur_nacht", true},
}};

inline constexpr std::array<Satz, 17> V{{
    {u"V001", u"Raumtemperatur", Temperatur, u"°C", Zehntel, {}, "raumtemperatur", true},
    {u"V002", u"Aussentemperatur", Temperatur, u"°C", Grad, {}, "aussentemperatur", true},
    {u"V003", u"Wassertemperatur", Temperatur, u"°C", Grad, {}, "wassertemperatur", true},
    {u"V004", u"Vorlauftemperatur", Temperatur, u"°C", Grad, {}, "vorlauftemperatur", true},
    {u"V005", u"Brenner", Ausgang, nullptr, {}, {}, "brenner", true},
    {u"V006", u"Wasserpumpe", Ausgang, nullptr, {}, {}, "wasserpumpe", true},
    {u"V007", u"Heizpumpe", Ausgang, nullptr, {}, {}, "heizpumpe", true},
    {u"V008", u"Sommer/Winter", Betrieb, nullptr, {}, Sommer, "sommer_winter", true},
    {u"V009", u"Wasser Tag/Nacht", Betrieb, nullptr, {}, WasserTag, "wasser_tag_nacht", true},
    {u"V010", u"Heizen Tag/Nacht", Betrieb, nullptr, {}, HeizenTag, "heizen_tag_nacht", true},
    {u"V011", u"Notbetrieb", Notbetrieb, nullptr, {}, {}, "notbetrieb", true},
    {u"V012", u"Schritt Wasser", Schritt, nullptr, {}, WasserSchritte, "schritt_wasser", true},
    {u"V013", u"Zeit Schritt Wasser", Schrittzeit},
    // The flow's limits go with the live values, but are no entities of their own.
    {u"V014", u"Vorlauf Tmin", Temperatur, u"°C", Grad, {}, "vorlauf_min"},
    {u"V015", u"Vorlauf Tmax", Temperatur, u"°C", Grad, {}, "vorlauf_max"},
    {u"V016", u"Schritt Heizen", Schritt, nullptr, {}, HeizSchritte, "schritt_heizen", true},
    {u"V017", u"Zeit Schritt Heizen", Schrittzeit},
}};

/// The archive's records, read back from the daily files; A000 carries the day.
inline constexpr std::array<Satz, 18> A{{
    {u"A000", u"Archivname", Datum},
    {u"A001", u"Wasserpumpe Schaltungen", Anzahl},
    {u"A002", u"Brenner Schaltungen", Anzahl},
    {u"A003", u"Wasserpumpe Laufzeit", Dauer, u"min"},
    {u"A004", u"Brenner Laufzeit", Dauer, u"min"},
    {u"A005", u"Heizpumpe Laufzeit", Dauer, u"min"},
    {u"A006", u"Raum Tagesminimum", Temperatur, u"°C", Zehntel},
    {u"A007", u"Raum Tagesmaximum", Temperatur, u"°C", Zehntel},
    {u"A008", u"Raum 8 Uhr", Temperatur, u"°C", Zehntel},
    {u"A009", u"Aussen Tagesminimum", Temperatur, u"°C", Grad},
    {u"A010", u"Aussen Tagesmaximum", Temperatur, u"°C", Grad},
    {u"A011", u"Aussen 8 Uhr", Temperatur, u"°C", Grad},
    {u"A012", u"Wasser Tagesminimum", Temperatur, u"°C", Grad},
    {u"A013", u"Wasser Tagesmaximum", Temperatur, u"°C", Grad},
    {u"A014", u"Wasser 8 Uhr", Temperatur, u"°C", Grad},
    {u"A015", u"Vorlauf Tagesminimum", Temperatur, u"°C", Grad},
    {u"A016", u"Vorlauf Tagesmaximum", Temperatur, u"°C", Grad},
    {u"A017", u"Vorlauf 8 Uhr", Temperatur, u"°C", Grad},
}};

}  // namespace satzdaten

/// The records of a family ("P", "V", "A") in the order of their numbers; empty for another letter.
[[nodiscard]] constexpr std::span<const Satz> saetze(QChar familie)
{
    return familie == u'P'   ? std::span<const Satz>(satzdaten::P)
           : familie == u'V' ? std::span<const Satz>(satzdaten::V)
           : familie == u'A' ? std::span<const Satz>(satzdaten::A)
                             : std::span<const Satz>();
}

namespace satzdaten {
/// Where record `nr` stands among `familie`'s records, or -1. An index rather than a pointer: a
/// pointer compared in a constant expression is not constant under the sanitizer build.
[[nodiscard]] constexpr int stelle(std::span<const Satz> familie, int nr)
{
    if (familie.empty())
        return -1;
    const int i = nr - familie.front().nr();  // the numbers have no gaps
    return i >= 0 && i < int(familie.size()) ? i : -1;
}
}  // namespace satzdaten

/// The record `familie` + `nr`, or nullptr when the program knows no such record.
[[nodiscard]] constexpr const Satz* findeSatz(QChar familie, int nr)
{
    const std::span<const Satz> s = saetze(familie);
    const int i = satzdaten::stelle(s, nr);
    return i < 0 ? nullptr : &s[std::size_t(i)];
}

/// A record the program relies on, checked when it is built: an unknown one does not compile.
[[nodiscard]] consteval const Satz& satz(char16_t familie, int nr)
{
    const std::span<const Satz> s = saetze(QChar(familie));
    const int i = satzdaten::stelle(s, nr);
    if (i < 0)
        throw "no such record";
    return s[std::size_t(i)];
}

/// The id of the record that completes a P or a V answer.
[[nodiscard]] constexpr QStringView letzterSatz(QChar familie)
{
    return familie == u'P' ? satz(u'P', LetzterPSatz).kennung : satz(u'V', LetzterVSatz).kennung;
}

/// The caption of the value `wert`, or nullptr when the record has none for it.
[[nodiscard]] const Beschriftung* findeBeschriftung(const Satz& satz, QStringView wert);

/// A value as the windows show it: a time of day with two-digit hours and minutes, anything else
/// as received.
[[nodiscard]] QString anzeigeText(const Satz& satz, const QString& wert);

}  // namespace warmex
