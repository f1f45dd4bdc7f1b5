/*
 * Notes where each record key of one answer stands in a text, whether the answer has ended and
 * where the text behind it begins. leseAntwort yields positions only and eigeneWerte cuts the
 * values out at them, so both must be given the same text.
 */
#include "kern/antwortende.h"

#include "kern/satztabelle.h"
#include "kern/satzzeile.h"
#include "kern/werte.h"

namespace warmex {

WerteTabelle eigeneWerte(const Antwortlage& lage, const Textteile& text)
{
    WerteTabelle werte;
    for (int i = 1; i <= 20; ++i) {
        if (lage.schluessel[i] >= 0)
            werte[i] = wertAn(text, lage.schluessel[i]).value_or(QString());
    }
    return werte;
}

int letzteNummer(char16_t familie) { return familie == u'P' ? LetzterPSatz : LetzterVSatz; }

Antwortlage leseAntwort(const Textteile& text, qsizetype erster)
{
    Antwortlage a;
    a.familie = text[erster].unicode();
    a.erster = erster;
    a.stempel = stempelVor(text, erster);
    a.schluessel[1] = erster;
    a.letzteNr = 1;
    a.folgendeAb = text.size();
    const int letzte = letzteNummer(a.familie);
    // Where the record at `q` begins: its date, but never before the end of the line in front.
    const auto anfangVon = [&](qsizetype q) {
        // Negative when the text begins too late to hold this record's date. A line feed between
        // the supposed date and the key means a shortened line, which then begins behind that line
        // feed.
        const qsizetype a18 = satzAnfang(q);
        if (a18 < 0)
            return q;
        const qsizetype lf = text.indexOf(QChar(u'\n'), a18);
        return lf >= 0 && lf < q ? lf + 1 : a18;
    };
    fuerJedenSchluesselAb(text, erster + satzzeile::SchluesselLaenge, u"PVA", [&](const Schluesselfund& s) {
        // The bound of 20 keeps s.nr inside schluessel, which has 21 entries; a higher number ends
        // the answer.
        const bool gehoert = s.familie == a.familie && s.nr > a.letzteNr && s.nr <= 20
                             && inAntwortSpanne(a.stempel, stempelVor(text, s.pos));
        if (!gehoert) {
            a.beendet = true;
            a.folgendeAb = anfangVon(s.pos);
            return false;
        }
        a.schluessel[s.nr] = s.pos;
        a.letzteNr = s.nr;
        if (s.nr == letzte) {
            // Whole with its value's ";" and its line end.
            const qsizetype semikolon = text.indexOf(QChar(u';'), wertAnfang(s.pos));
            const qsizetype lf = semikolon < 0 ? -1 : text.indexOf(QChar(u'\n'), semikolon);
            if (lf >= 0) {
                a.beendet = true;
                a.folgendeAb = lf + 1;
            }
            // The search stops here even without the line end: beendet stays false, and a later
            // call with more text decides.
            return false;
        }
        return true;
    });
    return a;
}

}  // namespace warmex
