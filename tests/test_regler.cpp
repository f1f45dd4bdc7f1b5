// The controller emulator: record lines, the plant, and the program on its pseudo terminal.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "common/ansi.h"
#include "common/satz.h"
#include "kern/archivscan.h"
#include "kern/tagesdateischreiber.h"
#include "regler/anlage.h"
#include "regler/antworten.h"
#include "tests/prozesse.h"
#include "tests/pseudoterminal.h"
#include "tests/testkit.h"
#include "year/jahresarchiv.h"

using namespace warmex;
using namespace warmex::regler;
using namespace Qt::StringLiterals;
using warmex::test::ReglerProzess;

namespace {

const QDateTime Winter(QDate(2026, 1, 10), QTime(8, 0));

bool oeffne(QSerialPort& port, const QString& pfad)
{
    port.setPortName(pfad);
    port.setBaudRate(19200);
    return port.open(QIODevice::ReadWrite);
}

/// Reads from the port until `zeilen` CR LF pairs have arrived (or 5 seconds passed); counts reads.
QByteArray leseZeilen(QSerialPort& port, int zeilen, int* lesungen = nullptr)
{
    QByteArray da;
    QElapsedTimer t;
    t.start();
    while (da.count("\r\n") < zeilen && t.elapsed() < 5000) {
        if (port.bytesAvailable() == 0 && !port.waitForReadyRead(100))
            continue;
        da += port.readAll();
        if (lesungen)
            ++*lesungen;
    }
    return da;
}

QStringList kennungen(const QStringList& zeilen)
{
    QStringList k;
    for (const QString& z : zeilen) {
        const auto s = leseSatz(z);
        k += s ? s->kennung : QStringLiteral("?") + z;
    }
    return k;
}

QStringList reihe(QChar familie, int von, int bis)
{
    QStringList k;
    for (int i = von; i <= bis; ++i)
        k += satzKennung(familie, i);
    return k;
}

/// Splits received text into record lines (CR LF removed).
QStringList zeilenAus(const QByteArray& bytes)
{
    QStringList z = vonAnsi(bytes).split(QStringLiteral("\r\n"));
    if (!z.isEmpty() && z.constLast().isEmpty())
        z.removeLast();
    return z;
}

}  // namespace

TEST(Satz, SchreibenUndLesen)
{
    const QString z
        = formatiereSatz(QDateTime(QDate(2011, 7, 1), QTime(8, 4, 41)), u"V003", u"25", u"[°C] AI02 Temperatur Wasser");
    EXPECT_EQ(z, u"01.07.11;08:04:41;V003;25;[°C] AI02 Temperatur Wasser\r\n");
    EXPECT_EQ(zuAnsi(z).at(27), '\xB0');
    EXPECT_EQ(satzKennung(u'A', 0), u"A000");

    const auto s = leseSatz(z);
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, (Satz{u"01.07.11"_s, u"08:04:41"_s, u"V003"_s, u"25"_s, u"[°C] AI02 Temperatur Wasser"_s}));

    struct Fall {
        const char16_t* zeile;
        bool gut;
        const char16_t* wert;
        const char16_t* beschreibung;
    };
    const Fall faelle[] = {
        {u"01.07.11;08:12:43;P001;7:0:00;Tagesbetrieb Ein", true, u"7:0:00", u"Tagesbetrieb Ein"},
        {u"01.07.11;08:04:41;V012;;Step Wasser", true, u"", u"Step Wasser"},
        {u"01.07.11;08:04:41;V002;-264;", true, u"-264", u""},
        {u"01.07.11;08:04:41;V002;1;a;b", true, u"1", u"a;b"},
        {u"01.07.11;08:04:41;V002;44", false, nullptr, nullptr},  // value not closed
        {u"1.07.11;08:04:41;V002;44;x", false, nullptr, nullptr},  // short date
        {u"01.07.11;08:04:41;v002;44;x", false, nullptr, nullptr},  // no family letter
        {u"01.07.11;08:04:41;V02;44;x;", false, nullptr, nullptr},  // two-digit number
        {u"01.07.11;08:04:41;V002;44;x\r\n01.07.11", false, nullptr, nullptr},  // two lines
        {u"", false, nullptr, nullptr},
    };
    for (const Fall& f : faelle) {
        const auto r = leseSatz(QStringView(f.zeile));
        ASSERT_EQ(r.has_value(), f.gut) << QString::fromUtf16(f.zeile).toStdString();
        if (r) {
            EXPECT_EQ(r->wert, QStringView(f.wert));
            EXPECT_EQ(r->beschreibung, QStringView(f.beschreibung));
        }
    }
}

