/*
 * Checks the way from an answer's text to the value table, and the built-in answers that stand in
 * for the controller. ScanWerte looks for the keys of one family, such as V001, and stores the
 * text behind each at the index of its number; entries it finds no value for keep what they had.
 * The simulated answers serve as input for it and are themselves compared character by character.
 * SendeAnfrage puts them into the receive buffer, depending on SimModus.
 */
#include <gtest/gtest.h>
#include <tuple>

#include "kern/anfrage.h"
#include "kern/empfangspuffer.h"
#include "kern/kontext.h"
#include "kern/simulation.h"
#include "kern/werte.h"
#include "tests/einfachescans.h"
#include "tests/testkit.h"

using namespace warmex;

namespace {
QString zeile(const QString& id, const QString& wert, const QString& rest = QStringLiteral("Text"))
{
    return QStringLiteral("01.07.11;08:04:41;") + id + u';' + wert + u';' + rest + QStringLiteral("\r\n");
}
}  // namespace

TEST(ScanWerte, SimulierteAntwortFuelltTabelle)
{
    WerteTabelle P;
    const qsizetype p = ScanWerte(simAntwortText(u"P"), u'P', P);
    // The result is the position of P001: date and time take nine characters each with their
    // separators.
    EXPECT_EQ(p, 18);
    EXPECT_EQ(P[1], "7:0:00");
    EXPECT_EQ(P[9], "21:0:00");
    EXPECT_EQ(P[10], "21");
    // The simulated answer ends at P011, so P012 gets nothing.
    EXPECT_TRUE(P[12].isEmpty());
    EXPECT_TRUE(P[0].isEmpty());
}

struct ScanFall {
    const char* name;
    QString puffer;
    int index;
    QString erwartet;
};

TEST(ScanWerte, Randfaelle)
{
    const QString ohneV001 = zeile("V002", "-5") + zeile("V016", "1");
    const QString ohneP005 = zeile("P001", "7:0:00") + zeile("P004", "10") + zeile("P006", "120");
    const QString zweiAntworten
        = zeile("P001", "a") + zeile("P003", "erste") + zeile("P001", "b") + zeile("P003", "zweite");
    // The first key opens the scan: without V001 even a present V002 is not read, yet V001 as the
    // bare end of the text is enough for V002 to be read. A value counts only with its closing
    // separator, and P021 lies beyond the table.
    const ScanFall faelle[] = {
        {"leerer Puffer", QString(), 1, QStringLiteral("alt")},
        {"ohne V001 nichts", ohneV001, 2, QStringLiteral("alt")},
        {"ohne P005 bleibt P005", ohneP005, 5, QStringLiteral("alt")},
        {"ohne P005 P006 gelesen", ohneP005, 6, QStringLiteral("120")},
        {"leerer Wert", zeile("V001", "1") + zeile("V012", ""), 12, QString()},
        {"offener Wert", zeile("V001", "1") + QStringLiteral("01.07.11;08:04:41;V013;12"), 13, QStringLiteral("alt")},
        {"erste Antwort gewinnt", zweiAntworten, 3, QStringLiteral("erste")},
        {"Schluessel im Feld", QStringLiteral("xxP001;5;") + zeile("P002", "x"), 1, QStringLiteral("5")},
        {"Schluessel am Ende", QStringLiteral("P001"), 1, QStringLiteral("alt")},
        {"Schluessel endet mit dem Puffer", QStringLiteral("V002;7;V001"), 2, QStringLiteral("7")},
        {"P021 unbekannt", zeile("P001", "1") + zeile("P021", "9"), 20, QStringLiteral("alt")},
    };
    for (const ScanFall& f : faelle) {
        WerteTabelle t;
        // The filling tells an untouched entry from one set to an empty value.
        t.fill(QStringLiteral("alt"));
        const QChar familie = f.puffer.contains(u'V') ? u'V' : u'P';
        ScanWerte(f.puffer, familie, t);
        EXPECT_EQ(t[f.index], f.erwartet) << f.name;
        // Index 0 belongs to no key and must stay as it was.
        EXPECT_EQ(t[0], "alt") << f.name;
    }
}

