// The daily archive file: its name both ways, and one day read by every reader alike.
#include <QDir>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>
#include <optional>

#include "common/ansi.h"
#include "kern/tagesdatei.h"
#include "kern/zustand.h"
#include "tests/testkit.h"
#include "views/tagesarchiv.h"
#include "year/jahresarchiv.h"

using namespace warmex;
using namespace warmex::test;

namespace {

using Werte = std::array<std::optional<std::int64_t>, 18>;  // by record number, A001 to A017

// clang-format off
Werte nachSatz(const Archivtag& t)
{
    return {std::nullopt,
            t.wasserpumpeSchaltungen, t.brennerSchaltungen, t.wasserpumpeMinuten, t.brennerMinuten, t.heizpumpeMinuten,
            t.innen.min, t.innen.max, t.innen.achtUhr, t.aussen.min, t.aussen.max, t.aussen.achtUhr,
            t.wasser.min, t.wasser.max, t.wasser.achtUhr, t.vorlauf.min, t.vorlauf.max, t.vorlauf.achtUhr};
}

std::array<std::int64_t, 18> nachSatz(const Zustand& z)
{
    return {0,
            z.WasserpumpeSchaltungen, z.BrennerSchaltungen, z.WasserpumpeMinuten, z.BrennerMinuten, z.HeizpumpeMinuten,
            z.InnenMin, z.InnenMax, z.Innen8Uhr, z.AussenMin, z.AussenMax, z.Aussen8Uhr,
            z.WasserMin, z.WasserMax, z.Wasser8Uhr, z.VorlaufMin, z.VorlaufMax, z.Vorlauf8Uhr};
}
// clang-format on

}  // namespace

TEST(Tagesdatei, NameHinUndZurueck)
{
    // A leap century, a common year, a leap year and the last year two digits can spell.
    int tage = 0;
    QString vorige;
    for (const int jahr : {2000, 2023, 2024, 2099}) {
        for (QDate d(jahr, 1, 1); d.year() == jahr; d = d.addDays(1), ++tage) {
            const QString datum = d.toString(QStringLiteral("dd.MM.yy"));
            const QString stamm = tagesdateiStamm(datum);
            SCOPED_TRACE(datum.toStdString());
            // The archive scan builds it from the controller's date, the year archive from its
            // year file's name: both must name the same file.
            ASSERT_EQ(stamm, tagesdateiStamm(datum.right(2), d.month(), d.day()));
            const QString name = tagesdateiName(stamm);
            ASSERT_TRUE(istSichererArchivname(stamm));
            ASSERT_TRUE(QDir::match(tagesdateiMuster(), name));
            ASSERT_EQ(tagesdateiStammAus(name), stamm);
            ASSERT_EQ(tagesdateiDatum(name), datum);
            ASSERT_EQ(tagAusDatum(tagesdateiDatum(name)), d);
            // The newest day before another is found by sorting the names.
            ASSERT_LT(vorige, name);
            vorige = name;
        }
    }
    EXPECT_EQ(tage, 366 + 365 + 366 + 365);

    // Dates the controller may send that are no day.
    for (const char* datum : {"31.06.11", "29.02.01", "30.02.00", "00.01.11", "01.13.11", "1.1.11", "01.01.1a",
                              "01-01-11", "01.01.111", ""})
        EXPECT_FALSE(tagAusDatum(QString::fromLatin1(datum)).isValid()) << datum;
    EXPECT_EQ(tagAusDatum(u"29.02.00"), QDate(2000, 2, 29));
}

