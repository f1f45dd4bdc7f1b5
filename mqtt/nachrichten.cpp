#include "mqtt/nachrichten.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "kern/satztabelle.h"
#include "kern/skalen.h"
#include "kern/tagesdatei.h"
#include "kern/zustand.h"
#include "mqtt/jsonschreiber.h"

namespace warmex::Nachricht {

QString statusThema(const MqttGeraet& g) { return g.basis + QStringLiteral("/status"); }
QString reglerThema(const MqttGeraet& g) { return g.basis + QStringLiteral("/regler"); }
QString zustandThema(const MqttGeraet& g) { return g.basis + QStringLiteral("/state"); }
QString parameterThema(const MqttGeraet& g) { return g.basis + QStringLiteral("/parameter"); }
QString archivThema(const MqttGeraet& g) { return g.basis + QStringLiteral("/archiv"); }

namespace {

/// A value as the controller sent it, read as a plain decimal number (blanks around it allowed);
/// anything else, an empty value among it, is no number.
std::optional<double> zahl(const QString& text)
{
    const QStringView t = QStringView(text).trimmed();
    std::array<char, 32> ziffern{};
    if (t.isEmpty() || t.size() > qsizetype(ziffern.size()))
        return std::nullopt;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (!((c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E'))
            return std::nullopt;
        ziffern[i] = static_cast<char>(c);
    }
    // from_chars takes no "+"; one in front is skipped, but it must not hide a second sign.
    const char* anfang = ziffern.data() + (ziffern[0] == '+' ? 1 : 0);
    const char* ende = ziffern.data() + t.size();
    if (anfang != ziffern.data() && anfang != ende && (*anfang == '-' || *anfang == '+'))
        return std::nullopt;
    double d = 0;
    const auto [rest, fehler] = std::from_chars(anfang, ende, d);
    if (fehler != std::errc() || rest != ende || !std::isfinite(d))
        return std::nullopt;
    return d;
}

/// Opens a record's entry: {"id", "name", ... up to the caller, who closes it.
JsonSchreiber& eintrag(JsonSchreiber& j, const Satz& s)
{
    return j.auf(s.schluessel).text("id", s.kennung).text("name", s.name);
}

void temperatur(JsonSchreiber& j, const QString& wert, const Satz& s)
{
    const std::optional<double> roh = zahl(wert);
    eintrag(j, s).zahl("wert", roh ? inGrad(s.familie(), s.nr(), *roh) : std::nullopt);
    j.text("einheit", s.einheit).zu();
}

/// An output: "ein" for "1" as the main window shows it green, "aus" for any other value, null
/// before the first answer.
void ausgang(JsonSchreiber& j, const QString& wert, const Satz& s)
{
    eintrag(j, s);
    if (wert.isEmpty())
        j.null("wert");
    else
        j.text("wert", wert == u"1" ? u"ein" : u"aus");
    j.zu();
}

/// A mode or a step with the caption the main window gives it; a step with its time, which
/// stands in the record after it.
void beschriftet(JsonSchreiber& j, const WerteTabelle& V, const Satz& s)
{
    const QString& wert = V[s.nr()];
    eintrag(j, s).zahl("wert", zahl(wert));
    if (const Beschriftung* b = findeBeschriftung(s, wert)) {
        j.text("text", b->text);
        if (b->zeit)
            j.zahl("zeit", zahl(V[s.nr() + 1])).text("einheit", b->einheit);
    }
    j.zu();
}

void notbetrieb(JsonSchreiber& j, const QString& wert, const Satz& s)
{
    const std::optional<double> stufe = zahl(wert);
    eintrag(j, s).zahl("wert", stufe);
    if (stufe)
        j.text("text", *stufe == 0 ? QStringLiteral("Aus") : QStringLiteral("Stufe ") + wert.trimmed());
    j.zu();
}

/// The number of two digits at `ab`, or -1.
int zweiZiffern(QStringView t, qsizetype ab)
{
    const auto ziffer = [&](qsizetype i) { return t[i] >= u'0' && t[i] <= u'9' ? t[i].unicode() - u'0' : -100; };
    const int n = ziffer(ab) * 10 + ziffer(ab + 1);
    return n < 0 ? -1 : n;
}

/// "hh:mm:ss" as a time; invalid when it is no such time.
QTime zeitAus(QStringView t)
{
    if (t.size() != 8 || t[2] != u':' || t[5] != u':')
        return {};
    const int h = zweiZiffern(t, 0), m = zweiZiffern(t, 3), s = zweiZiffern(t, 6);
    if (h < 0 || m < 0 || s < 0)
        return {};
    return QTime(h, m, s);
}

/// What a field of the archive message is: the day's totals, each of its own day, or a
/// temperature's minimum, maximum or 8 o'clock value. The discovery lists the totals by kind.
enum class Feldart { Laufzeit, Schaltungen, Verbrauch, Temperatur };

/// A whole count of the day's file.
std::optional<double> ganz(const std::optional<std::int32_t>& w)
{
    return w ? std::optional<double>(*w) : std::nullopt;
}

/// A consumption as the viewer shows it, in thousandths of its unit.
std::optional<double> tausendstel(const std::optional<std::int64_t>& w)
{
    return w ? std::optional<double>(double(*w) / 1000) : std::nullopt;
}

/// A temperature of record A`nr` in degrees.
template <typename T>
std::optional<double> grad(int nr, const std::optional<T>& w)
{
    return w ? inGrad(u'A', nr, double(*w)) : std::nullopt;
}

/// One field of the archive message, `gruppe.feld`, and its entity in home automation.
struct ArchivFeld {
    const char* gruppe;
    const char* feld;
    Feldart art;
    std::optional<double> (*wert)(const Archivtag&);
    const char16_t* name;
    const char16_t* einheit;  // nullptr: none
    const char16_t* klasse;  // the device class; nullptr: none
    int stellen;  // the suggested display precision; -1: none
};

/// Every field of the archive message, in its order; a group's fields stand together. The
/// temperatures' minimum, maximum and 8 o'clock value are the records A006 to A017 in turn.
// clang-format off
constexpr ArchivFeld ArchivFelder[] = {
    {"brenner", "laufzeit_min", Feldart::Laufzeit, [](const Archivtag& t) { return ganz(t.brennerMinuten); },
     u"Brenner Laufzeit", u"min", u"duration", -1},
    {"brenner", "schaltungen", Feldart::Schaltungen, [](const Archivtag& t) { return ganz(t.brennerSchaltungen); },
     u"Brenner Schaltungen", nullptr, nullptr, -1},
    {"brenner", "verbrauch_qm", Feldart::Verbrauch, [](const Archivtag& t) { return tausendstel(t.gasverbrauch()); },
     u"Brenner Verbrauch", u"m³", u"gas", -1},
    {"heizpumpe", "laufzeit_min", Feldart::Laufzeit, [](const Archivtag& t) { return ganz(t.heizpumpeMinuten); },
     u"Heizpumpe Laufzeit", u"min", u"duration", -1},
    {"heizpumpe", "verbrauch_kwh", Feldart::Verbrauch,
     [](const Archivtag& t) { return tausendstel(t.heizpumpeVerbrauch()); },
     u"Heizpumpe Verbrauch", u"kWh", u"energy", -1},
    {"wasserpumpe", "laufzeit_min", Feldart::Laufzeit, [](const Archivtag& t) { return ganz(t.wasserpumpeMinuten); },
     u"Wasserpumpe Laufzeit", u"min", u"duration", -1},
    {"wasserpumpe", "schaltungen", Feldart::Schaltungen,
     [](const Archivtag& t) { return ganz(t.wasserpumpeSchaltungen); },
     u"Wasserpumpe Schaltungen", nullptr, nullptr, -1},
    {"wasserpumpe", "verbrauch_kwh", Feldart::Verbrauch,
     [](const Archivtag& t) { return tausendstel(t.wasserpumpeVerbrauch()); },
     u"Wasserpumpe Verbrauch", u"kWh", u"energy", -1},
    {"raum", "min", Feldart::Temperatur, [](const Archivtag& t) { return grad(6, t.innen.min); },
     u"Raum Tagesminimum", u"°C", u"temperature", 1},
    {"raum", "max", Feldart::Temperatur, [](const Archivtag& t) { return grad(7, t.innen.max); },
     u"Raum Tagesmaximum", u"°C", u"temperature", 1},
    {"raum", "8uhr", Feldart::Temperatur, [](const Archivtag& t) { return grad(8, t.innen.achtUhr); },
     u"Raum 8 Uhr", u"°C", u"temperature", 1},
    {"aussen", "min", Feldart::Temperatur, [](const Archivtag& t) { return grad(9, t.aussen.min); },
     u"Aussen Tagesminimum", u"°C", u"temperature", 0},
    {"aussen", "max", Feldart::Temperatur, [](const Archivtag& t) { return grad(10, t.aussen.max); },
     u"Aussen Tagesmaximum", u"°C", u"temperature", 0},
    {"aussen", "8uhr", Feldart::Temperatur, [](const Archivtag& t) { return grad(11, t.aussen.achtUhr); },
     u"Aussen 8 Uhr", u"°C", u"temperature", 0},
    {"wasser", "min", Feldart::Temperatur, [](const Archivtag& t) { return grad(12, t.wasser.min); },
     u"Wasser Tagesminimum", u"°C", u"temperature", 0},
    {"wasser", "max", Feldart::Temperatur, [](const Archivtag& t) { return grad(13, t.wasser.max); },
     u"Wasser Tagesmaximum", u"°C", u"temperature", 0},
    {"wasser", "8uhr", Feldart::Temperatur, [](const Archivtag& t) { return grad(14, t.wasser.achtUhr); },
     u"Wasser 8 Uhr", u"°C", u"temperature", 0},
    {"vorlauf", "min", Feldart::Temperatur, [](const Archivtag& t) { return grad(15, t.vorlauf.min); },
     u"Vorlauf Tagesminimum", u"°C", u"temperature", 0},
    {"vorlauf", "max", Feldart::Temperatur, [](const Archivtag& t) { return grad(16, t.vorlauf.max); },
     u"Vorlauf Tagesmaximum", u"°C", u"temperature", 0},
    {"vorlauf", "8uhr", Feldart::Temperatur, [](const Archivtag& t) { return grad(17, t.vorlauf.achtUhr); },
     u"Vorlauf 8 Uhr", u"°C", u"temperature", 0},
};
// clang-format on

constexpr bool gleich(const char* a, const char* b) { return std::string_view(a) == std::string_view(b); }

/// The message opens each group once: no group comes back after another.
constexpr bool gruppenBeisammen()
{
    for (std::size_t i = 1; i < std::size(ArchivFelder); ++i) {
        for (std::size_t k = 0; k + 1 < i && !gleich(ArchivFelder[i].gruppe, ArchivFelder[i - 1].gruppe); ++k) {
            if (gleich(ArchivFelder[i].gruppe, ArchivFelder[k].gruppe))
                return false;
        }
    }
    return true;
}
static_assert(gruppenBeisammen());

}  // namespace

QByteArray zustand(const WerteTabelle& V, const QString& reglerDatum, const QString& reglerZeit)
{
    JsonSchreiber j;
    j.auf().text("datum", reglerDatum).text("zeit", reglerZeit);
    // "dd.MM.yy" and "hh:mm:ss" of the controller as one ISO time, when they are one.
    const QDate d = tagAusDatum(reglerDatum);
    const QTime t = zeitAus(reglerZeit);
    if (d.isValid() && t.isValid())
        j.text("zeitpunkt", QDateTime(d, t).toString(Qt::ISODate));
    else
        j.null("zeitpunkt");
    for (const Satz& s : saetze(u'V')) {
        if (!s.schluessel)
            continue;
        const QString& wert = V[s.nr()];
        switch (s.art) {
        case Satzart::Temperatur:
            temperatur(j, wert, s);
            break;
        case Satzart::Ausgang:
            ausgang(j, wert, s);
            break;
        case Satzart::Betrieb:
        case Satzart::Schritt:
            beschriftet(j, V, s);
            break;
        case Satzart::Notbetrieb:
            notbetrieb(j, wert, s);
            break;
        default:
            eintrag(j, s).zahl("wert", zahl(wert));
            if (s.einheit)
                j.text("einheit", s.einheit);
            j.zu();
            break;
        }
    }
    return std::move(j.zu()).ergebnis();
}

QByteArray parameter(const WerteTabelle& P)
{
    JsonSchreiber j;
    j.auf();
    for (const Satz& s : saetze(u'P')) {
        if (!s.schluessel)
            continue;
        const QString& wert = P[s.nr()];
        eintrag(j, s);
        if (s.art == Satzart::Uhrzeit) {
            // A time of day, given as "hh:mm:ss".
            if (wert.isEmpty())
                j.null("wert");
            else
                j.text("wert", anzeigeText(s, wert));
        } else {
            const std::optional<double> roh = zahl(wert);
            const std::optional<double> grad = roh ? inGrad(s.familie(), s.nr(), *roh) : std::nullopt;
            j.zahl("wert", grad ? grad : roh);
            if (s.einheit)
                j.text("einheit", s.einheit);
        }
        j.zu();
    }
    return std::move(j.zu()).ergebnis();
}

QByteArray archiv(const Archivtag& tag)
{
    JsonSchreiber j;
    j.auf().text("datum", tag.datum);
    if (tag.tag.isValid()) {
        j.text("tag", tag.tag.toString(Qt::ISODate));
        // The day's start in local time with its offset, for statistics that add up whole days.
        QDateTime beginn = tag.tag.startOfDay();
        beginn.setOffsetFromUtc(beginn.offsetFromUtc());
        j.text("beginn", beginn.toString(Qt::ISODate));
    } else {
        j.null("tag").null("beginn");
    }
    const char* gruppe = nullptr;
    for (const ArchivFeld& f : ArchivFelder) {
        if (!gruppe || !gleich(gruppe, f.gruppe)) {
            if (gruppe)
                j.zu();
            j.auf(gruppe = f.gruppe);
        }
        j.zahl(f.feld, f.wert(tag));
    }
    j.zu();
    return std::move(j.zu()).ergebnis();
}

std::vector<MqttNachricht> entdeckung(const MqttGeraet& g)
{
    std::vector<MqttNachricht> n;
    // Every configuration: what is particular to it (written by `teil`), then the topic it reads,
    // its availability and the one device they all belong to.
    // A live value is available only while Warmex is on the broker and the controller answers; the
    // day's totals and the connection itself only need Warmex.
    const auto config = [&](QStringView komponente, const QString& objekt, QStringView name, const QString& thema,
                            const QString& vorlage, const auto& teil, bool live = true) {
        const QString id = g.kennung + u'_' + objekt;
        JsonSchreiber j;
        j.auf().text("name", name).text("unique_id", id).text("state_topic", thema);
        if (!vorlage.isEmpty())
            j.text("value_template", vorlage);
        teil(j);
        j.liste("availability");
        j.auf().text("topic", statusThema(g)).text("payload_available", QString::fromLatin1(Online));
        j.text("payload_not_available", QString::fromLatin1(Offline)).zu();
        if (live) {
            j.auf().text("topic", reglerThema(g)).text("payload_available", QString::fromLatin1(Verbunden));
            j.text("payload_not_available", QString::fromLatin1(Getrennt)).zu();
        }
        j.listeZu().text("availability_mode", u"all");
        j.auf("device").liste("identifiers").text(g.kennung).listeZu();
        j.text("name", g.name).text("manufacturer", u"Warmex").text("model", u"Warmex");
        j.text("sw_version", QString::fromLatin1(ProgrammVersion)).zu();
        j.auf("origin").text("name", u"Warmex").text("sw_version", QString::fromLatin1(ProgrammVersion)).zu();
        n.push_back({QStringLiteral("%1/%2/%3/config").arg(g.entdeckungsPraefix, komponente, id),
                     std::move(j.zu()).ergebnis()});
    };

    // Each record that is an entity of its own, of the kinds `passt` takes, under its key, its
    // value read by `muster` (%1 the key) from the message of `thema`.
    const auto jeSatz = [&](QChar familie, auto passt, QStringView komponente, const QString& thema,
                            const QString& muster, const auto& teil) {
        for (const Satz& s : saetze(familie)) {
            if (!s.entitaet || !passt(s.art))
                continue;
            const QString schluessel = QString::fromLatin1(s.schluessel);
            config(komponente, schluessel, s.name, thema, muster.arg(schluessel),
                   [&](JsonSchreiber& j) { teil(j, s); });
        }
    };
    const auto istArt = [](Satzart gesucht) { return [gesucht](Satzart a) { return a == gesucht; }; };
    const QString wert = QStringLiteral("{{ value_json.%1.wert }}");
    // A temperature; a live one is a measurement. Tenths show one decimal, whole degrees none.
    const auto temperatur = [](bool messung) {
        return [messung](JsonSchreiber& j, const Satz& s) {
            j.text("unit_of_measurement", s.einheit).text("device_class", u"temperature");
            if (messung)
                j.text("state_class", u"measurement");
            j.zahl("suggested_display_precision", s.skala == Skala::Zehntel ? 1 : 0);
        };
    };
    const auto einAus = [](QStringView klasse) {
        return [klasse](JsonSchreiber& j, const Satz&) {
            j.text("payload_on", u"ein").text("payload_off", u"aus").text("device_class", klasse);
        };
    };
    // The archive's fields of the kinds `passt` takes, in their order.
    const auto jeArchivfeld = [&](auto passt) {
        for (const ArchivFeld& f : ArchivFelder) {
            if (!passt(f.art))
                continue;
            const QString gruppe = QString::fromLatin1(f.gruppe), feld = QString::fromLatin1(f.feld);
            const bool istTemperatur = f.art == Feldart::Temperatur;
            // "8uhr" is no name a template may use after a dot.
            const QString vorlage = istTemperatur ? QStringLiteral("{{ value_json['%1']['%2'] }}").arg(gruppe, feld)
                                                  : QStringLiteral("{{ value_json.%1.%2 }}").arg(gruppe, feld);
            config(
                u"sensor", gruppe + u'_' + feld, f.name, archivThema(g), vorlage,
                [&](JsonSchreiber& j) {
                    if (f.einheit)
                        j.text("unit_of_measurement", f.einheit);
                    if (f.klasse)
                        j.text("device_class", f.klasse);
                    if (f.stellen >= 0)
                        j.zahl("suggested_display_precision", f.stellen);
                    if (istTemperatur) {
                        // Each with the day it belongs to.
                        j.text("json_attributes_topic", archivThema(g))
                            .text("json_attributes_template", u"{{ {'tag': value_json.tag} | tojson }}");
                    } else {
                        // The day's totals come once a day, each a total of its own day: "total"
                        // with the day's start as the last reset, so that statistics add whole
                        // days (a total that only grows would count a day with more minutes than
                        // the day before as the difference only).
                        j.text("state_class", u"total").text("last_reset_value_template", u"{{ value_json.beginn }}");
                    }
                },
                false);
        }
    };

    config(
        u"binary_sensor", QStringLiteral("regler_verbunden"), u"Regler verbunden", reglerThema(g), QString(),
        [](JsonSchreiber& j) {
            j.text("payload_on", QString::fromLatin1(Verbunden))
                .text("payload_off", QString::fromLatin1(Getrennt))
                .text("device_class", u"connectivity")
                .text("entity_category", u"diagnostic");
        },
        false);
    jeSatz(u'V', istArt(Satzart::Temperatur), u"sensor", zustandThema(g), wert, temperatur(true));
    jeSatz(u'V', istArt(Satzart::Ausgang), u"binary_sensor", zustandThema(g), wert, einAus(u"running"));
    // The day's totals: run times, then switchings, then consumptions.
    for (const Feldart art : {Feldart::Laufzeit, Feldart::Schaltungen, Feldart::Verbrauch})
        jeArchivfeld([art](Feldart a) { return a == art; });
    // Modes and steps with the captions the main window shows.
    jeSatz(
        u'V', [](Satzart a) { return a == Satzart::Betrieb || a == Satzart::Schritt; }, u"sensor", zustandThema(g),
        QStringLiteral("{{ value_json.%1.text }}"), [](JsonSchreiber&, const Satz&) {});
    // Any stage above 0 is emergency operation; no value yet is none.
    jeSatz(u'V', istArt(Satzart::Notbetrieb), u"binary_sensor", zustandThema(g),
           QStringLiteral("{{ 'ein' if (value_json.%1.wert or 0) > 0 else 'aus' }}"), einAus(u"problem"));
    // The controller's own clock, as it stamped the last answer.
    config(u"sensor", QStringLiteral("reglerzeit"), u"Reglerzeit", zustandThema(g),
           QStringLiteral("{{ value_json.zeitpunkt }}"),
           [](JsonSchreiber& j) { j.text("entity_category", u"diagnostic"); });
    // The set points, from the parameters.
    jeSatz(u'P', istArt(Satzart::Temperatur), u"sensor", parameterThema(g), wert, temperatur(false));
    // The day's minima, maxima and 8 o'clock values.
    jeArchivfeld([](Feldart a) { return a == Feldart::Temperatur; });
    return n;
}

QString kennungAus(QStringView text)
{
    QString k;
    k.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool erlaubt = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
                             || u == u'_' || u == u'-';
        k += erlaubt ? c : QChar(u'_');
    }
    return k;
}

}  // namespace warmex::Nachricht