TEST(ScanWerte, GleichwertigMitEinzelsuche)
{
    // The one-pass scan must match the plain first-occurrence search of every key, also on
    // text where keys overlap, repeat or lose their ";".
    const QString puffer = QStringLiteral("V0V001;;V0020;x;V003V004;4;;V005") + zeile("V006", "6")
                           + QStringLiteral("V007;7") + zeile("V001", "spaet") + QStringLiteral("V020;z;V019");
    WerteTabelle schnell;
    ScanWerte(puffer, u'V', schnell);
    WerteTabelle einzeln;
    einfach::ScanWerte(puffer, u'V', einzeln);
    EXPECT_EQ(schnell, einzeln);
    EXPECT_EQ(schnell[1], "");
    // The character after a key is skipped unseen: in "V003V004;" that is the second V, which
    // leaves 004. V004 is still found as a key of its own.
    EXPECT_EQ(schnell[3], "004");
}

TEST(Zeitnormierung, Faelle)
{
    // A one-digit hour gets its zero in any case, a one-digit minute only when seconds follow: 7:5
    // becomes 07:5, but 7:5:00 becomes 07:05:00. Text without a colon stays as it is.
    const std::pair<const char*, const char*> faelle[] = {
        {"7:0:00", "07:00:00"},
        {"19:0:00", "19:00:00"},
        {"7:30:00", "07:30:00"},
        {"21:00:00", "21:00:00"},
        {"", ""},
        {"7:5", "07:5"},
        {"07:5:00", "07:05:00"},
        {"7:5:00", "07:05:00"},
        {"12:30:00", "12:30:00"},
        {"52", "52"},
    };
    for (const auto& [ein, aus] : faelle)
        EXPECT_EQ(Zeitnormierung(QString::fromLatin1(ein)), QString::fromLatin1(aus)) << ein;
}

TEST(SimAntwort, AntwortenZeichengenau)
{
    // Every line ends with CR LF, the last one too; the P010 line keeps its trailing blank.
    const std::tuple<const char16_t*, int, const char*, const char*> faelle[] = {
        {u"A", 15, "02.07.11;09:25:41;A000;31.06.11;Archivname\r\n", "A014;121;[°C] Temperatur 8 Uhr Wasser\r\n"},
        {u"V", 16, "01.07.11;08:04:41;V001;44;AI00 Temperatur Wohnen\r\n", "V016;0;Step Wasser\r\n"},
        {u"P", 11, "01.07.11;08:12:43;P001;7:0:00;Tagesbetrieb Ein\r\n", "P011;21;[°C] Soll Raumtemperatur Nacht\r\n"},
    };
    for (const auto& [zeichen, zeilen, anfang, ende] : faelle) {
        const QString text = simAntwortText(zeichen);
        SCOPED_TRACE(text.left(30).toStdString());
        // Equal counts of CR LF, LF and CR mean that neither character stands alone anywhere.
        EXPECT_EQ(text.count(QStringLiteral("\r\n")), zeilen);
        EXPECT_EQ(text.count(u'\n'), zeilen);
        EXPECT_EQ(text.count(u'\r'), zeilen);
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(anfang)));
        EXPECT_TRUE(text.endsWith(QString::fromUtf8(ende)));
    }
    EXPECT_TRUE(simAntwortText(u"P").contains(QStringLiteral(";P010;21;[°C] Soll Raumtemperatur Tag \r\n")));

    test::TestProgramm t;
    t.puffer().setText(QStringLiteral("halb empfangen;V00"));
    SimAntwort(t.puffer(), u"V");
    EXPECT_EQ(t.puffer().text(), simAntwortText(u"V")) << "the whole buffer is replaced";
    // A letter without an answer empties the buffer; the old text does not stay.
    SimAntwort(t.puffer(), u"X");
    EXPECT_TRUE(t.puffer().text().isEmpty());
    t.puffer().setText(QStringLiteral("bleibt"));
    // With this mode the request must leave the buffer alone, while mode 1 below fills it at once.
    t.z().SimModus = 2;
    SendeAnfrage(t.k(), u"P");
    EXPECT_EQ(t.puffer().text(), "bleibt") << "another SimModus sends nowhere";
    t.z().SimModus = 1;
    SendeAnfrage(t.k(), u"A");
    EXPECT_EQ(t.puffer().text(), simAntwortText(u"A"));
}
