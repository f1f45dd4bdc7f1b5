// The daily archive viewer's reading and decoding of a day's file, without its window.
#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

#include "common/ansi.h"
#include "kern/zustand.h"
#include "tests/testkit.h"
#include "views/tagesarchiv.h"

using namespace warmex;
using namespace warmex::test;

namespace {

// Builds entries the way the viewer does: each text gets a CR LF, the last one too, and goes
// through archivEintraege under a fixed file name. The first 18 characters of each line are
// therefore replaced by "23.05.11;23:59:59;".
QStringList eintraegeAus(std::initializer_list<const char*> zeilen)
{
    QString text;
    for (const char* z : zeilen)
        text += QString::fromUtf8(z) + QStringLiteral("\r\n");
    return archivEintraege(u"A110523.csv", text);
}

/// A state whose decoded fields all hold 7, so that "unchanged" is visible.
Zustand siebener()
{
    // Every field that a decoding test compares with 7 has to be set here, since a default Zustand
    // shows 0 instead. The 7 also fits the 8-bit water fields, so the chained assignments pass it
    // on unchanged.
    Zustand z;
    z.WasserpumpeSchaltungen = z.BrennerSchaltungen = z.HeizpumpeSchaltungen = 7;
    z.WasserpumpeMinuten = z.BrennerMinuten = z.HeizpumpeMinuten = 7;
    z.InnenMin = z.InnenMax = z.Innen8Uhr = z.AussenMin = z.AussenMax = z.Aussen8Uhr = 7;
    z.WasserMin = z.WasserMax = z.Wasser8Uhr = z.VorlaufMin = z.VorlaufMax = z.Vorlauf8Uhr = 7;
    return z;
}

}  // namespace

TEST(Tagesarchiv, EintraegeAusDateiname)
{
    struct Fall {
        const char* name;
        const char* datei;
        // Raw bytes rather than a QString, because turning the file's bytes into text is part of
        // what is tested.
        QByteArray text;
        QStringList erwartet;
    };
    // The date comes from characters 2 to 7 of the file name, taken as year, month, day without
    // checking for digits: A110523 gives 23.05.11, Notizen gives en.iz.ot, and A1 has only the 1
    // left for the year. The time is fixed at 23:59:59. The line's own first 18 characters are
    // dropped whatever they hold, so a shorter line keeps only the new prefix. The Windows-1252
    // literal is split after \xB0 because the C behind it would otherwise be read as another hex
    // digit.
    const Fall faelle[] = {
        {"Tagesdatei",
         "A110523.csv",
         "23.05.11;23:10:05;A004;34;[min] Time Brenner\r\n",
         {"23.05.11;23:59:59;A004;34;[min] Time Brenner"}},
        {"letzte Zeile ohne Zeilenende",
         "A110523.csv",
         "23.05.11;23:10:05;A001;1;x\r\n23.05.11;23:10:05;A002;2;y",
         {"23.05.11;23:59:59;A001;1;x", "23.05.11;23:59:59;A002;2;y"}},
        {"leere Datei", "A110523.csv", "", {}},
        {"Leerzeile", "A110523.csv", "\r\n", {"23.05.11;23:59:59;"}},
        {"kurze Zeile", "A110523.csv", "23.05.11;23:10\r\n", {"23.05.11;23:59:59;"}},
        {"19 Zeichen", "A110523.csv", "23.05.11;23:10:05;A", {"23.05.11;23:59:59;A"}},
        {"fremder Name", "Notizen.txt", "012345678901234567rest\r\n", {"en.iz.ot;23:59:59;rest"}},
        {"kurzer Name", "A1", "012345678901234567rest\r\n", {"..1;23:59:59;rest"}},
        {"CR allein beendet die Zeile, LF nicht",
         "A110523.csv",
         "012345678901234567a\r012345678901234567b\nc\r\n",
         {"23.05.11;23:59:59;a", "23.05.11;23:59:59;b\nc"}},
        {"Windows-1252",
         "A110523.csv",
         "23.05.11;23:10:05;A014;121;[\xB0"
         "C] Wasser\r\n",
         {QStringLiteral("23.05.11;23:59:59;A014;121;[°C] Wasser")}},
    };
    for (const Fall& f : faelle) {
        // EXPECT failures do not end the loop, so the trace is what tells which case failed.
        SCOPED_TRACE(f.name);
        TestProgramm t;
        const QString pfad = QDir(t.archiv()).filePath(QString::fromLatin1(f.datei));
        schreibeBytes(pfad, f.text);
        // The old entry must be gone after the call, which shows that reading replaces the list
        // instead of appending to it.
        QStringList eintraege{QStringLiteral("alt")};
        EXPECT_TRUE(leseArchivDatei(pfad, eintraege));
        EXPECT_EQ(eintraege, f.erwartet);
    }
    QStringList eintraege{QStringLiteral("alt")};
    // A failed read empties the list as well, so a caller does not keep the entries of the day
    // shown before.
    EXPECT_FALSE(leseArchivDatei(QStringLiteral("/nicht/da/A110523.csv"), eintraege));
    EXPECT_TRUE(eintraege.isEmpty());
}

