/*
 * Turns a port entry into its settings text and finds the dialog options that match it.
 * BildeKommandoString puts the protocol name before what BildeEinstellung gives. ZeigeEinstellung
 * looks the values up in the header's tables and returns at the first one without a match, leaving
 * the later indexes at -1.
 */
#include "link/porteinstellung.h"

#include <algorithm>

#include "common/vbtext.h"

namespace warmex {

namespace {

// The match is exact: in BaudWerte 9600 gives index 4, 9601 gives -1.
template <typename T, std::size_t N, typename W>
int indexVon(const std::array<T, N>& tabelle, W wert)
{
    const auto it = std::find(tabelle.begin(), tabelle.end(), wert);
    return it == tabelle.end() ? -1 : int(it - tabelle.begin());
}

}  // namespace

QString protokollName(std::int16_t typ)
{
    // The trailing spaces belong to the text: with the sign column of the baud rate they make the
    // two spaces in "AT Mega 2561  19200".
    static const char* const namen[ProtokollAnzahl]
        = {"AT Mega 2561 ",        "Simulation", "3964 mit BCC ", "3964/AS512 ohne BCC ",
           "3964R/AS512 mit BCC ", "PG-AS511 ",  "Buehler Waage"};
    return typ >= 0 && typ < ProtokollAnzahl ? QString::fromLatin1(namen[typ]) : QString();
}

QString BildeEinstellung(const PortEintrag& e)
{
    return zahlMitVorzeichenSpalte(e.Baud) + u',' + e.Paritaet + u',' + zahlMitVorzeichenSpalte(e.DatenBits) + u','
           + zahlMitVorzeichenSpalte(e.StopBits);
}

QString BildeKommandoString(const PortEintrag& e) { return protokollName(e.ProtokollTyp) + BildeEinstellung(e); }

EinstellungsWahl ZeigeEinstellung(const PortEintrag& e)
{
    EinstellungsWahl w;
    if ((w.baud = indexVon(BaudWerte, e.Baud)) < 0) {
        w.fehler = QStringLiteral("Unbekannte Baudrate!");
        return w;
    }
    if ((w.datenBits = indexVon(DatenBitWerte, e.DatenBits)) < 0) {
        w.fehler = QStringLiteral("Unbekannte Datenbit-Anzahl!");
        return w;
    }
    if ((w.stopBits = indexVon(StopBitWerte, e.StopBits)) < 0) {
        w.fehler = QStringLiteral("Unbekannte Stopbit-Anzahl!");
        return w;
    }
    // The length is tested first because front() needs a non-empty string; a longer text such as
    // "NE" fails here too.
    if (e.Paritaet.size() != 1 || (w.paritaet = indexVon(ParitaetWerte, e.Paritaet.front().unicode())) < 0) {
        w.paritaet = -1;
        w.fehler = QStringLiteral("Unbekannte Parität!");
        return w;
    }
    // The hidden protocol options 2 to 6 exist, so only a type beyond them (or below 0) fails.
    if (e.ProtokollTyp < 0 || e.ProtokollTyp >= ProtokollAnzahl) {
        w.fehler = QStringLiteral("Unbekanntes Protokoll!");
        return w;
    }
    w.protokoll = e.ProtokollTyp;
    return w;
}

}  // namespace warmex