TEST(Tagesdatei, UnsichereNamenAusDemDatum)
{
    struct Fall {
        QString datum;
        bool sicher;
    };
    // The separators of the date are not copied; what stands in its digits is.
    const Fall faelle[] = {
        {QStringLiteral("31.06.11"), true},  // no day, but a harmless name
        {QStringLiteral("01/02/03"), true},
        {QStringLiteral("0/.02.11"), false},
        {QStringLiteral("01.02.\\x"), false},
        {QStringLiteral("../../.."), false},
        {QStringLiteral("01.02.1:"), false},
        {QStringLiteral("  .  .UX"), false},  // "AUX    ", the device
        {QStringLiteral("01.02.1") + QChar(0x01), false},
        {QStringLiteral("01.02.1") + QChar(0x85), false},
        {QStringLiteral("01.02.*?"), false},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(istSichererArchivname(tagesdateiStamm(f.datum)), f.sicher) << f.datum.toStdString();
    EXPECT_FALSE(istSichererArchivname(tagesdateiStamm(u"..", 2, 1)));
}

TEST(Tagesdatei, JederLeserSiehtDenselbenTag)
{
    struct Fall {
        const char* name;
        QByteArray text;
        Werte werte;
        QStringList felder;  // the year table's columns 1 to 17
        std::array<std::int64_t, 3> verbrauch;  // thousandths: gas, heating pump, hot-water pump
    };
    const auto datei = [](const char* pfad) {
        return leseBytes(QDir(qEnvironmentVariable("WARMEX_TESTDATA")).filePath(QLatin1String(pfad)));
    };
    const Fall faelle[] = {
        {"A080201.csv",
         datei("jahresarchiv/A080201.csv"),
         {std::nullopt, 7, 12, 42, 134, 310, 19, 22, 21, -4, 3, -3, 38, 55, 47, 24, 61, 52},
         {"7", "12", "42", "134", "310", "19", "22", "21", "-4", "3", "-3", "38", "55", "47", "24", "61", "52"},
         {4020, 51, 42}},
        {"A110631.csv",
         datei("A110631.csv"),
         {std::nullopt, 0, 2, 42, 34, 0, 44, 44, 44, 248, 0, 121, 21, 24, 121, std::nullopt, std::nullopt,
          std::nullopt},
         {"0", "2", "42", "34", "0", "44", "44", "44", "248", "0", "121", "21", "24", "121", "", "", ""},
         {1020, 0, 42}},
        // A line's own date and time are no part of its record: an identifier there is not read.
        // A value beyond its width is absent, a short line has no field.
        {"A110523.csv",
         "A004;99;0123456789A004;34;[min] Time Brenner\r\n"
         "23.05.11;23:10:05;A012;300;x\r\n"
         "kurz\r\n"
         "23.05.11;23:10:05;A005;-13;x\r\n",
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 34, -13},
         {"34", "300", "", "-13", "", "", "", "", "", "", "", "", "", "", "", "", ""},
         {1020, -2, 0}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        QTemporaryDir ordner;
        const QString name = QString::fromLatin1(f.name);
        const QString pfad = ordner.filePath(name);
        schreibeBytes(pfad, f.text);
        QByteArray bytes;
        ASSERT_EQ(leseTagesdatei(pfad, bytes), Dateiergebnis::Ok);
        const Archivtag tag = dekodiereTag(name, vonAnsi(bytes));
        EXPECT_EQ(tag.datum, tagesdateiDatum(name));
        EXPECT_EQ(nachSatz(tag), f.werte);
        EXPECT_EQ(QStringList(tag.felder.begin(), tag.felder.end()), f.felder);
        EXPECT_EQ(tag.gasverbrauch().value_or(0), f.verbrauch[0]);
        EXPECT_EQ(tag.heizpumpeVerbrauch().value_or(0), f.verbrauch[1]);
        EXPECT_EQ(tag.wasserpumpeVerbrauch().value_or(0), f.verbrauch[2]);

        // The daily viewer: its list entries load the counters, and its boxes show the amounts.
        Zustand z;
        z.WasserpumpeSchaltungen = z.BrennerSchaltungen = z.WasserpumpeMinuten = z.BrennerMinuten = 7;
        z.HeizpumpeMinuten = 7;
        z.InnenMin = z.InnenMax = z.Innen8Uhr = z.AussenMin = z.AussenMax = z.Aussen8Uhr = 7;
        z.WasserMin = z.WasserMax = z.Wasser8Uhr = z.VorlaufMin = z.VorlaufMax = z.Vorlauf8Uhr = 7;
        QStringList eintraege;
        ASSERT_TRUE(leseArchivDatei(pfad, eintraege));
        dekodiereArchiv(eintraege, z);
        const auto geladen = nachSatz(z);
        for (int nr = 1; nr <= 17; ++nr)
            EXPECT_EQ(geladen[nr], f.werte[nr].value_or(7)) << "A" << nr;
        if (f.werte[4] && f.werte[5] && f.werte[3]) {
            const std::array<QString, 22> anzeige = archivAnzeige(z);
            EXPECT_EQ(anzeige[3], verbrauchText(f.verbrauch[0]));
            EXPECT_EQ(anzeige[6], verbrauchText(f.verbrauch[1]));
            EXPECT_EQ(anzeige[9], verbrauchText(f.verbrauch[2]));
        }

        // The year archive's month, by the day the name spells.
        const QString yy = name.mid(1, 2);
        const int monat = name.mid(3, 2).toInt(), tagNr = name.mid(5, 2).toInt();
        const Monatstabelle monatstabelle = ladeMonat(ordner.path(), yy, monat);
        EXPECT_EQ(QStringList(monatstabelle[tagNr - 1].begin(), monatstabelle[tagNr - 1].end()), f.felder);
    }
}
