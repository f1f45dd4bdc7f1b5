#include "web/anlagenstand.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "kern/satztabelle.h"
#include "mqtt/nachrichten.h"

namespace warmex {

namespace {

/// Takes the records an answer has over the table, as the cycle's scan does.
void uebernimm(WerteTabelle& tabelle, const WerteTabelle& antwort)
{
    for (std::size_t i = 1; i < antwort.size(); ++i)
        if (!antwort[i].isEmpty())
            tabelle[i] = antwort[i];
}

QJsonObject objekt(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

}  // namespace

Anlagenstand::Anlagenstand() = default;

void Anlagenstand::nimmV(const VAntwort& a, const QDateTime& empfangen)
{
    uebernimm(m_V, a.werte);
    m_reglerDatum = a.reglerDatum;
    m_reglerZeit = a.reglerZeit;
    m_letzteAntwort = empfangen;
    ++m_vAntworten;
    const auto schritt = [this](const Satz& satz, QString& knopf, QString& zeit) {
        if (const Beschriftung* b = findeBeschriftung(satz, m_V[satz.nr()])) {
            knopf = QString::fromUtf16(b->text);
            zeit = b->zeit ? QString::fromUtf16(b->zeit) + m_V[satz.nr() + 1] : QString();
        }
    };
    schritt(satz(u'V', 12), m_wasserSchritt, m_wasserZeit);
    schritt(satz(u'V', 16), m_heizSchritt, m_heizZeit);
}

void Anlagenstand::nimmP(const PAntwort& a, const QDateTime& empfangen)
{
    uebernimm(m_P, a.werte);
    m_letzteAntwort = empfangen;
    ++m_pAntworten;
}

QByteArray Anlagenstand::json(const QDateTime& jetzt) const
{
    const auto& V = m_V;
    const auto betrieb
        = [](const Satz& s, bool eins) { return QString::fromUtf16(findeBeschriftung(s, eins ? u"1" : u"0")->text); };
    // The main window's controls by their names: texts, and for lamps and buttons whether they
    // are lit.
    QJsonObject anzeige{
        {QStringLiteral("Text6"), V[1]},
        {QStringLiteral("Text7"), V[2]},
        {QStringLiteral("Text13"), V[3]},
        {QStringLiteral("Text12"), V[4]},
        {QStringLiteral("Text4"), V[15]},
        {QStringLiteral("Text5"), V[14]},
        {QStringLiteral("Text2"), m_reglerDatum},
        {QStringLiteral("Text3"), m_reglerZeit},
        {QStringLiteral("Text9"), anzeigeText(satz(u'P', 1), m_P[1])},
        {QStringLiteral("Text8"), anzeigeText(satz(u'P', 2), m_P[2])},
        {QStringLiteral("Text15"), anzeigeText(satz(u'P', 8), m_P[8])},
        {QStringLiteral("Text14"), anzeigeText(satz(u'P', 9), m_P[9])},
        {QStringLiteral("Label12"), betrieb(satz(u'V', 9), V[9] == u"1")},
        {QStringLiteral("Label2"), betrieb(satz(u'V', 10), V[10] == u"1")},
        {QStringLiteral("Command19"), m_wasserSchritt},
        {QStringLiteral("Label14"), m_wasserZeit},
        {QStringLiteral("Command20"), m_heizSchritt},
        {QStringLiteral("Label18"), m_heizZeit},
    };
    QJsonObject an{
        {QStringLiteral("wasserpumpe"), V[6] == u"1"}, {QStringLiteral("brenner"), V[5] == u"1"},
        {QStringLiteral("heizpumpe"), V[7] == u"1"},   {QStringLiteral("notbetrieb"), V[11] == u"1"},
        {QStringLiteral("wasserTag"), V[9] == u"1"},   {QStringLiteral("heizenTag"), V[10] == u"1"},
        {QStringLiteral("winter"), V[8] == u"0"},
    };
    QJsonObject leitung{
        {QStringLiteral("simulation"), m_leitung.simulation},
        {QStringLiteral("verloren"), m_leitung.verloren},
        {QStringLiteral("herkunft"), m_leitung.herkunft},
        {QStringLiteral("text"), leitungsText(m_leitung)},
    };
    const auto iso
        = [](const QDateTime& t) { return t.isValid() ? QJsonValue(t.toString(Qt::ISODateWithMs)) : QJsonValue(); };
    QJsonObject o{
        {QStringLiteral("pc"), iso(jetzt)},
        {QStringLiteral("antwort"), iso(m_letzteAntwort)},
        {QStringLiteral("vAntworten"), double(m_vAntworten)},
        {QStringLiteral("pAntworten"), double(m_pAntworten)},
        {QStringLiteral("leitung"), leitung},
        {QStringLiteral("anzeige"), anzeige},
        {QStringLiteral("an"), an},
        {QStringLiteral("werte"), objekt(Nachricht::zustand(m_V, m_reglerDatum, m_reglerZeit))},
        {QStringLiteral("parameter"), objekt(Nachricht::parameter(m_P))},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString leitungsText(const Leitungsstand& l)
{
    if (l.simulation || !l.verloren)
        return {};
    return QStringLiteral("Verbindung zu %1 unterbrochen seit %2")
               .arg(l.herkunft, l.seit.toString(QStringLiteral("dd.MM.yy hh:mm:ss")))
           + (l.grund.isEmpty() ? QString() : u'\n' + l.grund);
}

}  // namespace warmex
