/*
 * Keeps the latest known state of the plant and turns it into the JSON that web pages get. nimmV()
 * and nimmP() merge answers into two value tables, and setzeLeitung() takes over the state of the
 * line. All three empty m_rumpf, the cached body, which json() has rumpf() build again when next
 * asked and puts behind a freshly written clock. A new method that changes the state must empty
 * m_rumpf too, or pages keep getting the old body.
 */
#include "web/anlagenstand.h"

#include "kern/satztabelle.h"
#include "mqtt/jsonschreiber.h"
#include "mqtt/nachrichten.h"

namespace warmex {

namespace {

/// Takes the records an answer has over the table, as the cycle's scan does.
void uebernimm(WerteTabelle& tabelle, const WerteTabelle& antwort)
{
    // An empty entry counts as a record the answer lacks, so the older value stays; a value once
    // set is not emptied this way.
    for (std::size_t i = 1; i < antwort.size(); ++i)
        if (!antwort[i].isEmpty())
            tabelle[i] = antwort[i];
}

}  // namespace

Anlagenstand::Anlagenstand() = default;

void Anlagenstand::nimmV(const VAntwort& a, const QDateTime& empfangen)
{
    m_rumpf.clear();
    uebernimm(m_V, a.werte);
    m_reglerDatum = a.reglerDatum;
    m_reglerZeit = a.reglerZeit;
    m_letzteAntwort = empfangen;
    ++m_vAntworten;
    // Reads the merged m_V, so it must run after uebernimm(). The time comes from the record after
    // the step: for V 12 that is m_V[13]. A caption without a time part clears the time text.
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
    m_rumpf.clear();
    uebernimm(m_P, a.werte);
    m_letzteAntwort = empfangen;
    ++m_pAntworten;
}

QByteArray Anlagenstand::json(const QDateTime& jetzt) const
{
    // The rest is the same for every page and every request until the next answer or change of
    // the line; only the PC's clock is written anew.
    if (m_rumpf.isEmpty())
        m_rumpf = rumpf();
    JsonSchreiber j;
    j.auf();
    if (jetzt.isValid())
        j.text("pc", jetzt.toString(Qt::ISODateWithMs));
    else
        j.null("pc");
    // The object is still open here, as zu() was not called; its closing brace comes with m_rumpf.
    QByteArray o = std::move(j).ergebnis();
    o += ',';
    o += m_rumpf;
    return o;
}

QByteArray Anlagenstand::rumpf() const
{
    const auto& V = m_V;
    // Relies on the table having captions for both "1" and "0" of the records passed. A value
    // other than "1", an empty one too, takes the caption of "0".
    const auto betrieb
        = [](const Satz& s, bool eins) { return QString::fromUtf16(findeBeschriftung(s, eins ? u"1" : u"0")->text); };
    JsonSchreiber j;
    j.auf();
    if (m_letzteAntwort.isValid())
        j.text("antwort", m_letzteAntwort.toString(Qt::ISODateWithMs));
    else
        j.null("antwort");
    j.zahl("vAntworten", double(m_vAntworten)).zahl("pAntworten", double(m_pAntworten));
    j.auf("leitung")
        .wahr("simulation", m_leitung.simulation)
        .wahr("verloren", m_leitung.verloren)
        .text("herkunft", m_leitung.herkunft)
        .text("einstellung", m_leitung.einstellung)
        .text("text", leitungsText(m_leitung))
        .zu();
    // The main window's controls by their names: texts, and for lamps and buttons whether they
    // are lit.
    j.auf("anzeige")
        .text("Text6", V[1])
        .text("Text7", V[2])
        .text("Text13", V[3])
        .text("Text12", V[4])
        .text("Text4", V[15])
        .text("Text5", V[14])
        .text("Text2", m_reglerDatum)
        .text("Text3", m_reglerZeit)
        .text("Text9", anzeigeText(satz(u'P', 1), m_P[1]))
        .text("Text8", anzeigeText(satz(u'P', 2), m_P[2]))
        .text("Text15", anzeigeText(satz(u'P', 8), m_P[8]))
        .text("Text14", anzeigeText(satz(u'P', 9), m_P[9]))
        .text("Label12", betrieb(satz(u'V', 9), V[9] == u"1"))
        .text("Label2", betrieb(satz(u'V', 10), V[10] == u"1"))
        .text("Command19", m_wasserSchritt)
        .text("Label14", m_wasserZeit)
        .text("Command20", m_heizSchritt)
        .text("Label18", m_heizZeit)
        .zu();
    // An empty value lights nothing: winter needs an explicit "0" and is not just the opposite of
    // "1".
    j.auf("an")
        .wahr("wasserpumpe", V[6] == u"1")
        .wahr("brenner", V[5] == u"1")
        .wahr("heizpumpe", V[7] == u"1")
        .wahr("notbetrieb", V[11] == u"1")
        .wahr("wasserTag", V[9] == u"1")
        .wahr("heizenTag", V[10] == u"1")
        .wahr("winter", V[8] == u"0")
        .zu();
    j.json("werte", Nachricht::zustand(m_V, m_reglerDatum, m_reglerZeit));
    j.json("parameter", Nachricht::parameter(m_P));
    QByteArray o = std::move(j.zu()).ergebnis();
    // Without its brace: it follows the clock's key.
    return o.sliced(1);
}

QString leitungsText(const Leitungsstand& l)
{
    // A simulated line is not reported as broken, even when verloren is set.
    if (l.simulation || !l.verloren)
        return {};
    return QStringLiteral("Verbindung zu %1 unterbrochen seit %2")
               .arg(l.herkunft, l.seit.toString(QStringLiteral("dd.MM.yy hh:mm:ss")))
           + (l.grund.isEmpty() ? QString() : u'\n' + l.grund);
}

}  // namespace warmex
