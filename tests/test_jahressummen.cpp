/*
 * Checks the arithmetic behind a year's totals, from text line to rounded cost. Month lines are
 * cut into 13 texts and price lines into six floats; columns of texts become 64-bit sums, and sums
 * with prices become costs. Most tests run a table of named cases, so a failure prints the case.
 * The last test takes a whole list of lines through to sums and costs. One test changes the
 * process-wide numeric locale and puts it back.
 */
#include <clocale>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "tests/testkit.h"
#include "year/jahressummen.h"

using namespace warmex;

namespace {
QStringList leer(int n) { return QStringList(n, QString()); }
}  // namespace

TEST(MonatsFelder, DreizehnFelderAbZeichenVier)
{
    // Fields stay text, leading blank included: " 12" must not come back as "12". The result has
    // 13 entries even for an empty line, so callers can index it without checking the line's
    // length.
    const struct {
        const char* name;
        QString zeile;
        QStringList erwartet;
    } faelle[] = {
        {"volle Zeile, Texte unveraendert",
         "03,45.5,6,270,S,-3, 12, 0, 0, 2, 10, 15, 4, 0,",
         {"45.5", "6", "270", "S", "-3", " 12", " 0", " 0", " 2", " 10", " 15", " 4", " 0"}},
        {"leere Felder", "01,,,,,,,,,,,,,", leer(13)},
        {"Felder nach dem 13. werden nicht gelesen",
         "01,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}},
        {"kurze Zeile: ein Feld ohne Komma nimmt den Rest", "01,45,6", QStringList{"45", "6"} + leer(11)},
        {"nur Monatsnummer", "01,", leer(13)},
        {"leere Zeile", "", leer(13)},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(monatsFelder(f.zeile), f.erwartet) << f.name;
}

TEST(PreisFelder, FelderZweiBisSieben)
{
    // The first field is skipped whatever it holds. Text that is no number gives 0, and so does
    // the 61-digit number, which exceeds a float's range; spaltenSumme saturates instead.
    const struct {
        const char* name;
        QString zeile;
        std::array<float, 6> erwartet;
    } faelle[] = {
        {"Preise", "Preise,0.05,2,0.2,100,50,80,", {0.05F, 2.0F, 0.2F, 100.0F, 50.0F, 80.0F}},
        {"Feld 1 frei, Feld 8 ignoriert", "1,2,3,4,5,6,7,8,", {2, 3, 4, 5, 6, 7}},
        {"leere Felder sind 0", "Preise,,,,,,,", {}},
        {"fehlende Preiszeile", "", {}},
        {"kurze Zeile", "Preise,0.5,1", {0.5F, 1.0F, 0, 0, 0, 0}},
        {"kein Zahlentext und zu grosse Zahl", "P,abc,1" + QString(60, u'9') + ",,,,,", {}},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(preisFelder(f.zeile), f.erwartet) << f.name;
}

TEST(SpaltenSumme, RundetNachJederAddition)
{
    // Rounding goes half to even after each cell, so order and intermediate values count: 1.5
    // becomes 2, then 2 + 1.5 = 3.5 becomes 4, whereas rounding once at the end would give 3.
    const struct {
        const char* name;
        QStringList zellen;
        std::int64_t summe;
    } faelle[] = {
        {"zwoelfmal 45", QStringList(12, QStringLiteral("45")), 540},
        {"2.5 + 2.5 ist 4", {"2.5", "2.5"}, 4},
        {"1.5 rundet zu 2, dann 3.5 zu 4", {"1.5", "1.5", ""}, 4},
        {"leer und kein Zahlentext zaehlen 0", {"", "abc", " 3", "S"}, 3},
        {"negativ, halbe zur geraden", {"-2.5", "-0.5"}, -2},
        {"ueber 16 Bit: der wahre Wert", QStringList(12, QStringLiteral("30000")), 360000},
        {"Sign-column-Texte", {" 12", "-3"}, 9},
        // Beyond a double as beyond 64 bits: the sum saturates, it does not drop the cell.
        {"ueber double", {"3", "1" + QString(400, u'0')}, std::numeric_limits<std::int64_t>::max()},
        {"negativ ueber double", {"3", "-1" + QString(400, u'0')}, std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(spaltenSumme(f.zellen), f.summe) << f.name;
}

TEST(SpaltenSumme, DezimalpunktAuchUnterDeutscherLocale)
{
    // Qt takes the C locale from the environment; a German desktop has "," as its decimal
    // separator there, and "2.5" must still read as 2.5.
    const std::string vorher = std::setlocale(LC_NUMERIC, nullptr);
    const char* deutsch = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE@euro"})
        if (std::setlocale(LC_NUMERIC, name)) {
            deutsch = name;
            break;
        }
    // A failed setlocale leaves the locale as it was, so skipping here has nothing to restore.
    if (!deutsch)
        GTEST_SKIP() << "no German locale installed";
    EXPECT_EQ(spaltenSumme({"2.5", "2.5"}), 4);
    // 0.6 rounds to 1, then 1 - 10.5 = -9.5 goes to the even -10.
    EXPECT_EQ(spaltenSumme({" 0.6", "-10.5"}), -10);
    EXPECT_EQ(preisFelder(u"Preise,0.05,,,,,,")[0], 0.05F);
    // EXPECT failures do not leave the test, so this line is still reached and later tests keep
    // their locale.
    std::setlocale(LC_NUMERIC, vorher.c_str());
}

TEST(JahresKosten, FloatPreiseUndDoubleFaktoren)
{
    const struct {
        const char* name;
        std::array<std::int64_t, 3> summen;
        // Three unit prices, then three fixed amounts, in the order of the sums. Fixed amounts are
        // added without a factor: water costs 100 x 2 x 1.07 + 50 = 264, electricity 3000 x 0.2 x
        // 1.19 + 80 = 794.
        std::array<float, 6> preise;
        std::array<std::int64_t, 3> kosten;
    } faelle[] = {
        {"Gas 746, Wasser 264, Strom 794", {1000, 100, 3000}, {0.05F, 2, 0.2F, 100, 50, 80}, {746, 264, 794}},
        {"leere Preise kosten 0", {1000, 100, 3000}, {}, {0, 0, 0}},
        // 500 x 0.3 x 1.19 is 178.5 in double, 178.500007 with the float price: 179, not 178.
        {"Preis als 32-Bit-Zahl", {0, 0, 500}, {0, 0, 0.3F, 0, 0, 0}, {0, 0, 179}},
        // 16777217 has no float; it becomes 16777216: 17951621.12, not 17951622.19.
        {"Summe als 32-Bit-Zahl", {0, 16777217, 0}, {0, 1, 0, 0, 0, 0}, {0, 17951621, 0}},
        {"halbe zur geraden", {0, 0, 0}, {0, 0, 0, 0.5F, 1.5F, 2.5F}, {0, 2, 2}},
        {"ueber 16 Bit: der wahre Wert", {100000, 0, 0}, {1, 0, 0, 0, 0, 0}, {1292935, 0, 0}},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(jahresKosten(f.summen, f.preise), f.kosten) << f.name;
}

TEST(WerteJahrAus, JahrSummenUndKostenEinerDatei)
{
    // Position matters: the header is entry 0, the months are entries 1 to 12 and the prices entry
    // 13. Water gives 12 x 6 = 72, then 72 x 2 x 1.07 + 50 = 204.08, hence 204.
    QStringList liste{QStringLiteral("Kopf")};
    for (int m = 1; m <= 12; ++m)
        liste.append(QStringLiteral("%1,45,6,270,S,,,,,,,,,,").arg(m, 2, 10, QLatin1Char('0')));
    liste.append(QStringLiteral("Preise,0.05,2,0.2,100,50,80,"));
    const JahresAuswertung a = werteJahrAus(QStringLiteral("Ja2008.csv"), liste);
    EXPECT_EQ(a.jahr, "2008");
    EXPECT_EQ(a.monate[2][0], "45");
    EXPECT_EQ(a.summen, (std::array<std::int64_t, 3>{540, 72, 3240}));
    EXPECT_EQ(a.kosten, (std::array<std::int64_t, 3>{449, 204, 851}));

    // With no lines at all the year still comes from the file name, and even the last field of
    // December can be read.
    const JahresAuswertung leer = werteJahrAus(QStringLiteral("Ja2009.csv"), {});
    EXPECT_EQ(leer.jahr, "2009");
    EXPECT_EQ(leer.summen, (std::array<std::int64_t, 3>{}));
    EXPECT_EQ(leer.kosten, (std::array<std::int64_t, 3>{}));
    EXPECT_TRUE(leer.monate[11][12].isEmpty());
}