TEST(Anlage, TagUndNachtFolgenDenSchaltzeiten)
{
    // Hot water 7:00 to 19:00, heating 7:00 to 21:00.
    struct Fall {
        QTime zeit;
        bool wasserTag;
        bool heizTag;
    };
    const Fall faelle[]
        = {{QTime(6, 59, 59), false, false}, {QTime(7, 0), true, true},        {QTime(18, 59, 59), true, true},
           {QTime(19, 0), false, true},      {QTime(20, 59, 59), false, true}, {QTime(21, 0), false, false}};
    Anlage a(QDateTime(Winter.date(), QTime(6, 0)), 1);
    for (const Fall& f : faelle) {
        a.laufeBis(QDateTime(Winter.date(), f.zeit));
        EXPECT_EQ(a.wasserTag(), f.wasserTag) << f.zeit.toString().toStdString();
        EXPECT_EQ(a.heizTag(), f.heizTag) << f.zeit.toString().toStdString();
    }
}

TEST(Anlage, SommerOderWinter)
{
    EXPECT_FALSE(Anlage(Winter, 1).sommer());
    EXPECT_TRUE(Anlage(QDateTime(QDate(2026, 7, 10), QTime(8, 0)), 1).sommer());
    EXPECT_TRUE(Anlage(Winter, 1, Jahreszeit::Sommer).sommer());
    EXPECT_FALSE(Anlage(QDateTime(QDate(2026, 7, 10), QTime(8, 0)), 1, Jahreszeit::Winter).sommer());
}

