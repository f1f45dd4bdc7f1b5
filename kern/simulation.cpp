/*
 * Plays the controller's part with fixed text: a one-letter request selects one of three canned
 * answers, and that answer becomes the content of the receive buffer. Each answer is joined from
 * its lines on first use and then kept, so later requests hand out the same text.
 */
#include "kern/simulation.h"

#include <QStringList>

#include "kern/empfangspuffer.h"

namespace warmex {

namespace {

// Puts CR LF behind each line, the last included, so no record is left without its line end.
QString zeilen(std::initializer_list<const char16_t*> liste)
{
    QString text;
    for (const char16_t* z : liste) {
        text += QStringView(z);
        text += u"\r\n";
    }
    return text;
}

}  // namespace

// The comparison covers the whole request and its case: "a" or "AV" matches none of the three.
QString simAntwortText(QStringView zeichen)
{
    if (zeichen == u"A") {
        // Date and time fill 8 characters each with a ";" behind them, so the key starts at index
        // 18 and the value at 23, where the A002 line has its "2". Lines added here must keep
        // these widths, because the readers of the daily file count characters.
        static const QString a = zeilen({
            u"02.07.11;09:25:41;A000;31.06.11;Archivname",
            u"02.07.11;09:25:41;A001;0;Anzahl Schaltungen Wasserpumpe",
            u"02.07.11;09:25:41;A002;2;Anzahl Schaltungen Brenner",
            u"02.07.11;09:25:41;A003;42;[min] Time Wasserpumpe",
            u"02.07.11;09:25:41;A004;34;[min] Time Brenner",
            u"02.07.11;09:25:41;A005;0;[min] Time Warmexspumpe",
            u"02.07.11;09:25:41;A006;44;[°C] Temperatur min. Innen",
            u"02.07.11;09:25:41;A007;44;[°C] Temperatur max. Innen",
            u"02.07.11;09:25:41;A008;44;[°C] Temperatur 8 Uhr Innen",
            u"02.07.11;09:25:41;A009;248;[°C] Temperatur min. Aussen",
            u"02.07.11;09:25:41;A010;0;[°C] Temperatur max. Aussen",
            u"02.07.11;09:25:41;A011;121;[°C] Temperatur 8 Uhr Aussen",
            u"02.07.11;09:25:41;A012;21;[°C] Temperatur min. Wasser",
            u"02.07.11;09:25:41;A013;24;[°C] Temperatur max. Wasser",
            u"02.07.11;09:25:41;A014;121;[°C] Temperatur 8 Uhr Wasser",
        });
        return a;
    }
    if (zeichen == u"V") {
        static const QString v = zeilen({
            u"01.07.11;08:04:41;V001;44;AI00 Temperatur Wohnen",
            u"01.07.11;08:04:41;V002;-264;AI01 Temperatur Aussen",
            u"01.07.11;08:04:41;V003;25;[°C] AI02 Temperatur Wasser",
            u"01.07.11;08:04:41;V004;53;[°C] AI03 Temperatur Heizen",
            u"01.07.11;08:04:41;V005;1;[°C] DO06 Brenner",
            u"01.07.11;08:04:41;V006;1;DO05 Wasserpumpe",
            u"01.07.11;08:04:41;V007;0;DO04 Warmexspumpe",
            u"01.07.11;08:04:41;V008;1;Sommer(1)/Winter(0)",
            u"01.07.11;08:04:41;V009;1;Wasser Tag(1)/Nacht(0)",
            u"01.07.11;08:04:41;V010;1;Heizen Tag(1)/Nacht(0)",
            u"01.07.11;08:04:41;V011;0;Notbetrieb Aus(0) Stufe 1-7",
            u"01.07.11;08:04:41;V012;2;Step Wasser",
            u"01.07.11;08:04:41;V013;8;[min] Wasser Betriebszeit",
            u"01.07.11;08:04:41;V014;80;[°C] Tmin Heizen Vorlauf",
            u"01.07.11;08:04:41;V015;85;[°C] Tmax Heizen Vorlauf",
            u"01.07.11;08:04:41;V016;0;Step Wasser",
        });
        return v;
    }
    if (zeichen == u"P") {
        // Some values are clock times such as "7:0:00", without leading zeros, so the value field
        // has no fixed width.
        static const QString p = zeilen({
            u"01.07.11;08:12:43;P001;7:0:00;Tagesbetrieb Ein",
            u"01.07.11;08:12:43;P002;19:0:00;Nachtbetrieb Ein",
            u"01.07.11;08:12:43;P003;50;[°C] Soll Wassertemperatur",
            u"01.07.11;08:12:43;P004;10;[min] Zeit Brenner Ein",
            u"01.07.11;08:12:43;P005;20;[min] Zeit Brenner Pause",
            u"01.07.11;08:12:43;P006;120;[sec] Vor-/Nachlaufzeit",
            u"01.07.11;08:12:43;P007;240;[min] Wartezeit",
            u"01.07.11;08:12:43;P008;7:0:00;Tag Betrieb Ein",
            u"01.07.11;08:12:43;P009;21:0:00;Nachtbetrieb Ein",
            u"01.07.11;08:12:43;P010;21;[°C] Soll Raumtemperatur Tag ",
            u"01.07.11;08:12:43;P011;21;[°C] Soll Raumtemperatur Nacht",
        });
        return p;
    }
    // Any other request gives a null QString, which counts as empty; SimAntwort passes it to
    // setText all the same.
    return {};
}

void SimAntwort(EmpfangsPuffer& puffer, QStringView zeichen) { puffer.setText(simAntwortText(zeichen)); }

}  // namespace warmex
