#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "common/ansi.h"
#include "common/dateien.h"
#include "tests/testkit.h"
#include "year/jahresarchiv.h"

using namespace warmex;
using namespace warmex::test;

namespace {

QString testdaten(const char* name)
{
    return QDir(qEnvironmentVariable("WARMEX_TESTDATA"))
        .filePath(QStringLiteral("jahresarchiv/") + QLatin1String(name));
}

/// File permissions hold for root too while this lives: the thread's file-access override
/// capabilities are lowered and raised again at the end.
class OhneDateiRechte {
public:
    OhneDateiRechte()
    {
        if (syscall(SYS_capget, &m_kopf, m_alt) != 0)
            return;
        __user_cap_data_struct neu[2] = {m_alt[0], m_alt[1]};
        neu[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_ok = syscall(SYS_capset, &m_kopf, neu) == 0;
    }
    ~OhneDateiRechte()
    {
        if (m_ok)
            syscall(SYS_capset, &m_kopf, m_alt);
    }
    OhneDateiRechte(const OhneDateiRechte&) = delete;
    OhneDateiRechte& operator=(const OhneDateiRechte&) = delete;

private:
    __user_cap_header_struct m_kopf{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_alt[2]{};
    bool m_ok = false;
};

}  // namespace

TEST(Jahresarchiv, MonatslaengeGregorianischMitDenJahrenDerAltenListe)
{
    struct Fall {
        const char* jahr;
        int monat;
        int tage;
    };
    const Fall faelle[] = {
        {"2008", 2, 29},
        {"2009", 2, 28},
        {"2032", 2, 29},
        {"2100", 2, 28},
        {"2000", 2, 29},
        {"1900", 2, 28},
        {"2011", 1, 31},
        {"2011", 4, 30},
        {"2011", 6, 30},
        {"2011", 7, 31},
        {"2011", 8, 31},
        {"2011", 12, 31},
        // Not a four-digit year ("Jahr.csv" matches "Ja*.*" too): no leap year, as before.
        {"hr.c", 2, 28},
        {"20", 2, 28},
        {"", 2, 28},
        {"2008", 0, 0},
        {"2008", 13, 0},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(monatslaenge(QString::fromLatin1(f.jahr), f.monat), f.tage) << f.jahr << "/" << f.monat;

    // The old fixed list of leap years (1984 to 2028): inside its range nothing changes.
    for (int jahr = 1984; jahr <= 2028; ++jahr) {
        const bool inAlterListe = jahr % 4 == 0;
        EXPECT_EQ(monatslaenge(QString::number(jahr), 2), inAlterListe ? 29 : 28) << jahr;
    }
}

TEST(Jahresarchiv, JahrAusDemDateinamen)
{
    EXPECT_EQ(vierstelligesJahrAus(u"Ja2008.csv"), "2008");
    EXPECT_EQ(zweistelligesJahrAus(u"Ja2008.csv"), "08");
    EXPECT_EQ(zweistelligesJahrAus(u"Ja2"), "");
    EXPECT_EQ(tagesdateiName(tagesdateiStamm(u"08", 2, 9)), "A080209.csv");
}

TEST(Jahresarchiv, WertfeldEinerTageszeile)
{
    struct Fall {
        const char* zeile;
        const char* wert;
    };
    const Fall faelle[] = {
        {"02.02.08;23:59:02;A011;-3;[C] Temperatur 8 Uhr Aussen", "-3"},
        {"02.02.08;23:59:02;A011; 3;x", " 3"},
        {"02.02.08;23:59:02;A011;;x", ""},  // ";" at position 24
        {"02.02.08;23:59:02;A011;17", ""},  // no ";" after the value
        {"02.02.08;23:59:02;A011", ""},  // shorter than 24 characters
        {"", ""},
        {"02.02.08;23:59;A011;12;x;y", "x"},  // short time: position 24 is fixed
        {"02.02.08;23:59:02;A011;12.5;a;b", "12.5"},  // up to the first ";" only
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(wertfeld(QString::fromLatin1(f.zeile)), QString::fromLatin1(f.wert)) << f.zeile;
}

TEST(Jahresarchiv, LadeMonatNimmtZeileKInSpalteKPlus1)
{
    QTemporaryDir ordner;
    ASSERT_TRUE(QFile::copy(testdaten("A080201.csv"), ordner.filePath(QStringLiteral("A080201.csv"))));
    // A short file: only three lines, the rest of its row stays empty.
    schreibeBytes(ordner.filePath(QStringLiteral("A080203.csv")),
                  "03.02.08;08:00:00;A001;1;a\r\n03.02.08;08:00:00;A002;2;b\r\nkaputt\r\n");
    // Day 31 of February is loaded all the same; the statistic later ignores it.
    schreibeBytes(ordner.filePath(QStringLiteral("A080231.csv")), "31.02.08;08:00:00;A001;99;x\r\n");

    const Monatstabelle t = ladeMonat(ordner.path(), u"08", 2);
    const QStringList tag1{"7", "12", "42", "134", "310", "19", "22", "21", "-4",
                           "3", "-3", "38", "55",  "47",  "24", "61", "52"};
    for (int c = 0; c < TagesSpalten; ++c)
        EXPECT_EQ(t[0][c], tag1[c]) << "column " << c + 1;
    for (int c = 0; c < TagesSpalten; ++c)
        EXPECT_TRUE(t[1][c].isEmpty()) << "a missing file leaves its row empty";
    EXPECT_EQ(t[2][0], "1");
    EXPECT_EQ(t[2][1], "2");
    EXPECT_EQ(t[2][2], "") << "a line without a value field";
    EXPECT_EQ(t[2][3], "");
    EXPECT_EQ(t[30][0], "99");

    // A year part that would leave the folder loads nothing.
    EXPECT_TRUE(ladeMonat(ordner.path(), u"..", 2)[0][0].isEmpty());
}

TEST(Jahresarchiv, LadeMonatWartetAufKeineFalle)
{
    // Pipes, a link to /dev/zero and a huge sparse file among the days: the month loads at once,
    // the other days as they are; of an oversized day only the lines within the cap count.
    QTemporaryDir ordner;
    ASSERT_TRUE(QFile::copy(testdaten("A080201.csv"), ordner.filePath(QStringLiteral("A080201.csv"))));
    int tag = 2;
    for (const Lesefalle& falle : Lesefallen())
        ASSERT_TRUE(falle.lege(tagesdateiPfad(ordner.path(), tagesdateiStamm(u"08", 2, tag++)))) << falle.name;
    QByteArray gross = "05.02.08;08:00:00;A001;77;a\r\n";
    while (gross.size() <= GroessteTagesdatei)
        gross += "05.02.08;08:00:00;A999;0;Fuellung\r\n";
    schreibeBytes(ordner.filePath(QStringLiteral("A080205.csv")), gross);

    Monatstabelle t;
    EXPECT_LT(ohneHaengen("ladeMonat", [&] { t = ladeMonat(ordner.path(), u"08", 2); }), SpeicherGrenze);
    EXPECT_EQ(t[0][0], "7");
    for (int d = 2; d <= 4; ++d)
        EXPECT_TRUE(t[d - 1][0].isEmpty()) << "day " << d;
    EXPECT_EQ(t[4][0], "77");
}

TEST(Jahresarchiv, StatistikKlassenGrenzenUndSommertage)
{
    // One day per class boundary: -10 belongs to "< -5", 15 to no class at all.
    const QStringList aus8{"-10.5", "-10", "-5.5", "-5", "-0.5", "0", "4.9", "5", "9.9", "10", "14.9", "15", "15.1"};
    const QStringList ausMax{"25", "24.9", " 30", "", "abc", "25.0"};
    const Monatsstatistik s = berechneStatistik(aus8, ausMax);
    EXPECT_EQ(s.klassen, (std::array<std::int64_t, 7>{1, 2, 2, 2, 2, 2, 1}));
    EXPECT_EQ(s.niedrigst, -10) << "-10.5 rounds to the even -10";
    EXPECT_EQ(s.hoechst, 15);
    EXPECT_EQ(s.sommertage, 3);
    EXPECT_EQ(s.sommertageText(), "Anzahl:  3");
    EXPECT_EQ(s.werte(), (QStringList{"-10", " 15", " 1", " 2", " 2", " 2", " 2", " 2", " 1"}));
}

TEST(Jahresarchiv, StatistikStartwerteRundungUndBreiteZahlen)
{
    struct Fall {
        QStringList aus8;
        QStringList werte;  // lowest, highest, then the seven classes
    };
    const Fall faelle[] = {
        // A month without files: every day counts as 0 °C.
        {{"", "", ""}, {" 0", " 0", " 0", " 0", " 0", " 3", " 0", " 0", " 0"}},
        {{"-3", "3"}, {"-3", " 3", " 0", " 0", " 1", " 1", " 0", " 0", " 0"}},
        {{"2.5", "3.5"}, {" 2", " 4", " 0", " 0", " 0", " 2", " 0", " 0", " 0"}},
        // The start values show when no day passes them.
        {{"150"}, {" 100", " 150", " 0", " 0", " 0", " 0", " 0", " 0", " 1"}},
        {{"-150"}, {"-150", "-100", " 1", " 0", " 0", " 0", " 0", " 0", " 0"}},
        // Beyond 16 bits: the range's end is shown, and the day keeps its class.
        {{"40000", "-70000.4"}, {"-32768", " 32767", " 1", " 0", " 0", " 0", " 0", " 0", " 1"}},
        {{"32767.6", "-32768.5"}, {"-32768", " 32767", " 1", " 0", " 0", " 0", " 0", " 0", " 1"}},
        {{"1234567890123456789012345678901234567890", QString(400, u'9'), "-" + QString(40, u'7')},
         {"-32768", " 32767", " 1", " 0", " 0", " 0", " 0", " 0", " 2"}},
        {{}, {" 100", "-100", " 0", " 0", " 0", " 0", " 0", " 0", " 0"}},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(berechneStatistik(f.aus8, {}).werte(), f.werte) << f.aus8.join(u'|').toStdString();
}

TEST(Jahresarchiv, VerbrauchMitKommaTeiltDieZeileNie)
{
    struct Fall {
        const char* eingabe;
        Verbrauchspruefung ergebnis;
        const char* gespeichert;
    };
    using V = Verbrauchspruefung;
    const Fall faelle[] = {
        {"45", V::Unveraendert, "45"},
        {"45.5", V::Unveraendert, "45.5"},
        {"", V::Unveraendert, ""},
        {"ca. 45 qm", V::Unveraendert, "ca. 45 qm"},
        {"45,5", V::Dezimalkomma, "45.5"},
        {",5", V::Dezimalkomma, ".5"},
        {"45,", V::Dezimalkomma, "45."},
        {"1,2,3", V::Abgelehnt, "1,2,3"},
        {"1.234,5", V::Abgelehnt, "1.234,5"},
        {"45\n", V::Abgelehnt, "45\n"},
        {"4\r5", V::Abgelehnt, "4\r5"},
    };
    for (const Fall& f : faelle) {
        QString gespeichert;
        EXPECT_EQ(pruefeVerbrauch(QString::fromLatin1(f.eingabe), gespeichert), f.ergebnis) << f.eingabe;
        EXPECT_EQ(gespeichert, QString::fromLatin1(f.gespeichert)) << f.eingabe;
    }
}

TEST(Jahresarchiv, MonatszeileErsetztNurIhreZeile)
{
    const QStringList statistik{"-3", " 3", " 0", " 0", " 1", " 1", " 0", " 0", " 0"};
    EXPECT_EQ(monatszeile(1, "45.5", "6", "270", statistik), "01,45.5,6,270,S,-3, 3, 0, 0, 1, 1, 0, 0, 0,");
    EXPECT_EQ(monatszeile(12, "", "", "", {}), "12,,,,S,,,,,,,,,,");

    QStringList alt;
    for (int i = 0; i < 16; ++i)
        alt.append(QStringLiteral("Z%1").arg(i));
    QStringList erwartet = alt.mid(0, 14);
    erwartet[12] = "neu";
    EXPECT_EQ(ersetzeMonatszeile(alt, 12, "neu"), erwartet) << "lines from 14 on are dropped";
    EXPECT_EQ(ersetzeMonatszeile({"kopf", "01"}, 1, "neu"),
              (QStringList{"kopf", "neu", "", "", "", "", "", "", "", "", "", "", "", ""}));

    QTemporaryDir ordner;
    const QString fehlt = ordner.filePath(QStringLiteral("Ja2008.csv"));
    EXPECT_FALSE(schreibeMonatszeile(fehlt, 1, "neu"));
    EXPECT_FALSE(QFile::exists(fehlt)) << "a vanished year file is not created again";
}

TEST(Jahresarchiv, JahresdateiMitLfZeilenendenBleibtWieSie)
{
    // Read as one line, the file would get the new month as line 1 and its own months would
    // vanish into the header.
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("Ja2026.csv"));
    const QByteArray inhalt = "kopf\n01,45,6,270,S,,,,,,,,,,\n02,,,,,,,,,,,,,,\n";
    schreibeBytes(pfad, inhalt);
    EXPECT_FALSE(schreibeMonatszeile(pfad, 2, "neu"));
    EXPECT_EQ(leseBytes(pfad), inhalt);
}

TEST(Jahresarchiv, UnlesbareJahresdateiBehaeltIhreMonate)
{
    // Without this the month line would be written among 13 empty lines.
    QTemporaryDir ordner;
    const QString gesperrt = ordner.filePath(QStringLiteral("Ja2009.csv"));
    const QByteArray inhalt = "kopf\r\n01,1,2,3,S,\r\n";
    schreibeBytes(gesperrt, inhalt);
    QFile::setPermissions(gesperrt, QFileDevice::WriteOwner);
    {
        const OhneDateiRechte rechte;
        if (QFile(gesperrt).open(QIODevice::ReadOnly))
            GTEST_SKIP() << "file permissions do not hold here";
        EXPECT_FALSE(schreibeMonatszeile(gesperrt, 2, "neu"));
    }
    QFile::setPermissions(gesperrt, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(leseBytes(gesperrt), inhalt);
}

TEST(Jahresarchiv, NeueJahresdateiWirdAngelegtUndNieUeberschrieben)
{
    QTemporaryDir wurzel;
    const QString ordner = wurzel.filePath(QStringLiteral("Jahr"));  // not there yet
    ASSERT_EQ(legeJahresdateiAn(ordner, 2027), NeuesJahrErgebnis::Angelegt);
    const QByteArray inhalt = leseBytes(QDir(ordner).filePath(QStringLiteral("Ja2027.csv")));
    QByteArray erwartet = "Jahr 2027,Gas [qm],Wasser [qm],Strom [kwh],Betrieb,Min \xB0"
                          "C,Max \xB0"
                          "C,< -10 \xB0"
                          "C,"
                          "< -5 \xB0"
                          "C,< 0 \xB0"
                          "C,< 5 \xB0"
                          "C,< 10 \xB0"
                          "C,< 15 \xB0"
                          "C,> 15 \xB0"
                          "C,\r\n";
    for (int m = 1; m <= 12; ++m)
        erwartet += QStringLiteral("%1,,,,,,,,,,,,,,\r\n").arg(m, 2, 10, QChar(u'0')).toLatin1();
    erwartet += "Preise,,,,,,,\r\n";
    EXPECT_EQ(inhalt, erwartet);

    // Every month line carries 13 comma-terminated fields after its number; the price line six.
    const QStringList zeilen = neueJahresdatei(2027);
    ASSERT_EQ(zeilen.size(), JahresdateiZeilen);
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(zeilen[m].split(u',').size(), 15) << m;
    EXPECT_EQ(zeilen[13].split(u',').size(), 8);

    // An existing year keeps its content, also when its name differs in case only.
    const QString vorhanden = QDir(ordner).filePath(QStringLiteral("Ja2027.csv"));
    schreibeBytes(vorhanden, "mein Jahr\r\n");
    EXPECT_EQ(legeJahresdateiAn(ordner, 2027), NeuesJahrErgebnis::Vorhanden);
    EXPECT_EQ(leseBytes(vorhanden), "mein Jahr\r\n");
    schreibeBytes(QDir(ordner).filePath(QStringLiteral("JA2030.CSV")), "alt\r\n");
    EXPECT_EQ(legeJahresdateiAn(ordner, 2030), NeuesJahrErgebnis::Vorhanden);
    EXPECT_FALSE(QFile::exists(QDir(ordner).filePath(QStringLiteral("Ja2030.csv"))));

    EXPECT_EQ(legeJahresdateiAn(ordner, 999), NeuesJahrErgebnis::UngueltigesJahr);
    EXPECT_EQ(legeJahresdateiAn(ordner, 10000), NeuesJahrErgebnis::UngueltigesJahr);

    // A folder that cannot be written leaves no half file behind.
    const QString gesperrt = wurzel.filePath(QStringLiteral("gesperrt"));
    QDir().mkpath(gesperrt);
    QFile::setPermissions(gesperrt, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        const OhneDateiRechte rechte;
        if (!QFile(QDir(gesperrt).filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly)) {
            EXPECT_EQ(legeJahresdateiAn(gesperrt, 2027), NeuesJahrErgebnis::Fehler);
            EXPECT_TRUE(QDir(gesperrt).isEmpty());
        }
    }
    QFile::setPermissions(gesperrt, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