// One winter day watched second by second: the steps move only the way the controller moves
// them, the timed ones last their parameter's time, and the day's summary counts exactly the
// switch-ons and minutes that were seen.
TEST(Anlage, SchritteUndTageszaehlerUeberEinenTag)
{
    // UTC only to keep the loop cheap: the plant reads the wall-clock fields alone.
    const QDateTime mitternacht(Winter.date(), QTime(0, 0), Qt::UTC);
    Anlage a(mitternacht, 42, Jahreszeit::Winter);
    const Parameter& p = a.parameter();
    const std::set<std::pair<int, int>> wasserErlaubt
        = {{0, 5}, {5, 1}, {1, 2}, {2, 3}, {3, 4}, {3, 5}, {4, 1}, {3, 0}, {1, 3}, {4, 0}, {5, 0}};
    const std::set<std::pair<int, int>> heizErlaubt = {{0, 1}, {0, 3}, {1, 2}, {2, 1}, {2, 3}, {3, 1}};
    std::map<std::pair<int, int>, int> gesehen;
    int brennerEin = 0, wasserpumpeEin = 0, brennerSek = 0, heizpumpeSek = 0, wasserpumpeSek = 0;
    bool brenner = a.brenner(), wasserpumpe = a.wasserpumpe();
    int ws = a.schrittWasser(), hs = a.schrittHeizen();
    int wsSeit = 0, hsSeit = 0;
    int achtUhrInnen = 0;
    for (int sek = 1; sek < 86400; ++sek) {
        a.laufeBis(mitternacht.addSecs(sek));
        const bool nacht = !a.wasserTag();
        if (a.schrittWasser() != ws) {
            ASSERT_TRUE(wasserErlaubt.count({ws, a.schrittWasser()}))
                << ws << "->" << a.schrittWasser() << " at " << sek;
            const int dauer = sek - wsSeit;
            if (!nacht && (ws == 1 || ws == 3) && wsSeit > 0) {
                EXPECT_EQ(dauer, p.vorNachlauf) << "step " << ws;
            }
            if (ws == 2) {
                EXPECT_LE(dauer, p.brennerEin * 60);
            }
            if (ws == 4 && !nacht) {
                EXPECT_EQ(dauer, p.brennerPause * 60);
            }
            ++gesehen[{ws, a.schrittWasser()}];
            ws = a.schrittWasser();
            wsSeit = sek;
        }
        if (a.schrittHeizen() != hs) {
            ASSERT_TRUE(heizErlaubt.count({hs, a.schrittHeizen()})) << hs << "->" << a.schrittHeizen();
            if (hsSeit > 0 && hs == 1) {
                EXPECT_EQ(sek - hsSeit, p.brennerEin * 60);
            }
            if (hsSeit > 0 && hs == 2) {
                EXPECT_EQ(sek - hsSeit, p.brennerPause * 60);
            }
            ++gesehen[{10 + hs, 10 + a.schrittHeizen()}];
            hs = a.schrittHeizen();
            hsSeit = sek;
        }
        brennerEin += a.brenner() && !brenner;
        wasserpumpeEin += a.wasserpumpe() && !wasserpumpe;
        brenner = a.brenner();
        wasserpumpe = a.wasserpumpe();
        brennerSek += a.brenner();
        heizpumpeSek += a.heizpumpe();
        wasserpumpeSek += a.wasserpumpe();
        if (sek == 8 * 3600)
            achtUhrInnen = a.innenZehntel();
        ASSERT_EQ(a.wasserpumpe(), ws >= 1 && ws <= 3);
    }
    // A full hot-water cycle and a full heating cycle happened.
    EXPECT_GT((gesehen[{1, 2}]), 0);
    EXPECT_GT((gesehen[{2, 3}]), 0);
    EXPECT_GT((gesehen[{11, 12}]), 0);
    EXPECT_GT((gesehen[{12, 11}]) + (gesehen[{12, 13}]), 0);

    a.laufeBis(QDateTime(Winter.date().addDays(1), QTime(0, 0, 5)));
    const Tagesbilanz& b = a.gestern();
    EXPECT_EQ(b.datum, Winter.date());
    EXPECT_EQ(b.brennerSchaltungen, brennerEin);
    EXPECT_EQ(b.wasserpumpeSchaltungen, wasserpumpeEin);
    EXPECT_NEAR(b.brennerSekunden, brennerSek, 1);
    EXPECT_NEAR(b.heizpumpeSekunden, heizpumpeSek, 1);
    EXPECT_NEAR(b.wasserpumpeSekunden, wasserpumpeSek, 1);
    EXPECT_EQ(b.innen.achtUhr, achtUhrInnen);
    // The archive answer reports that day: switch-ons and whole minutes of each output.
    std::map<QString, int> archiv;
    for (const QString& z : antwortAuf(u'A', a))
        if (const auto satz = leseSatz(z))
            archiv[satz->kennung] = satz->wert.toInt();
    const std::pair<const char*, int> tageswerte[] = {
        {"A001", wasserpumpeEin},  {"A002", brennerEin},        {"A003", wasserpumpeSek / 60},
        {"A004", brennerSek / 60}, {"A005", heizpumpeSek / 60},
    };
    for (const auto& [kennung, erwartet] : tageswerte) {
        EXPECT_GT(erwartet, 0) << kennung << ": the day has it";
        EXPECT_NEAR(archiv[QString::fromLatin1(kennung)], erwartet, 1) << kennung;
    }
    for (const Tageswerte* w : {&b.innen, &b.aussen, &b.wasser, &b.vorlauf}) {
        EXPECT_LE(w->min, w->achtUhr);
        EXPECT_LE(w->achtUhr, w->max);
    }
    EXPECT_GT(b.innen.max, 150);  // tenths: the room stays warm
    EXPECT_LT(b.aussen.min, 5);  // a January night, in whole degrees
}