TEST(Tagesarchiv, GrosseUndBesondereDateien)
{
    TestProgramm t;
    const QDir archiv(t.archiv());
    // A file far beyond a day's size (a backup placed in the folder): only the whole lines of its
    // beginning are listed, and the last of them is still decoded.
    const QByteArray zeile = "23.05.11;23:10:05;A004;34;[min] Time Brenner\r\n";
    QByteArray gross;
    // Three times the limit, so the cut falls well inside the data and most of the file stays
    // unread.
    while (gross.size() < 3 * GroessteArchivDatei)
        gross += zeile;
    schreibeBytes(archiv.filePath(QStringLiteral("A110523.csv")), gross);
    QStringList eintraege;
    // An ASSERT, because last() further down must not be called on the empty list that a failed
    // read leaves.
    ASSERT_TRUE(leseArchivDatei(archiv.filePath(QStringLiteral("A110523.csv")), eintraege));
    // The integer division drops the line that the limit cuts through. A line has 46 bytes, so a
    // limit of 100 would give 2 entries and discard the remaining 8 bytes.
    EXPECT_EQ(eintraege.size(), GroessteArchivDatei / zeile.size());
    EXPECT_EQ(eintraege.last(), "23.05.11;23:59:59;A004;34;[min] Time Brenner");

    // A pipe instead of a file is not opened: that would wait for a writer forever.
    const QString pipe = archiv.filePath(QStringLiteral("A110524.csv"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The list still holds the entries of the large file at this point, so finding it empty
    // afterwards proves that the refusal clears it too.
    EXPECT_FALSE(leseArchivDatei(pipe, eintraege));
    EXPECT_TRUE(eintraege.isEmpty());
}

TEST(Tagesarchiv, Dekodieren)
{
    struct Fall {
        const char* name;
        // The list only refers to an array that lives as long as faelle. A Fall copied out of this
        // function would be left with a dangling list.
        std::initializer_list<const char*> zeilen;
        std::function<void(const Zustand&)> pruefe;
    };
    // A value lies between the semicolon after its record number and a closing one; without the
    // closing one the target keeps its 7. An empty field reads 0 only if yet another semicolon
    // follows, as in "A004;;[min];". Entries are applied in order, so a later A004 overwrites an
    // earlier one, while inside one entry the first A004 counts.
    const Fall faelle[] = {
        {"Zaehler A001 bis A005",
         {"23.05.11;23:10:05;A001;11;x", "23.05.11;23:10:05;A002;12;x", "23.05.11;23:10:05;A003;13;x",
          "23.05.11;23:10:05;A004;14;x", "23.05.11;23:10:05;A005;15;x"},
         [](const Zustand& z) {
             EXPECT_EQ(z.WasserpumpeSchaltungen, 11);
             EXPECT_EQ(z.BrennerSchaltungen, 12);
             EXPECT_EQ(z.WasserpumpeMinuten, 13);
             EXPECT_EQ(z.BrennerMinuten, 14);
             EXPECT_EQ(z.HeizpumpeMinuten, 15);
             EXPECT_EQ(z.HeizpumpeSchaltungen, 7) << "no record carries it";
         }},
        {"Temperaturen A006 bis A017",
         {"x;x;A006;-21;x", "x;x;A007;215;x", "x;x;A008;44;x", "x;x;A009;-5;x", "x;x;A010;12;x", "x;x;A011;3;x",
          "x;x;A012;40;x", "x;x;A013;255;x", "x;x;A014;0;x", "x;x;A015;30;x", "x;x;A016;61;x", "x;x;A017;45;x"},
         [](const Zustand& z) {
             // The records run in threes as Min, Max, 8Uhr, for Innen, Aussen, Wasser and Vorlauf
             // in turn. All twelve values differ, so two swapped targets would show up.
             EXPECT_EQ(z.InnenMin, -21);
             EXPECT_EQ(z.InnenMax, 215);
             EXPECT_EQ(z.Innen8Uhr, 44);
             EXPECT_EQ(z.AussenMin, -5);
             EXPECT_EQ(z.AussenMax, 12);
             EXPECT_EQ(z.Aussen8Uhr, 3);
             EXPECT_EQ(z.WasserMin, 40);
             EXPECT_EQ(z.WasserMax, 255);
             EXPECT_EQ(z.Wasser8Uhr, 0);
             EXPECT_EQ(z.VorlaufMin, 30);
             EXPECT_EQ(z.VorlaufMax, 61);
             EXPECT_EQ(z.Vorlauf8Uhr, 45);
         }},
        {"Halbe zur geraden Zahl",
         {"x;x;A006;12.5;x", "x;x;A007;13.5;x", "x;x;A012;254.5;x", "x;x;A004;-2.5;x"},
         [](const Zustand& z) {
             // Rounding halves away from zero would give 13, 255 and -3 for 12.5, 254.5 and -2.5.
             // The 13.5 that becomes 14 rules out plain truncation.
             EXPECT_EQ(z.InnenMin, 12);
             EXPECT_EQ(z.InnenMax, 14);
             EXPECT_EQ(z.WasserMin, 254);
             EXPECT_EQ(z.BrennerMinuten, -2);
         }},
        {"leeres Feld mit weiterem ;", {"x;x;A004;;[min];"}, [](const Zustand& z) { EXPECT_EQ(z.BrennerMinuten, 0); }},
        {"leeres Feld ohne weiteres ;", {"x;x;A004;;[min]"}, [](const Zustand& z) { EXPECT_EQ(z.BrennerMinuten, 7); }},
        {"Wert ohne schliessendes ;", {"x;x;A004;34"}, [](const Zustand& z) { EXPECT_EQ(z.BrennerMinuten, 7); }},
        {"Blanks im Feld, Text dahinter",
         {"x;x;A004; 3 4kg;x", "x;x;A005;abc;x"},
         [](const Zustand& z) {
             // Blanks inside the number are skipped and reading stops at the first letter, so " 3
             // 4kg" gives 34.
             EXPECT_EQ(z.BrennerMinuten, 34);
             EXPECT_EQ(z.HeizpumpeMinuten, 0) << "text without a number reads 0";
         }},
        {"der letzte Eintrag gewinnt",
         {"x;x;A004;1;x", "x;x;A004;2;x", "x;x;A003;5;x"},
         [](const Zustand& z) { EXPECT_EQ(z.BrennerMinuten, 2); }},
        {"im Eintrag gilt das erste Vorkommen",
         {"x;x;A004;1;A004;9;"},
         [](const Zustand& z) { EXPECT_EQ(z.BrennerMinuten, 1); }},
        {"Gross- und Kleinschreibung", {"x;x;a004;1;x"}, [](const Zustand& z) { EXPECT_EQ(z.BrennerMinuten, 7); }},
        {"A000 und A018 werden nur gelistet",
         {"x;x;A000;31.06.11;x", "x;x;A018;99;x"},
         [](const Zustand& z) { EXPECT_EQ(z.BrennerMinuten + z.WasserpumpeSchaltungen + z.InnenMin, 21); }},
        {"ohne A015 bis A017",
         {"x;x;A014;50;x"},
         [](const Zustand& z) {
             EXPECT_EQ(z.Wasser8Uhr, 50);
             // Three untouched fields of 7 add up to 21.
             EXPECT_EQ(z.VorlaufMin + z.VorlaufMax + z.Vorlauf8Uhr, 21);
         }},
        // A value beyond its target leaves the target as it was instead of storing a wrapped number.
        {"zu gross fuer 8 Bit",
         {"x;x;A012;256;x", "x;x;A013;-1;x", "x;x;A014;255.5;x"},
         [](const Zustand& z) {
             // The range is checked after rounding: 255.5 goes to the even 256 and no longer fits,
             // whereas 254.5 above became 254 and did. Wrapped to 8 bits, 256 would be stored as 0
             // and -1 as 255.
             EXPECT_EQ(z.WasserMin, 7);
             EXPECT_EQ(z.WasserMax, 7);
             EXPECT_EQ(z.Wasser8Uhr, 7);
         }},
        {"Grenzen von 16 Bit",
         {"x;x;A006;32768;x", "x;x;A007;-32768;x", "x;x;A008;32767;x"},
         [](const Zustand& z) {
             // 32768 is one too many and would wrap to -32768; both limits themselves are
             // accepted.
             EXPECT_EQ(z.InnenMin, 7);
             EXPECT_EQ(z.InnenMax, -32768);
             EXPECT_EQ(z.Innen8Uhr, 32767);
         }},
        {"Grenzen von 32 Bit",
         {"x;x;A001;2147483648;x", "x;x;A002;2147483647;x", "x;x;A003;-2147483648;x"},
         [](const Zustand& z) {
             // 2147483648 is one above the largest 32-bit value, while the two limits below are
             // stored as they are.
             EXPECT_EQ(z.WasserpumpeSchaltungen, 7);
             EXPECT_EQ(z.BrennerSchaltungen, std::numeric_limits<std::int32_t>::max());
             EXPECT_EQ(z.WasserpumpeMinuten, std::numeric_limits<std::int32_t>::min());
         }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // A new state for each case, so no value decoded earlier can pass for an unchanged 7.
        Zustand z = siebener();
        QStringList eintraege;
        // These entries go to the decoder directly, without archivEintraege, which shows that it
        // needs no valid date or time in front of the record number.
        for (const char* zeile : f.zeilen)
            eintraege.append(QString::fromUtf8(zeile));
        dekodiereArchiv(eintraege, z);
        f.pruefe(z);
    }
    // A number beyond the range of a double leaves its target as it was, like any value that does
    // not fit; one too close to 0 for a double reads 0.
    {
        // A 1 with 400 zeros, far above the largest double of about 1.8e308. Placed behind "0."
        // the same digits are merely 0.1, so a long number is not by itself out of range.
        const QString riesig = QStringLiteral("1") + QString(400, u'0');
        Zustand z = siebener();
        dekodiereArchiv({"x;x;A004;" + riesig + ";x", "x;x;A003;-" + riesig + ";x", "x;x;A006;" + riesig + ".5;x",
                         "x;x;A005;0." + riesig + ";x", "x;x;A002;0." + QString(400, u'0') + "1;x"},
                        z);
        EXPECT_EQ(z.BrennerMinuten, 7);
        EXPECT_EQ(z.WasserpumpeMinuten, 7);
        EXPECT_EQ(z.InnenMin, 7);
        EXPECT_EQ(z.HeizpumpeMinuten, 0) << "0.1000... is below 1";
        EXPECT_EQ(z.BrennerSchaltungen, 0);
    }
    // Decoding goes through the entries as listed, with the archive date in front.
    Zustand z = siebener();
    dekodiereArchiv(eintraegeAus({"23.05.11;23:10:05;A004;34;[min] Time Brenner"}), z);
    EXPECT_EQ(z.BrennerMinuten, 34);
}

TEST(Tagesarchiv, Anzeige)
{
    // The burner's amount is 30 times its minutes, so max32 gives 64424509410, which needs more
    // than 32 bits. The calculation has to be done in a wider type.
    constexpr auto max32 = std::numeric_limits<std::int32_t>::max();
    struct Fall {
        const char* name;
        std::function<void(Zustand&)> setze;
        // Boxes 1 to 9 form groups of three for Brenner, Heizpumpe and Wasserpumpe: minutes,
        // switchings, amount. The temperature boxes start with Max, then Min, then 8Uhr, unlike
        // the records, which start with Min.
        int box;
        // Counters are padded to four digits and amounts to three before the point, with the sign
        // in front of the zeros: -5 gives -0005 and -1500 gives -001.500.
        const char* erwartet;
    };
    // Amounts are thousandths: minutes times 30 for Brenner, divided by 6 for Heizpumpe with the
    // rest dropped (100 gives 16, 5 gives 0), and unchanged for Wasserpumpe. Room values are cut
    // as text, not divided: the first two characters, a comma, then the third. So 215 gives
    // "21,5", -12 gives "-1,2", 5 gives "5," and 1234 loses its last digit.
    const Fall faelle[] = {
        {"Laufzeit 0034", [](Zustand& z) { z.BrennerMinuten = 34; }, 1, "0034"},
        {"fuenf Stellen bleiben", [](Zustand& z) { z.BrennerSchaltungen = 12345; }, 2, "12345"},
        {"negativ vor den Nullen", [](Zustand& z) { z.HeizpumpeMinuten = -5; }, 4, "-0005"},
        {"Heizpumpe Schaltungen", [](Zustand& z) { z.HeizpumpeSchaltungen = 3; }, 5, "0003"},
        {"Wasserpumpe",
         [](Zustand& z) {
             // The neighbouring counters get different values, so a box that reads the wrong one
             // fails.
             z.WasserpumpeMinuten = 7;
             z.WasserpumpeSchaltungen = 8;
         },
         8, "0008"},
        {"Brenner 34 Minuten", [](Zustand& z) { z.BrennerMinuten = 34; }, 3, "001.020"},
        {"Heizpumpe 100", [](Zustand& z) { z.HeizpumpeMinuten = 100; }, 6, "000.016"},
        {"Heizpumpe 5", [](Zustand& z) { z.HeizpumpeMinuten = 5; }, 6, "000.000"},
        {"Wasserpumpe 42", [](Zustand& z) { z.WasserpumpeMinuten = 42; }, 9, "000.042"},
        {"Wasserpumpe 1500", [](Zustand& z) { z.WasserpumpeMinuten = 1500; }, 9, "001.500"},
        // Beyond 16 bits for the whole part and 32 bits for t the true amount is shown.
        {"ganzer Teil ueber 32767", [](Zustand& z) { z.WasserpumpeMinuten = 32768000; }, 9, "32768.000"},
        {"t ueber 32 Bit", [](Zustand& z) { z.BrennerMinuten = max32; }, 3, "64424509.410"},
        {"Heizpumpe am oberen Ende", [](Zustand& z) { z.HeizpumpeMinuten = max32; }, 6, "357913.941"},
        {"negativer Verbrauch", [](Zustand& z) { z.WasserpumpeMinuten = -1500; }, 9, "-001.500"},
        {"kleinster Zaehler", [](Zustand& z) { z.BrennerMinuten = std::numeric_limits<std::int32_t>::min(); }, 3,
         "-64424509.440"},
        {"Raum 44", [](Zustand& z) { z.InnenMax = 44; }, 10, "44,"},
        {"Raum 5", [](Zustand& z) { z.InnenMin = 5; }, 11, "5,"},
        {"Raum -12", [](Zustand& z) { z.Innen8Uhr = -12; }, 12, "-1,2"},
        {"Raum 1234", [](Zustand& z) { z.InnenMax = 1234; }, 10, "12,3"},
        {"Raum 215", [](Zustand& z) { z.InnenMax = 215; }, 10, "21,5"},
        {"Raum 0", [](Zustand&) {}, 11, "0,"},
        {"Aussen -5", [](Zustand& z) { z.AussenMax = -5; }, 13, "-5"},
        {"Aussen min", [](Zustand& z) { z.AussenMin = 12; }, 14, "12"},
        {"Aussen 8 Uhr", [](Zustand& z) { z.Aussen8Uhr = 3; }, 15, "3"},
        {"Vorlauf",
         [](Zustand& z) {
             z.VorlaufMax = 61;
             z.VorlaufMin = 30;
             z.Vorlauf8Uhr = 45;
         },
         17, "30"},
        {"Vorlauf 8 Uhr", [](Zustand& z) { z.Vorlauf8Uhr = 45; }, 18, "45"},
        {"Wasser 255", [](Zustand& z) { z.WasserMax = 255; }, 19, "255"},
        {"Wasser",
         [](Zustand& z) {
             z.WasserMin = 40;
             z.Wasser8Uhr = 9;
         },
         21, "9"},
        {"Vorher 0", [](Zustand&) {}, 16, "0"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // The state must start with zeros, because two cases set nothing and expect "0," and "0".
        Zustand z;
        f.setze(z);
        EXPECT_EQ(archivAnzeige(z)[f.box], QString::fromUtf8(f.erwartet));
    }
}
