#include "mqtt/nachrichten.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <tuple>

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

constexpr QStringView Celsius = u"°C";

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
    const auto wert = [](const auto& w) { return w ? std::optional<double>(*w) : std::nullopt; };
    // Consumptions as the viewer shows them, in thousandths of their unit.
    const auto verbrauch = [](std::optional<std::int64_t> tausendstel) {
        return tausendstel ? std::optional<double>(double(*tausendstel) / 1000) : std::nullopt;
    };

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
    j.auf("brenner")
        .zahl("laufzeit_min", wert(tag.brennerMinuten))
        .zahl("schaltungen", wert(tag.brennerSchaltungen))
        .zahl("verbrauch_qm", verbrauch(tag.gasverbrauch()))
        .zu();
    j.auf("heizpumpe")
        .zahl("laufzeit_min", wert(tag.heizpumpeMinuten))
        .zahl("verbrauch_kwh", verbrauch(tag.heizpumpeVerbrauch()))
        .zu();
    j.auf("wasserpumpe")
        .zahl("laufzeit_min", wert(tag.wasserpumpeMinuten))
        .zahl("schaltungen", wert(tag.wasserpumpeSchaltungen))
        .zahl("verbrauch_kwh", verbrauch(tag.wasserpumpeVerbrauch()))
        .zu();
    // Minimum, maximum and the value at 8 o'clock are the records nr, nr + 1 and nr + 2.
    const auto temperaturen = [&](const char* schluessel, int nr, const auto& t) {
        const auto grad = [](int n, const auto& w) { return w ? inGrad(u'A', n, double(*w)) : std::nullopt; };
        j.auf(schluessel).zahl("min", grad(nr, t.min)).zahl("max", grad(nr + 1, t.max));
        j.zahl("8uhr", grad(nr + 2, t.achtUhr)).zu();
    };
    temperaturen("raum", 6, tag.innen);
    temperaturen("aussen", 9, tag.aussen);
    temperaturen("wasser", 12, tag.wasser);
    temperaturen("vorlauf", 15, tag.vorlauf);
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
    const auto vorlage = [](const QString& pfad) { return QStringLiteral("{{ value_json.%1 }}").arg(pfad); };

    // The live values and the set points that are entities of their own, by kind.
    const auto entitaeten = [](QChar familie, auto art) {
        std::vector<const Satz*> liste;
        for (const Satz& s : saetze(familie)) {
            if (s.entitaet && art(s.art))
                liste.push_back(&s);
        }
        return liste;
    };
    const auto istArt = [](Satzart gesucht) { return [gesucht](Satzart a) { return a == gesucht; }; };
    // Tenths show one decimal, whole degrees none.
    const auto stellen = [](const Satz& s) { return s.skala == Skala::Zehntel ? 1 : 0; };
    config(
        u"binary_sensor", QStringLiteral("regler_verbunden"), u"Regler verbunden", reglerThema(g), QString(),
        [](JsonSchreiber& j) {
            j.text("payload_on", QString::fromLatin1(Verbunden))
                .text("payload_off", QString::fromLatin1(Getrennt))
                .text("device_class", u"connectivity")
                .text("entity_category", u"diagnostic");
        },
        false);
    for (const Satz* t : entitaeten(u'V', istArt(Satzart::Temperatur))) {
        const QString s = QString::fromLatin1(t->schluessel);
        config(u"sensor", s, t->name, zustandThema(g), vorlage(s + QStringLiteral(".wert")), [&](JsonSchreiber& j) {
            j.text("unit_of_measurement", t->einheit)
                .text("device_class", u"temperature")
                .text("state_class", u"measurement")
                .zahl("suggested_display_precision", stellen(*t));
        });
    }
    for (const Satz* a : entitaeten(u'V', istArt(Satzart::Ausgang))) {
        const QString s = QString::fromLatin1(a->schluessel);
        config(u"binary_sensor", s, a->name, zustandThema(g), vorlage(s + QStringLiteral(".wert")),
               [](JsonSchreiber& j) {
                   j.text("payload_on", u"ein").text("payload_off", u"aus").text("device_class", u"running");
               });
    }
    // The day's totals come once a day, each a total of its own day: "total" with the day's
    // start as the last reset, so that statistics add whole days (a total that only grows would
    // count a day with more minutes than the day before as the difference only).
    const auto tagessumme = [&](const char* geraetTeil, const char* feld, QStringView name, const char16_t* einheit,
                                const char16_t* klasse) {
        const QString pfad = QString::fromLatin1(geraetTeil) + u'.' + QString::fromLatin1(feld);
        const QString objekt = QString::fromLatin1(geraetTeil) + u'_' + QString::fromLatin1(feld);
        config(
            u"sensor", objekt, name, archivThema(g), vorlage(pfad),
            [&](JsonSchreiber& j) {
                if (einheit)
                    j.text("unit_of_measurement", einheit);
                if (klasse)
                    j.text("device_class", klasse);
                j.text("state_class", u"total").text("last_reset_value_template", u"{{ value_json.beginn }}");
            },
            false);
    };
    tagessumme("brenner", "laufzeit_min", u"Brenner Laufzeit", u"min", u"duration");
    tagessumme("heizpumpe", "laufzeit_min", u"Heizpumpe Laufzeit", u"min", u"duration");
    tagessumme("wasserpumpe", "laufzeit_min", u"Wasserpumpe Laufzeit", u"min", u"duration");
    tagessumme("brenner", "schaltungen", u"Brenner Schaltungen", nullptr, nullptr);
    tagessumme("wasserpumpe", "schaltungen", u"Wasserpumpe Schaltungen", nullptr, nullptr);
    tagessumme("brenner", "verbrauch_qm", u"Brenner Verbrauch", u"m³", u"gas");
    tagessumme("heizpumpe", "verbrauch_kwh", u"Heizpumpe Verbrauch", u"kWh", u"energy");
    tagessumme("wasserpumpe", "verbrauch_kwh", u"Wasserpumpe Verbrauch", u"kWh", u"energy");

    // Modes and steps with the captions the main window shows.
    for (const Satz* t : entitaeten(u'V', [](Satzart a) { return a == Satzart::Betrieb || a == Satzart::Schritt; })) {
        const QString s = QString::fromLatin1(t->schluessel);
        config(u"sensor", s, t->name, zustandThema(g), vorlage(s + QStringLiteral(".text")), [](JsonSchreiber&) {});
    }
    // Any stage above 0 is emergency operation; no value yet is none.
    for (const Satz* n : entitaeten(u'V', istArt(Satzart::Notbetrieb))) {
        const QString s = QString::fromLatin1(n->schluessel);
        config(u"binary_sensor", s, n->name, zustandThema(g),
               QStringLiteral("{{ 'ein' if (value_json.%1.wert or 0) > 0 else 'aus' }}").arg(s), [](JsonSchreiber& j) {
                   j.text("payload_on", u"ein").text("payload_off", u"aus").text("device_class", u"problem");
               });
    }
    // The controller's own clock, as it stamped the last answer.
    config(u"sensor", QStringLiteral("reglerzeit"), u"Reglerzeit", zustandThema(g),
           vorlage(QStringLiteral("zeitpunkt")), [](JsonSchreiber& j) { j.text("entity_category", u"diagnostic"); });

    // The set points, from the parameters.
    for (const Satz* t : entitaeten(u'P', istArt(Satzart::Temperatur))) {
        const QString s = QString::fromLatin1(t->schluessel);
        config(u"sensor", s, t->name, parameterThema(g), vorlage(s + QStringLiteral(".wert")), [&](JsonSchreiber& j) {
            j.text("unit_of_measurement", t->einheit)
                .text("device_class", u"temperature")
                .zahl("suggested_display_precision", stellen(*t));
        });
    }

    // The day's minima, maxima and 8 o'clock values, each with the day it belongs to.
    for (const auto& [teil, name, stellen] :
         {std::tuple{"raum", u"Raum", 1}, std::tuple{"aussen", u"Aussen", 0}, std::tuple{"wasser", u"Wasser", 0},
          std::tuple{"vorlauf", u"Vorlauf", 0}}) {
        for (const auto& [feld, wort] :
             {std::pair{"min", u"Tagesminimum"}, std::pair{"max", u"Tagesmaximum"}, std::pair{"8uhr", u"8 Uhr"}}) {
            const QString objekt = QString::fromLatin1(teil) + u'_' + QString::fromLatin1(feld);
            const QString anzeige = QString::fromUtf16(name) + u' ' + QString::fromUtf16(wort);
            const int n = stellen;
            config(
                u"sensor", objekt, anzeige, archivThema(g),
                QStringLiteral("{{ value_json['%1']['%2'] }}")
                    .arg(QString::fromLatin1(teil), QString::fromLatin1(feld)),
                [&](JsonSchreiber& j) {
                    j.text("unit_of_measurement", Celsius)
                        .text("device_class", u"temperature")
                        .zahl("suggested_display_precision", n)
                        .text("json_attributes_topic", archivThema(g))
                        .text("json_attributes_template", u"{{ {'tag': value_json.tag} | tojson }}");
                },
                false);
        }
    }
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