// A simulated year seen through the answers: room values in tenths, outside, hot water and flow in
// whole degrees, within what a house and its boiler can show, in V and in A alike.
TEST(Antwort, WerteUeberEinJahrPlausibel)
{
    struct Spanne {
        int min;
        int max;
    };
    const Spanne innen{50, 350};  // tenths: 5.0 to 35.0 °C
    const Spanne aussen{-40, 45};
    const Spanne heiss{5, 90};  // hot water and flow
    const std::pair<const char16_t*, Spanne> bereiche[] = {
        {u"V001", innen}, {u"V002", aussen}, {u"V003", heiss},  {u"V004", heiss},  {u"A006", innen}, {u"A007", innen},
        {u"A008", innen}, {u"A009", aussen}, {u"A010", aussen}, {u"A011", aussen}, {u"A012", heiss}, {u"A013", heiss},
        {u"A014", heiss}, {u"A015", heiss},  {u"A016", heiss},  {u"A017", heiss},
    };
    std::map<QString, std::pair<int, int>> gesehen;  // lowest and highest value per record
    auto pruefe = [&](const QStringList& zeilen) {
        for (const QString& z : zeilen) {
            const auto s = leseSatz(z);
            ASSERT_TRUE(s) << z.toStdString();
            bool zahl = false;
            const int w = s->wert.toInt(&zahl);
            if (!zahl)
                continue;
            auto [it, neu] = gesehen.try_emplace(s->kennung, w, w);
            it->second = {std::min(it->second.first, w), std::max(it->second.second, w)};
        }
    };
    // UTC keeps the loop cheap: the plant reads the wall-clock fields alone.
    const QDateTime beginn(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    Anlage a(beginn, 7);
    for (int stunde = 1; stunde <= 365 * 24; stunde += 3) {
        a.laufeBis(beginn.addSecs(stunde * 3600LL));
        pruefe(antwortAuf(u'V', a));
        if (stunde % 24 == 1)
            pruefe(antwortAuf(u'A', a));
    }
    for (const auto& [kennung, b] : bereiche) {
        const QString k = QString::fromUtf16(kennung);
        ASSERT_TRUE(gesehen.count(k)) << k.toStdString();
        EXPECT_GE(gesehen[k].first, b.min) << k.toStdString();
        EXPECT_LE(gesehen[k].second, b.max) << k.toStdString();
    }
    // Room values really are tenths: a heated room is above 10 °C, that is above 100.
    EXPECT_GT(gesehen[u"V001"_s].first, 100);
    // Outside really swings over the year, in whole degrees.
    EXPECT_LT(gesehen[u"V002"_s].first, 5);
    EXPECT_GT(gesehen[u"V002"_s].second, 20);
}

// January from the emulator's archive answers, each written as the daily file the program writes
// from it and counted by the year archive's month statistic: a winter month has no summer day,
// and its 8 o'clock outside values fall in the cold classes, whole degrees as they are.
TEST(Antwort, WintermonatOhneSommertage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"Archiv"_s));
    const QString archivOrdner = dir.filePath(u"Archiv"_s);
    Tagesdateischreiber archiv(archivOrdner);

    // Half a minute after midnight "A" reports the day before: 1 to 31 January.
    const QDate erster(2026, 1, 1);
    Anlage a(QDateTime(erster.addDays(1), QTime(0, 0, 30), Qt::UTC), 5, Jahreszeit::Winter);
    for (int tag = 1; tag <= 31; ++tag) {
        a.laufeBis(QDateTime(erster.addDays(tag), QTime(0, 0, 30), Qt::UTC));
        const QString puffer = vonAnsi(zuAnsi(antwortAuf(u'A', a).join(QString())));
        ArchivZeilen AZeile;
        QStringList dateien;
        ScanArchiv(puffer, AZeile, [&](const QString& datei) {
            dateien += datei;
            EXPECT_TRUE(archiv.schreibe(datei, AZeile)) << datei.toStdString();
        });
        EXPECT_EQ(dateien, QStringList{u"A2601"_s + QString::number(tag).rightJustified(2, u'0')});
    }

    const Monatstabelle monat = ladeMonat(archivOrdner, u"26", 1);
    QStringList aus8, ausMax;
    for (int tag = 1; tag <= monatslaenge(u"2026", 1); ++tag) {
        // Index 0 is column 1 of the day table; "Aus min °C" stands before "Aus max °C".
        const auto& zeile = monat[tag - 1];
        const QString& min = zeile[SpalteAusMax - 2];
        const QString& max = zeile[SpalteAusMax - 1];
        const QString& acht = zeile[SpalteAus8 - 1];
        ASSERT_FALSE(acht.isEmpty()) << "day " << tag << " has no file";
        EXPECT_TRUE(min.toInt() <= acht.toInt() && acht.toInt() <= max.toInt())
            << "day " << tag << ": " << min.toStdString() << " " << acht.toStdString() << " " << max.toStdString();
        aus8 += acht;
        ausMax += max;
    }
    const Monatsstatistik s = berechneStatistik(aus8, ausMax);
    EXPECT_EQ(s.sommertage, 0) << ausMax.join(u' ').toStdString();
    EXPECT_EQ(s.sommertageText(), u"Anzahl:  0"_s);
    // Classes < -10, < -5, < 0, < 5, < 10, < 15, > 15: every day in one, none of them warm.
    std::int64_t tage = 0;
    for (const std::int64_t n : s.klassen)
        tage += n;
    EXPECT_EQ(tage, 31) << aus8.join(u' ').toStdString();
    EXPECT_EQ(s.klassen[0], 0) << "below -10 °C at 8 o'clock: " << aus8.join(u' ').toStdString();
    EXPECT_EQ(s.klassen[4] + s.klassen[5] + s.klassen[6], 0) << aus8.join(u' ').toStdString();
    EXPECT_GT(s.klassen[1] + s.klassen[2], 0) << "no frost at 8 o'clock in January";
    EXPECT_GE(s.niedrigst, -10);
    EXPECT_LT(s.hoechst, 5);
}

