#include "mqtt/nachrichten.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTime>
#include <array>
#include <cmath>
#include <optional>

#include "kern/schritte.h"
#include "kern/skalen.h"
#include "kern/zustand.h"
#include "views/tagesarchiv.h"

namespace warmex::Nachricht {

QString statusThema(const MqttGeraet& g) { return g.basis + QStringLiteral("/status"); }
QString zustandThema(const MqttGeraet& g) { return g.basis + QStringLiteral("/state"); }
QString parameterThema(const MqttGeraet& g) { return g.basis + QStringLiteral("/parameter"); }
QString archivThema(const MqttGeraet& g) { return g.basis + QStringLiteral("/archiv"); }

namespace {

QByteArray kompakt(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

/// A value as the controller sent it, read as a plain decimal number (blanks around it allowed);
/// anything else, an empty value among it, is no number.
std::optional<double> zahl(const QString& text)
{
    bool ok = false;
    const double d = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

QJsonValue alsJson(std::optional<double> d) { return d ? QJsonValue(*d) : QJsonValue(QJsonValue::Null); }

QString kennung(QChar familie, int nr) { return familie + QStringLiteral("%1").arg(nr, 3, 10, QLatin1Char('0')); }

/// {"id", "name", "wert", "einheit"}; the unit only where there is one.
QJsonObject eintrag(const QString& id, const QString& name, const QJsonValue& wert, const QString& einheit = {})
{
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("wert"), wert}};
    if (!einheit.isEmpty())
        o.insert(QStringLiteral("einheit"), einheit);
    return o;
}

const QString Celsius = QStringLiteral("°C");

QJsonObject temperatur(const WerteTabelle& V, int nr, const QString& name)
{
    const std::optional<double> roh = zahl(V[nr]);
    return eintrag(kennung(u'V', nr), name, alsJson(roh ? inGrad(u'V', nr, *roh) : std::nullopt), Celsius);
}

/// An output: "ein" for "1" as the main window shows it green, "aus" for any other value, null
/// before the first answer.
QJsonObject ausgang(const WerteTabelle& V, int nr, const QString& name)
{
    const QJsonValue wert = V[nr].isEmpty() ? QJsonValue(QJsonValue::Null)
                                            : QJsonValue(V[nr] == u"1" ? QStringLiteral("ein") : QStringLiteral("aus"));
    return eintrag(kennung(u'V', nr), name, wert);
}

/// A mode with the text the main window gives it.
QJsonObject betrieb(const WerteTabelle& V, int nr, const QString& name, const QString& eins, const QString& null)
{
    QJsonObject o = eintrag(kennung(u'V', nr), name, alsJson(zahl(V[nr])));
    if (V[nr] == u"1" || V[nr] == u"0")
        o.insert(QStringLiteral("text"), V[nr] == u"1" ? eins : null);
    return o;
}

QJsonObject schritt(const WerteTabelle& V, int nr, const QString& name, std::span<const Schritt> schritte)
{
    QJsonObject o = eintrag(kennung(u'V', nr), name, alsJson(zahl(V[nr])));
    if (const Schritt* s = findeSchritt(schritte, V[nr])) {
        o.insert(QStringLiteral("text"), QString::fromUtf16(s->text));
        if (s->zeit) {
            o.insert(QStringLiteral("zeit"), alsJson(zahl(V[nr + 1])));
            o.insert(QStringLiteral("einheit"), QString::fromUtf16(s->einheit));
        }
    }
    return o;
}

/// "dd.MM.yy" and "hh:mm:ss" of the controller as one ISO time, when they are one.
QJsonValue zeitpunkt(const QString& datum, const QString& zeit)
{
    const QDate d = QDate::fromString(datum, QStringLiteral("dd.MM.yy"));
    const QTime t = QTime::fromString(zeit, QStringLiteral("hh:mm:ss"));
    if (!d.isValid() || !t.isValid())
        return QJsonValue(QJsonValue::Null);
    // Two-digit years are of this century: 26 is 2026, not 1926.
    return QDateTime(d.addYears(100), t).toString(Qt::ISODate);
}

}  // namespace

QByteArray zustand(const WerteTabelle& V, const QString& reglerDatum, const QString& reglerZeit)
{
    QJsonObject o;
    o.insert(QStringLiteral("datum"), reglerDatum);
    o.insert(QStringLiteral("zeit"), reglerZeit);
    o.insert(QStringLiteral("zeitpunkt"), zeitpunkt(reglerDatum, reglerZeit));
    o.insert(QStringLiteral("raumtemperatur"), temperatur(V, 1, QStringLiteral("Raumtemperatur")));
    o.insert(QStringLiteral("aussentemperatur"), temperatur(V, 2, QStringLiteral("Aussentemperatur")));
    o.insert(QStringLiteral("wassertemperatur"), temperatur(V, 3, QStringLiteral("Wassertemperatur")));
    o.insert(QStringLiteral("vorlauftemperatur"), temperatur(V, 4, QStringLiteral("Vorlauftemperatur")));
    o.insert(QStringLiteral("brenner"), ausgang(V, 5, QStringLiteral("Brenner")));
    o.insert(QStringLiteral("wasserpumpe"), ausgang(V, 6, QStringLiteral("Wasserpumpe")));
    o.insert(QStringLiteral("heizpumpe"), ausgang(V, 7, QStringLiteral("Heizpumpe")));
    o.insert(QStringLiteral("sommer_winter"),
             betrieb(V, 8, QStringLiteral("Sommer/Winter"), QStringLiteral("Sommer"), QStringLiteral("Winter")));
    o.insert(QStringLiteral("wasser_tag_nacht"),
             betrieb(V, 9, QStringLiteral("Wasser Tag/Nacht"), QStringLiteral("Wasser Tagesbetrieb"),
                     QStringLiteral("Wasser Nachtabsenkung")));
    o.insert(QStringLiteral("heizen_tag_nacht"),
             betrieb(V, 10, QStringLiteral("Heizen Tag/Nacht"), QStringLiteral("Warmex Tagesbetrieb"),
                     QStringLiteral("Warmex Nachtabsenkung")));
    QJsonObject not_ = eintrag(kennung(u'V', 11), QStringLiteral("Notbetrieb"), alsJson(zahl(V[11])));
    if (const std::optional<double> stufe = zahl(V[11]))
        not_.insert(QStringLiteral("text"),
                    *stufe == 0 ? QStringLiteral("Aus") : QStringLiteral("Stufe ") + V[11].trimmed());
    o.insert(QStringLiteral("notbetrieb"), not_);
    o.insert(QStringLiteral("schritt_wasser"), schritt(V, 12, QStringLiteral("Schritt Wasser"), wasserSchritte()));
    o.insert(QStringLiteral("vorlauf_min"), temperatur(V, 14, QStringLiteral("Vorlauf Tmin")));
    o.insert(QStringLiteral("vorlauf_max"), temperatur(V, 15, QStringLiteral("Vorlauf Tmax")));
    o.insert(QStringLiteral("schritt_heizen"), schritt(V, 16, QStringLiteral("Schritt Heizen"), heizSchritte()));
    return kompakt(o);
}

QByteArray parameter(const WerteTabelle& P)
{
    struct Bedeutung {
        const char* schluessel;
        const char* name;
        const char* einheit;  // nullptr: a time of day, given as "hh:mm:ss"
    };
    static constexpr std::array<Bedeutung, 12> Parameter{{
        {},
        {"wasser_tag_ab", "Wasser Tagesbetrieb ab", nullptr},
        {"wasser_nacht_ab", "Wasser Nachtbetrieb ab", nullptr},
        {"soll_wassertemperatur", "Soll Wassertemperatur", "°C"},
        {"zeit_brenner_ein", "Zeit Brenner ein", "min"},
        {"zeit_brenner_pause", "Zeit Brenner Pause", "min"},
        {"vor_nachlaufzeit", "Vor-/Nachlaufzeit", "s"},
        {"wartezeit", "Wartezeit", "min"},
        {"heizen_tag_ab", "Heizen Tagesbetrieb ab", nullptr},
        {"heizen_nacht_ab", "Heizen Nachtbetrieb ab", nullptr},
        {"soll_raumtemperatur_tag", "Soll Raumtemperatur Tag", "°C"},
        {"soll_raumtemperatur_nacht", "Soll Raumtemperatur Nacht", "°C"},
    }};
    QJsonObject o;
    for (int nr = 1; nr <= 11; ++nr) {
        const Bedeutung& b = Parameter[nr];
        const QString name = QString::fromUtf8(b.name);
        QJsonValue wert;
        if (!b.einheit) {
            wert = P[nr].isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(Zeitnormierung(P[nr]));
        } else {
            const std::optional<double> roh = zahl(P[nr]);
            const std::optional<double> grad = roh ? inGrad(u'P', nr, *roh) : std::nullopt;
            wert = alsJson(grad ? grad : roh);
        }
        o.insert(QString::fromUtf8(b.schluessel),
                 eintrag(kennung(u'P', nr), name, wert, b.einheit ? QString::fromUtf8(b.einheit) : QString()));
    }
    return kompakt(o);
}

QByteArray archiv(QStringView dateiname, QStringView text)
{
    // The values as the archive viewer takes them, into a state of their own: the shared
    // counters stay as they are, and what the file does not hold is null.
    Zustand tag;
    std::array<bool, 18> da{};
    FuerJedenArchivwert(ArchivEintraege(dateiname, text), [&](int nr, double wert) {
        if (SpeichereArchivwert(tag, nr, wert))
            da[nr] = true;
    });
    const auto wert = [&](int nr, double w) { return da[nr] ? QJsonValue(w) : QJsonValue(QJsonValue::Null); };
    const auto grad = [&](int nr, double w) { return wert(nr, *inGrad(u'A', nr, w)); };
    // Consumptions as the viewer shows them, in thousandths of their unit.
    const auto verbrauch = [&](int nr, std::int64_t tausendstel) { return wert(nr, double(tausendstel) / 1000); };

    QJsonObject o;
    const QString vorsatz = DatumsVorsatz(dateiname);  // "dd.MM.yy;"
    const QString datum = vorsatz.left(8);
    o.insert(QStringLiteral("datum"), datum);
    const QDate d = QDate::fromString(datum, QStringLiteral("dd.MM.yy"));
    const QDate tagDatum = d.addYears(100);  // two-digit years are of this century
    o.insert(QStringLiteral("tag"),
             d.isValid() ? QJsonValue(tagDatum.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null));
    // The day's start in local time with its offset, for statistics that add up whole days.
    QDateTime beginn = tagDatum.startOfDay();
    beginn.setOffsetFromUtc(beginn.offsetFromUtc());
    o.insert(QStringLiteral("beginn"),
             d.isValid() ? QJsonValue(beginn.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("brenner"),
             QJsonObject{{QStringLiteral("laufzeit_min"), wert(4, tag.BrennerMinuten)},
                         {QStringLiteral("schaltungen"), wert(2, tag.BrennerSchaltungen)},
                         {QStringLiteral("verbrauch_qm"), verbrauch(4, std::int64_t{tag.BrennerMinuten} * 30)}});
    o.insert(QStringLiteral("heizpumpe"),
             QJsonObject{{QStringLiteral("laufzeit_min"), wert(5, tag.HeizpumpeMinuten)},
                         {QStringLiteral("verbrauch_kwh"), verbrauch(5, std::int64_t{tag.HeizpumpeMinuten} / 6)}});
    o.insert(QStringLiteral("wasserpumpe"),
             QJsonObject{{QStringLiteral("laufzeit_min"), wert(3, tag.WasserpumpeMinuten)},
                         {QStringLiteral("schaltungen"), wert(1, tag.WasserpumpeSchaltungen)},
                         {QStringLiteral("verbrauch_kwh"), verbrauch(3, tag.WasserpumpeMinuten)}});
    const auto temperaturen = [&](int min, double vMin, double vMax, double v8) {
        return QJsonObject{{QStringLiteral("min"), grad(min, vMin)},
                           {QStringLiteral("max"), grad(min + 1, vMax)},
                           {QStringLiteral("8uhr"), grad(min + 2, v8)}};
    };
    o.insert(QStringLiteral("raum"), temperaturen(6, tag.InnenMin, tag.InnenMax, tag.Innen8Uhr));
    o.insert(QStringLiteral("aussen"), temperaturen(9, tag.AussenMin, tag.AussenMax, tag.Aussen8Uhr));
    o.insert(QStringLiteral("wasser"), temperaturen(12, tag.WasserMin, tag.WasserMax, tag.Wasser8Uhr));
    o.insert(QStringLiteral("vorlauf"), temperaturen(15, tag.VorlaufMin, tag.VorlaufMax, tag.Vorlauf8Uhr));
    return kompakt(o);
}

std::vector<MqttNachricht> entdeckung(const MqttGeraet& g)
{
    const QJsonObject geraet{
        {QStringLiteral("identifiers"), QJsonArray{g.kennung}},
        {QStringLiteral("name"), g.name},
        {QStringLiteral("model"), QStringLiteral("Warmex")},
        {QStringLiteral("sw_version"), QString::fromLatin1(ProgrammVersion)},
    };
    std::vector<MqttNachricht> n;
    const auto config = [&](const QString& komponente, const QString& objekt, QJsonObject o) {
        const QString id = g.kennung + u'_' + objekt;
        o.insert(QStringLiteral("unique_id"), id);
        o.insert(QStringLiteral("availability_topic"), statusThema(g));
        o.insert(QStringLiteral("payload_available"), QString::fromLatin1(Online));
        o.insert(QStringLiteral("payload_not_available"), QString::fromLatin1(Offline));
        o.insert(QStringLiteral("device"), geraet);
        n.push_back({QStringLiteral("homeassistant/%1/%2/config").arg(komponente, id), kompakt(o)});
    };
    const auto temperatur = [&](const char* schluessel, const char* name) {
        const QString s = QString::fromLatin1(schluessel);
        config(QStringLiteral("sensor"), s,
               {{QStringLiteral("name"), QString::fromUtf8(name)},
                {QStringLiteral("state_topic"), zustandThema(g)},
                {QStringLiteral("value_template"), QStringLiteral("{{ value_json.%1.wert }}").arg(s)},
                {QStringLiteral("unit_of_measurement"), Celsius},
                {QStringLiteral("device_class"), QStringLiteral("temperature")},
                {QStringLiteral("state_class"), QStringLiteral("measurement")}});
    };
    temperatur("raumtemperatur", "Raumtemperatur");
    temperatur("aussentemperatur", "Aussentemperatur");
    temperatur("wassertemperatur", "Wassertemperatur");
    temperatur("vorlauftemperatur", "Vorlauftemperatur");
    for (const auto& [schluessel, name] : {std::pair{"brenner", "Brenner"}, std::pair{"wasserpumpe", "Wasserpumpe"},
                                           std::pair{"heizpumpe", "Heizpumpe"}}) {
        const QString s = QString::fromLatin1(schluessel);
        config(QStringLiteral("binary_sensor"), s,
               {{QStringLiteral("name"), QString::fromUtf8(name)},
                {QStringLiteral("state_topic"), zustandThema(g)},
                {QStringLiteral("value_template"), QStringLiteral("{{ value_json.%1.wert }}").arg(s)},
                {QStringLiteral("payload_on"), QStringLiteral("ein")},
                {QStringLiteral("payload_off"), QStringLiteral("aus")},
                {QStringLiteral("device_class"), QStringLiteral("running")}});
    }
    // The day's totals come once a day, each a total of its own day: "total" with the day's
    // start as the last reset, so that statistics add whole days (a total that only grows would
    // count a day with more minutes than the day before as the difference only).
    const auto tagessumme = [&](const char* geraetTeil, const char* feld, const char* name, const char* einheit,
                                const char* klasse) {
        const QString objekt = QString::fromLatin1(geraetTeil) + u'_' + QString::fromLatin1(feld);
        QJsonObject o{
            {QStringLiteral("name"), QString::fromUtf8(name)},
            {QStringLiteral("state_topic"), archivThema(g)},
            {QStringLiteral("value_template"),
             QStringLiteral("{{ value_json.%1.%2 }}").arg(QString::fromLatin1(geraetTeil), QString::fromLatin1(feld))},
            {QStringLiteral("state_class"), QStringLiteral("total")},
            {QStringLiteral("last_reset_value_template"), QStringLiteral("{{ value_json.beginn }}")},
        };
        if (einheit)
            o.insert(QStringLiteral("unit_of_measurement"), QString::fromUtf8(einheit));
        if (klasse)
            o.insert(QStringLiteral("device_class"), QString::fromLatin1(klasse));
        config(QStringLiteral("sensor"), objekt, o);
    };
    tagessumme("brenner", "laufzeit_min", "Brenner Laufzeit", "min", "duration");
    tagessumme("heizpumpe", "laufzeit_min", "Heizpumpe Laufzeit", "min", "duration");
    tagessumme("wasserpumpe", "laufzeit_min", "Wasserpumpe Laufzeit", "min", "duration");
    tagessumme("brenner", "schaltungen", "Brenner Schaltungen", nullptr, nullptr);
    tagessumme("wasserpumpe", "schaltungen", "Wasserpumpe Schaltungen", nullptr, nullptr);
    tagessumme("brenner", "verbrauch_qm", "Brenner Verbrauch", "m³", "gas");
    tagessumme("heizpumpe", "verbrauch_kwh", "Heizpumpe Verbrauch", "kWh", "energy");
    tagessumme("wasserpumpe", "verbrauch_kwh", "Wasserpumpe Verbrauch", "kWh", "energy");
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