TEST(Antwort, KennungenBeschreibungenUndStempel)
{
    const Anlage a(QDateTime(QDate(2026, 1, 10), QTime(8, 4, 41)), 1);
    const QStringList p = antwortAuf(u'P', a);
    const QStringList v = antwortAuf(u'V', a);
    const QStringList ar = antwortAuf(u'A', a);
    EXPECT_TRUE(antwortAuf(u'X', a).isEmpty());
    EXPECT_EQ(kennungen(p), reihe(u'P', 1, 11));
    EXPECT_EQ(kennungen(v), reihe(u'V', 1, 17));
    EXPECT_EQ(kennungen(ar), reihe(u'A', 0, 17));
    for (const QStringList* l : {&p, &v, &ar})
        for (const QString& z : *l) {
            EXPECT_TRUE(z.startsWith(u"10.01.26;08:04:41;")) << z.toStdString();
            EXPECT_TRUE(z.endsWith(u"\r\n"));
        }
    EXPECT_EQ(p[0], u"10.01.26;08:04:41;P001;7:0:00;Tagesbetrieb Ein\r\n");
    EXPECT_EQ(p[8], u"10.01.26;08:04:41;P009;21:0:00;Nachtbetrieb Ein\r\n");
    EXPECT_EQ(p[9], u"10.01.26;08:04:41;P010;21;[°C] Soll Raumtemperatur Tag \r\n");
    EXPECT_EQ(leseSatz(v[1])->beschreibung, u"AI01 Temperatur Aussen");
    EXPECT_EQ(leseSatz(v[4])->beschreibung, u"[°C] DO06 Brenner");
    EXPECT_EQ(leseSatz(v[8])->wert, u"1");  // hot water day at 8:04
    EXPECT_EQ(ar[0], u"10.01.26;08:04:41;A000;09.01.26;Archivname\r\n");
    EXPECT_EQ(leseSatz(ar[4])->beschreibung, u"[min] Time Brenner");
    EXPECT_EQ(leseSatz(ar[4])->wert, QString::number(a.gestern().brennerSekunden / 60));
    EXPECT_EQ(reglerZeitText(QTime(6, 30)), u"6:30:00");
}

TEST(ReglerProzess, AntwortetAufDerLeitung)
{
    ReglerProzess r;
    ASSERT_TRUE(r.start({u"--trace"_s, u"--seed"_s, u"3"_s, u"--start"_s, u"2026-01-10T08:00:00"_s}));
    EXPECT_TRUE(r.pfad.startsWith(u"/dev/pts/")) << r.pfad.toStdString();
    QSerialPort port;
    ASSERT_TRUE(oeffne(port, r.pfad)) << port.errorString().toStdString();

    struct Fall {
        char anfrage;
        QStringList kennungen;
    };
    const Fall faelle[] = {{'P', reihe(u'P', 1, 11)}, {'V', reihe(u'V', 1, 17)}, {'A', reihe(u'A', 0, 17)}};
    for (const Fall& f : faelle) {
        port.write(QByteArray(1, f.anfrage));
        port.waitForBytesWritten(1000);
        const QByteArray da = leseZeilen(port, f.kennungen.size());
        const QStringList zeilen = zeilenAus(da);
        EXPECT_EQ(kennungen(zeilen), f.kennungen) << f.anfrage;
        EXPECT_TRUE(zeilen.value(0).startsWith(u"10.01.26;08:00:0")) << zeilen.value(0).toStdString();
        if (f.anfrage == 'A') {
            EXPECT_EQ(leseSatz(zeilen[0])->wert, u"09.01.26");
        }
        if (f.anfrage != 'V') {
            EXPECT_TRUE(da.contains("\xB0"
                                    "C]"))
                << "Windows-1252 degree sign";
        }
    }
    // Anything else gets no answer.
    port.write("x\r\n");
    port.waitForBytesWritten(1000);
    EXPECT_FALSE(port.waitForReadyRead(300));

    const QStringList prot = r.protokoll();
    EXPECT_EQ(prot.value(0), u"< P");
    EXPECT_EQ(prot.filter(QRegularExpression(u"^< "_s)), (QStringList{u"< P"_s, u"< V"_s, u"< A"_s}));
    EXPECT_EQ(prot.filter(QRegularExpression(u"^> "_s)).size(), 11 + 17 + 18);
}

// Chunked, paced and framed output carries the same records: control characters stand only
// between lines, chunks arrive in separate reads, and the pace is no faster than 19200 baud.
TEST(ReglerProzess, SendeArten)
{
    struct Fall {
        QStringList args;
        bool steuer;
        int mindestLesungen;
        bool takt;
    };
    const Fall faelle[] = {
        {{u"--chunks"_s, u"16"_s}, false, 20, false},
        {{u"--control-chars"_s}, true, 1, false},
        {{u"--baud-pace"_s}, false, 1, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.args.join(u' ').toStdString());
        ReglerProzess r;
        ASSERT_TRUE(r.start(QStringList{u"--seed"_s, u"11"_s} + f.args));
        QSerialPort port;
        ASSERT_TRUE(oeffne(port, r.pfad));
        int lesungen = 0;
        QElapsedTimer t;
        t.start();
        port.write("VVV");
        const QByteArray da = leseZeilen(port, 3 * 17, &lesungen);
        const qint64 ms = t.elapsed();
        QByteArray ohne = da;
        ohne.replace('\x02', "").replace('\x03', "").replace('\x10', "");
        const QStringList zeilen = zeilenAus(ohne);
        ASSERT_EQ(zeilen.size(), 3 * 17);
        for (qsizetype i = 0; i < zeilen.size(); ++i)
            EXPECT_EQ(leseSatz(zeilen[i])->kennung, satzKennung(u'V', static_cast<int>(i % 17 + 1)));
        EXPECT_GE(lesungen, f.mindestLesungen);
        int steuerzeichen = 0;
        for (qsizetype i = 0; i < da.size(); ++i)
            if (da[i] == '\x02' || da[i] == '\x03' || da[i] == '\x10') {
                ++steuerzeichen;
                EXPECT_TRUE(i == 0 || da[i - 1] == '\n' || da[i - 1] < ' ')
                    << "control character inside a line at " << i;
            }
        EXPECT_EQ(steuerzeichen > 0, f.steuer);
        if (f.takt) {
            EXPECT_GE(ms, ohne.size() * 10 * 1000 / 19200 * 9 / 10);
        }
    }
}

// A reader that takes the line only every 100 ms, as a program held up on a busy machine does:
// each control character still comes in a read of its own, never with the end of one answer or
// the start of the next (the receive logger drops what precedes an STX in its read).
TEST(ReglerProzess, SteuerzeichenAllein)
{
    ReglerProzess r;
    ASSERT_TRUE(r.start({u"--seed"_s, u"11"_s, u"--control-chars"_s}));
    QSerialPort port;
    ASSERT_TRUE(oeffne(port, r.pfad));
    port.write("VVVV");
    ASSERT_TRUE(port.waitForBytesWritten(1000));
    QByteArray da;
    int steuerzeichen = 0;
    QElapsedTimer t;
    t.start();
    while (da.count("\r\n") < 4 * 17 && t.elapsed() < 20000) {
        QThread::msleep(100);
        if (port.bytesAvailable() == 0 && !port.waitForReadyRead(100))
            continue;
        const QByteArray lesung = port.readAll();
        if (lesung.contains('\x02') || lesung.contains('\x03') || lesung.contains('\x10')) {
            ++steuerzeichen;
            EXPECT_EQ(lesung.size(), 1) << lesung.toStdString();
        }
        da += lesung;
    }
    EXPECT_EQ(da.count("\r\n"), 4 * 17);
    EXPECT_GT(steuerzeichen, 0);
}

TEST(ReglerProzess, SchiebtVariableUngefragt)
{
    ReglerProzess r;
    ASSERT_TRUE(r.start({u"--push"_s, u"1"_s}));
    QSerialPort port;
    ASSERT_TRUE(oeffne(port, r.pfad));
    const QStringList zeilen = zeilenAus(leseZeilen(port, 17));
    EXPECT_EQ(kennungen(zeilen), reihe(u'V', 1, 17));
}

// A reader that is busy for a moment loses nothing: the pushes that came meanwhile wait behind
// the answer it asked for.
TEST(ReglerProzess, LangsamerLeserVerliertNichts)
{
    ReglerProzess r;
    ASSERT_TRUE(r.start({u"--push"_s, u"1"_s}));
    QSerialPort port;
    ASSERT_TRUE(oeffne(port, r.pfad));
    port.write("A");
    ASSERT_TRUE(port.waitForBytesWritten(1000));
    QThread::msleep(2500);  // not reading: the answer and two pushes wait in the line
    const QStringList zeilen = zeilenAus(leseZeilen(port, 18 + 17));
    EXPECT_EQ(kennungen(zeilen.mid(0, 18)), reihe(u'A', 0, 17));
    EXPECT_EQ(kennungen(zeilen.mid(18, 17)), reihe(u'V', 1, 17));
}

// SIGINT, SIGTERM and SIGHUP end it with status 0 and take its link away; a killed emulator leaves a
// dangling link that the next one takes over; a file that is not a link is never replaced.
TEST(ReglerProzess, StopUndVerweis)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(u"regler.tty"_s);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        ReglerProzess r;
        ASSERT_TRUE(r.start({u"--link"_s, link}));
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), r.pfad);
        ::kill(static_cast<pid_t>(r.p.processId()), sig);
        ASSERT_TRUE(r.p.waitForFinished(5000));
        EXPECT_EQ(r.p.exitStatus(), QProcess::NormalExit) << sig;
        EXPECT_EQ(r.p.exitCode(), 0) << sig;
        EXPECT_FALSE(QFileInfo(link).isSymLink()) << sig;
    }
    {
        ReglerProzess erster;
        ASSERT_TRUE(erster.start({u"--link"_s, link}));
        erster.p.kill();
        erster.p.waitForFinished(5000);
        ASSERT_TRUE(QFileInfo(link).isSymLink());
        ReglerProzess zweiter;
        ASSERT_TRUE(zweiter.start({u"--link"_s, link}));
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), zweiter.pfad);
        QSerialPort port;
        ASSERT_TRUE(oeffne(port, link));
        port.write("P");
        EXPECT_EQ(zeilenAus(leseZeilen(port, 11)).size(), 11);
    }
    const QString datei = dir.filePath(u"datei"_s);
    test::schreibeBytes(datei, "bleibt");
    QProcess p;
    p.start(qEnvironmentVariable("WARMEX_REGLER"), {u"--link"_s, datei});
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(test::leseBytes(datei), "bleibt");
}

// Numbers that make no sense for an option stop the emulator before it opens a line.
TEST(ReglerProzess, UnsinnigeZahlenWerdenAbgelehnt)
{
    const struct {
        QString option;
        QString wert;
        const char* meldung;
    } faelle[] = {
        {u"--chunks"_s, u"nan"_s, "--chunks must be a whole number from 0 to 4096"},
        {u"--push"_s, u"nan"_s, "--push must be a whole number from 0 to 3600"},
        {u"--day-minutes"_s, u"nan"_s, "--day-minutes must be a number from 0.1 to 1000000"},
        {u"--seed"_s, u"nan"_s, "--seed must be a whole number from 0 to 4294967295"},
        {u"--chunks"_s, u"inf"_s, "--chunks must be"},
        {u"--day-minutes"_s, u"inf"_s, "--day-minutes must be"},
        {u"--push"_s, u"-inf"_s, "--push must be"},
        {u"--seed"_s, u"-1"_s, "--seed must be"},
        {u"--day-minutes"_s, u"0"_s, "--day-minutes must be"},
        // A fraction would be cut off silently: "--push 0.5" would switch pushing off.
        {u"--push"_s, u"0.5"_s, "--push must be"},
        {u"--chunks"_s, u"2.5"_s, "--chunks must be"},
        {u"--seed"_s, u"1.5"_s, "--seed must be"},
        {u"--chunks"_s, u"viele"_s, "--chunks must be"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE((f.option + u' ' + f.wert).toStdString());
        QProcess p;
        p.start(qEnvironmentVariable("WARMEX_REGLER"), {f.option, f.wert});
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
            ADD_FAILURE() << "accepted: still running";
            continue;
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty()) << "no line opened";
        EXPECT_TRUE(p.readAllStandardError().contains(f.meldung));
    }
}

// On a given device (here the slave side of a test's own pseudo terminal) through QSerialPort.
TEST(ReglerProzess, AufEinemGeraet)
{
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    ReglerProzess r;
    ASSERT_TRUE(r.start({u"--device"_s, pty.slave()}));
    EXPECT_EQ(r.pfad, pty.slave());
    ASSERT_TRUE(pty.schreibe("P"));
    QByteArray da;
    for (int i = 0; i < 50 && da.count("\r\n") < 11; ++i)
        da += pty.lies(100);
    EXPECT_EQ(kennungen(zeilenAus(da)), reihe(u'P', 1, 11));
}
