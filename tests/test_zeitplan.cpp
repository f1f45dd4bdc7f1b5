// The requests by time: the schedule's rules as a table against a clock the test sets, and the
// cycle that issues them over a real pseudo terminal.
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "kern/kontext.h"
#include "kern/schnittstelle.h"
#include "kern/zeitplan.h"
#include "kern/zustand.h"
#include "kern/zyklus.h"
#include "link/msscom.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;

namespace {

// A zone with clock changes: 2024-03-31 02:00 CET becomes 03:00 CEST, 2024-10-27 03:00 CEST
// becomes 02:00 CET.
const QTimeZone Berlin("Europe/Berlin");

/// "yyyy-MM-dd hh:mm:ss" in Berlin. A wall time that the autumn change shows twice carries its
/// offset: " +02" before the change, " +01" after it.
QDateTime um(const char* text)
{
    const QString t = QString::fromLatin1(text);
    const QDateTime wand = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (t.size() > 19)
        return QDateTime(wand.date(), wand.time(), QTimeZone(t.sliced(20).toInt() * 3600)).toTimeZone(Berlin);
    return QDateTime(wand.date(), wand.time(), Berlin);
}

struct Schritt {
    const char* zeit;
    bool bereit;  // the line is open
    bool beantwortet;  // the start-up "P" has its answer
    char erwartet;  // '-' nothing, 'S' "A" at start, 'T' the day's "A", 'R' asked again, 'V' a poll
    /// What came of an "A" sent in this step: null, the day was kept; "", nothing (no answer);
    /// otherwise why it was not kept.
    const char* danach = nullptr;
    /// For 'R': why the day is asked for again.
    const char* grund = nullptr;
};

struct Fall {
    const char* name;
    const char* archivUm;  // "" for none
    int abfrage;
    const char* start;
    std::vector<Schritt> schritte;
};

char kurz(const std::optional<FaelligeAnfrage>& a)
{
    if (!a)
        return '-';
    switch (a->anlass) {
    case Anlass::ArchivBeimStart:
        return a->zeichen == u"A" ? 'S' : '?';
    case Anlass::ArchivTaeglich:
        return a->zeichen == u"A" ? 'T' : '?';
    case Anlass::ArchivWiederholung:
        return a->zeichen == u"A" ? 'R' : '?';
    case Anlass::Abfrage:
        return a->zeichen == u"V" ? 'V' : '?';
    case Anlass::Anlauf:
        break;
    }
    return '?';
}

// clang-format off
const std::vector<Fall> Faelle = {
    {"JedenTagZurZeit", "00:15", 0, "2024-05-01 10:00:00",
     {{"2024-05-01 10:00:01", true, false, '-'},
      {"2024-05-01 10:00:02", true, true, 'S'},
      {"2024-05-01 10:00:03", true, true, '-'},
      {"2024-05-02 00:14:59", true, true, '-'},
      {"2024-05-02 00:15:00", true, true, 'T'},
      {"2024-05-02 00:15:01", true, true, '-'},
      {"2024-05-02 23:59:59", true, true, '-'},
      {"2024-05-03 00:15:00", true, true, 'T'}}},
    {"StartWartetAufDieLeitung", "00:15", 0, "2024-05-01 10:00:00",
     {{"2024-05-01 10:00:01", false, true, '-'},
      {"2024-05-01 10:00:02", true, true, 'S'},
      {"2024-05-02 00:15:00", true, true, 'T'}}},
    {"StartVorDerZeitZaehltNichtFuerDenTag", "00:15", 0, "2024-05-01 00:05:00",
     {{"2024-05-01 00:05:01", true, true, 'S'},
      {"2024-05-01 00:15:00", true, true, 'T'},
      {"2024-05-01 12:00:00", true, true, '-'}}},
    {"VerpasstWaehrendDieLeitungFehltDannEinmal", "00:15", 0, "2024-05-01 10:00:00",
     {{"2024-05-01 10:00:01", true, true, 'S'},
      {"2024-05-02 00:15:00", false, true, '-'},
      {"2024-05-02 00:15:01", false, true, '-'},
      {"2024-05-02 03:00:00", true, true, 'T'},
      {"2024-05-02 03:00:01", true, true, '-'},
      // Lost for days: one request when back, then the next day's time.
      {"2024-05-03 00:15:00", false, true, '-'},
      {"2024-05-04 00:15:00", false, true, '-'},
      {"2024-05-05 09:00:00", true, true, 'T'},
      {"2024-05-05 09:00:01", true, true, '-'},
      {"2024-05-06 00:15:00", true, true, 'T'}}},
    {"UeberMitternacht", "23:59", 0, "2024-05-01 12:00:00",
     {{"2024-05-01 12:00:01", true, true, 'S'},
      {"2024-05-01 23:58:59", true, true, '-'},
      // A slow cycle steps past the minute and over midnight.
      {"2024-05-02 00:00:01", true, true, 'T'},
      {"2024-05-02 00:00:02", true, true, '-'},
      {"2024-05-02 23:59:00", true, true, 'T'},
      {"2024-05-03 00:00:00", true, true, '-'}}},
    {"Mitternacht", "00:00", 0, "2024-05-01 12:00:00",
     {{"2024-05-01 12:00:01", true, true, 'S'},
      {"2024-05-01 23:59:59", true, true, '-'},
      {"2024-05-02 00:00:00", true, true, 'T'},
      {"2024-05-02 00:00:01", true, true, '-'}}},
    {"UhrumstellungImFruehjahr", "02:30", 0, "2024-03-30 12:00:00",
     {{"2024-03-30 12:00:01", true, true, 'S'},
      {"2024-03-31 01:59:59", true, true, '-'},
      {"2024-03-31 03:00:00", true, true, 'T'},  // 02:30 never came
      {"2024-03-31 03:30:00", true, true, '-'},
      {"2024-04-01 02:30:00", true, true, 'T'}}},
    {"UhrumstellungImHerbst", "02:30", 0, "2024-10-26 12:00:00",
     {{"2024-10-26 12:00:01", true, true, 'S'},
      {"2024-10-27 02:30:00 +02", true, true, 'T'},
      {"2024-10-27 02:59:59 +02", true, true, '-'},
      {"2024-10-27 02:00:00 +01", true, true, '-'},
      {"2024-10-27 02:30:00 +01", true, true, '-'},  // the same wall time once more
      {"2024-10-27 03:00:00", true, true, '-'},
      {"2024-10-28 02:30:00", true, true, 'T'}}},
    {"UhrZurueckgestellt", "00:15", 0, "2024-05-01 10:00:00",
     {{"2024-05-01 10:00:01", true, true, 'S'},
      {"2024-05-02 00:15:00", true, true, 'T'},
      // The clock ran 25 minutes ahead: the "A" at its 00:15 found the controller still on
      // the 1st, so the right 00:15 asks for the day that has ended since.
      {"2024-05-01 23:50:00", true, true, '-'},
      {"2024-05-02 00:15:00", true, true, 'T'},
      {"2024-05-02 00:15:01", true, true, '-'},
      {"2024-05-03 00:15:00", true, true, 'T'}}},
    {"FalschesDatumBerichtigt", "00:15", 0, "2030-01-01 00:20:00",
     {{"2030-01-01 00:20:01", true, true, 'S'},
      {"2024-05-01 10:00:00", true, true, '-'},
      {"2024-05-02 00:15:00", true, true, 'T'}}},
    {"UhrZweiTageZurueckgestellt", "00:15", 0, "2024-05-10 10:00:00",
     {{"2024-05-10 10:00:01", true, true, 'S'},
      {"2024-05-11 00:15:00", true, true, 'T'},
      {"2024-05-09 12:00:00", true, true, '-'},  // the date corrected by two days
      {"2024-05-10 00:14:59", true, true, '-'},
      {"2024-05-10 00:15:00", true, true, 'T'},  // not waiting for the 12th
      {"2024-05-10 00:15:01", true, true, '-'},
      {"2024-05-11 00:15:00", true, true, 'T'}}},
    {"UhrVorgestellt", "00:15", 0, "2024-05-01 10:00:00",
     {{"2024-05-01 10:00:01", true, true, 'S'},
      {"2024-05-10 08:00:00", true, true, 'T'},
      {"2024-05-10 08:00:01", true, true, '-'}}},
    {"OhneArchivzeitKeinA", "", 30, "2024-05-01 10:00:00",
     {{"2024-05-01 10:00:01", true, true, '-'},
      {"2024-05-02 00:15:00", true, true, 'V'}}},
    {"AbfrageImTakt", "", 30, "2024-05-01 10:00:00",
     {{"2024-05-01 10:00:29", true, true, '-'},
      {"2024-05-01 10:00:30", true, true, 'V'},
      {"2024-05-01 10:00:31", true, true, '-'},
      {"2024-05-01 10:01:01", true, true, 'V'},  // a second late: the beat stays
      {"2024-05-01 10:01:30", true, true, 'V'},
      {"2024-05-01 10:02:00", false, true, '-'},
      {"2024-05-01 10:05:00", false, true, '-'},
      {"2024-05-01 10:05:01", true, true, 'V'},  // once when back, and anew from there
      {"2024-05-01 10:05:02", true, true, '-'},
      {"2024-05-01 10:05:31", true, true, 'V'},
      {"2024-05-01 09:00:00", true, true, '-'},  // the clock set back
      {"2024-05-01 09:00:29", true, true, '-'},
      {"2024-05-01 09:00:30", true, true, 'V'}}},
    {"AbfrageUeberDieUhrumstellung", "", 60, "2024-10-27 02:59:30 +02",
     {{"2024-10-27 02:00:29 +01", true, true, '-'},
      {"2024-10-27 02:00:30 +01", true, true, 'V'},  // a minute of real time, an hour back on the wall
      {"2024-10-27 02:01:30 +01", true, true, 'V'}}},
    // A day not kept is asked for again after 1, 2, 5, 10 and 30 minutes, then hourly.
    {"OhneAntwortWiederholt", "00:15", 0, "2024-05-01 10:00:00",
     {{"2024-05-01 10:00:01", true, true, 'S', ""},
      {"2024-05-01 10:01:00", true, true, '-'},
      {"2024-05-01 10:01:01", true, true, 'R', "", "no answer"},
      {"2024-05-01 10:03:00", true, true, '-'},
      {"2024-05-01 10:03:01", true, true, 'R', "", "no answer"},
      {"2024-05-01 10:08:01", true, true, 'R', ""},
      {"2024-05-01 10:18:01", true, true, 'R', ""},
      {"2024-05-01 10:48:01", true, true, 'R', ""},
      {"2024-05-01 11:48:00", true, true, '-'},
      {"2024-05-01 11:48:01", true, true, 'R', ""},
      {"2024-05-01 12:48:01", true, true, 'R'},  // kept at last
      {"2024-05-01 23:00:00", true, true, '-'},
      {"2024-05-02 00:15:00", true, true, 'T'}}},
    {"GrundDesFehlschlags", "00:15", 0, "2024-05-01 10:00:00",
     {{"2024-05-01 10:00:01", true, true, 'S', "answer incomplete (lacks A009–A017)"},
      {"2024-05-01 10:01:01", true, true, 'R', "daily file A240430.csv not written: No space left on device",
       "answer incomplete (lacks A009–A017)"},
      {"2024-05-01 10:03:01", true, true, 'R', nullptr,
       "daily file A240430.csv not written: No space left on device"},
      {"2024-05-01 10:08:01", true, true, '-'}}},
    {"WiederholungWartetAufDieLeitung", "00:15", 0, "2024-05-01 10:00:00",
     {{"2024-05-01 10:00:01", true, true, 'S', ""},
      {"2024-05-01 10:01:01", false, true, '-'},
      {"2024-05-01 10:30:00", false, true, '-'},
      {"2024-05-01 10:30:01", true, true, 'R', "", "no answer"},
      {"2024-05-01 10:32:00", true, true, '-'},
      {"2024-05-01 10:32:01", true, true, 'R'}}},
    {"ZweiTageOhneAntwort", "00:15", 0, "2024-05-01 23:00:00",
     {{"2024-05-01 23:00:01", true, true, 'S', ""},
      {"2024-05-01 23:01:01", true, true, 'R', ""},
      // The next day's time asks for the next day, and the pauses start again.
      {"2024-05-02 00:15:00", true, true, 'T', ""},
      {"2024-05-02 00:16:00", true, true, 'R', "", "no answer"},
      {"2024-05-02 00:17:59", true, true, '-'},
      {"2024-05-02 00:18:00", true, true, 'R', ""}}},
    {"UhrZurueckWaehrendDerPause", "00:15", 0, "2024-05-01 10:00:00",
     {{"2024-05-01 10:00:01", true, true, 'S', ""},
      {"2024-05-01 09:00:00", true, true, '-'},
      {"2024-05-01 09:00:59", true, true, '-'},
      {"2024-05-01 09:01:00", true, true, 'R'}}},
    {"EineAnfrageJeZyklus", "00:15", 30, "2024-05-01 10:00:00",
     {{"2024-05-01 10:00:30", true, true, 'S'},
      {"2024-05-01 10:00:31", true, true, 'V'},
      {"2024-05-01 10:00:32", true, true, '-'}}},
};
// clang-format on

void PrintTo(const Fall& f, std::ostream* os) { *os << f.name; }

class ZeitplanTabelle : public ::testing::TestWithParam<Fall> {};

}  // namespace

TEST_P(ZeitplanTabelle, Regeln)
{
    const Fall& f = GetParam();
    Anfragezeiten zeiten;
    if (*f.archivUm)
        zeiten.archivUm = leseUhrzeit(QString::fromLatin1(f.archivUm));
    zeiten.abfrageSekunden = f.abfrage;
    Zeitplan plan(zeiten, um(f.start));
    for (const Schritt& s : f.schritte) {
        ASSERT_TRUE(um(s.zeit).isValid()) << s.zeit;
        const char art = kurz(plan.naechste(um(s.zeit), s.bereit, s.beantwortet));
        EXPECT_EQ(art, s.erwartet) << s.zeit;
        if (art == 'R' && s.grund) {
            ASSERT_TRUE(plan.nachfrage());
            EXPECT_EQ(plan.nachfrage()->grund, QString::fromUtf8(s.grund)) << s.zeit;
        }
        if (art == 'S' || art == 'T' || art == 'R') {
            if (!s.danach)
                (void)plan.tagGehalten();
            else if (*s.danach)
                plan.tagNichtGehalten(QString::fromUtf8(s.danach));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faelle, ZeitplanTabelle, ::testing::ValuesIn(Faelle),
                         [](const auto& info) { return std::string(info.param.name); });

// A cycle every second for three days, with the line lost for a few hours on the second:
// exactly one "A" for each day's time, as each is kept.
TEST(Zeitplan, EinmalJeTagImSekundentakt)
{
    Anfragezeiten zeiten;
    zeiten.archivUm = QTime(0, 15);
    QDateTime t = um("2024-05-01 08:00:00");
    Zeitplan plan(zeiten, t);
    std::map<QDate, int> jeTag;
    const QDateTime ende = um("2024-05-04 08:00:00");
    const QDateTime wegAb = um("2024-05-02 00:10:00"), wegBis = um("2024-05-02 04:00:00");
    for (; t < ende; t = t.addSecs(1)) {
        const bool bereit = t < wegAb || t >= wegBis;
        if (const auto a = plan.naechste(t, bereit, true)) {
            ++jeTag[t.date()];
            (void)plan.tagGehalten();
        }
    }
    const std::map<QDate, int> erwartet
        = {{QDate(2024, 5, 1), 1}, {QDate(2024, 5, 2), 1}, {QDate(2024, 5, 3), 1}, {QDate(2024, 5, 4), 1}};
    EXPECT_EQ(jeTag, erwartet);
}

// The PC clock is set across the daily time while the controller's own clock runs on; each
// "A" fetches the day before the one the controller is in. Whether the PC clock ran wrong and is
// put right, or was right and is put wrong: no controller day is left out. A day is asked for
// twice only where the step makes the PC's day begin again or skip ahead at once: the file of
// that day is then on disk already.
TEST(Zeitplan, UhrGestelltKeinReglertagFehlt)
{
    struct Stellung {
        const char* name;
        const char* bei;  // the PC clock's face when it is set
        qint64 vorher, nachher;  // how far the PC clock is ahead of the controller's, in s
        const char* doppelt;  // the controller day asked for twice, or nullptr
    };
    constexpr qint64 Stunde = 3600, Tag = 24 * Stunde;
    const Stellung faelle[] = {
        {"eine Stunde vor, zurueckgestellt", "2024-05-05 00:20:00", Stunde, 0, nullptr},
        {"einen Tag vor, zurueckgestellt", "2024-05-06 00:20:00", Tag, 0, nullptr},
        {"eine Stunde nach, vorgestellt", "2024-05-04 23:20:00", -Stunde, 0, nullptr},
        {"einen Tag nach, vorgestellt", "2024-05-04 00:20:00", -Tag, 0, "2024-05-04"},
        {"richtig, eine Stunde zurueck", "2024-05-05 00:20:00", 0, -Stunde, "2024-05-04"},
        {"richtig, einen Tag zurueck", "2024-05-05 00:20:00", 0, -Tag, nullptr},
        {"richtig, eine Stunde vor", "2024-05-04 23:20:00", 0, Stunde, "2024-05-03"},
        {"richtig, einen Tag vor", "2024-05-05 00:20:00", 0, Tag, "2024-05-04"},
    };
    Anfragezeiten zeiten;
    zeiten.archivUm = QTime(0, 15);
    const QDateTime von = um("2024-05-02 12:00:00"), bis = um("2024-05-09 12:00:00");
    for (const Stellung& f : faelle) {
        const QDateTime gestellt = um(f.bei).addSecs(-f.vorher);  // on the controller's clock
        Zeitplan plan(zeiten, von.addSecs(f.vorher));
        // By the controller's day asked for. The "A" at start is left out: a PC clock that runs
        // ahead asks for the same day at start and at its first 00:15.
        std::map<QString, int> gefragt;
        for (QDateTime regler = von; regler < bis; regler = regler.addSecs(5)) {
            const QDateTime pc = regler.addSecs(regler < gestellt ? f.vorher : f.nachher);
            if (const auto a = plan.naechste(pc, true, true)) {
                if (a->anlass == Anlass::ArchivTaeglich)
                    ++gefragt[regler.date().addDays(-1).toString(Qt::ISODate)];
                (void)plan.tagGehalten();
            }
        }
        ASSERT_FALSE(gefragt.empty()) << f.name;
        const QDate erster = QDate::fromString(gefragt.begin()->first, Qt::ISODate);
        const QDate letzter = QDate::fromString(gefragt.rbegin()->first, Qt::ISODate);
        EXPECT_LE(erster, QDate(2024, 5, 2)) << f.name;
        EXPECT_GE(letzter, QDate(2024, 5, 7)) << f.name;
        std::map<QString, int> erwartet;
        for (QDate d = erster; d <= letzter; d = d.addDays(1))
            erwartet[d.toString(Qt::ISODate)] = 1;
        if (f.doppelt)
            erwartet[QString::fromLatin1(f.doppelt)] = 2;
        EXPECT_EQ(gefragt, erwartet) << f.name;
    }
}

// A day that is never kept, with a cycle every second: the retries follow 1, 2, 5, 10 and 30
// minutes after the request before, then one every hour, to the second.
TEST(Zeitplan, WiederholungenInVollerFolge)
{
    Anfragezeiten zeiten;
    zeiten.archivUm = QTime(0, 15);
    QDateTime t = um("2024-05-01 10:00:00");
    Zeitplan plan(zeiten, t);
    std::vector<qint64> pausen;  // seconds between one request and the next
    QDateTime letzte;
    for (const QDateTime ende = um("2024-05-01 14:00:00"); t < ende; t = t.addSecs(1)) {
        if (const auto a = plan.naechste(t, true, true)) {
            if (letzte.isValid())
                pausen.push_back(letzte.secsTo(t));
            letzte = t;
            plan.tagNichtGehalten(QStringLiteral("answer incomplete (lacks A017)"));
        }
    }
    const std::vector<qint64> erwartet{60, 120, 300, 600, 1800, 3600, 3600, 3600};
    EXPECT_EQ(pausen, erwartet);
}

TEST(Zeitplan, Uhrzeiten)
{
    const std::pair<const char16_t*, std::optional<QTime>> faelle[] = {
        {u"00:15", QTime(0, 15)}, {u"23:59", QTime(23, 59)}, {u"00:00", QTime(0, 0)},     {u"24:00", std::nullopt},
        {u"12:60", std::nullopt}, {u"7:30", std::nullopt},   {u"07:30:00", std::nullopt}, {u" 7:30", std::nullopt},
        {u"07-30", std::nullopt}, {u"", std::nullopt},       {u"+1:30", std::nullopt},    {u"０７:３０", std::nullopt},
    };
    for (const auto& [text, zeit] : faelle)
        EXPECT_EQ(leseUhrzeit(QStringView(text)), zeit) << QString::fromUtf16(text).toStdString();
}

// The cycle issues the requests by time through the serial line: not in the cycle of the
// start-up "P", the "A" at start once the P answer is in, none while the line is closed, and the
// missed day's time once it is open again.
TEST(Zeitplan, ZyklusFragtUeberDieLeitung)
{
    TestProgramm t;
    PseudoTerminal& pty = *t.leitung;
    ASSERT_TRUE(pty.ok());
    t.uhr.stellen(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    t.programm->umgebung().anfragezeiten.archivUm = QTime(0, 15);
    Zyklus zyklus(t.k());
    std::vector<std::pair<QString, Anlass>> gesendet;
    QObject::connect(&zyklus, &Zyklus::anfrageGesendet,
                     [&](const QString& z, Anlass a) { gesendet.emplace_back(z, a); });
    ASSERT_EQ(SchnittstelleInit(t.z(), t.k().com), 1);

    zyklus.schritt(false);
    EXPECT_EQ(pty.lies(300), "P");
    zyklus.schritt(false);
    EXPECT_EQ(pty.lies(100), "") << "the A at start waits for the P answer";
    ASSERT_TRUE(pty.schreibe("01.05.24;10:00:01;P001;7:0:00;Tagesbetrieb Ein\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.puffer().text().isEmpty(); }, 3000));
    zyklus.schritt(false);
    EXPECT_EQ(pty.lies(300), "A");
    zyklus.schritt(false);
    EXPECT_EQ(pty.lies(100), "");

    t.k().com.ComPortZu();
    t.uhr.stellen(QDateTime(QDate(2024, 5, 2), QTime(0, 15)));
    zyklus.schritt(false);
    t.k().com.ComPortAuf();
    EXPECT_EQ(pty.lies(100), "") << "nothing went out while the line was closed";
    t.uhr.stellen(QDateTime(QDate(2024, 5, 2), QTime(0, 16)));
    zyklus.schritt(false);
    EXPECT_EQ(pty.lies(300), "A");
    zyklus.schritt(false);
    EXPECT_EQ(pty.lies(100), "");

    const std::vector<std::pair<QString, Anlass>> erwartet = {
        {QStringLiteral("P"), Anlass::Anlauf},
        {QStringLiteral("A"), Anlass::ArchivBeimStart},
        {QStringLiteral("A"), Anlass::ArchivTaeglich},
    };
    EXPECT_EQ(gesendet, erwartet);
}

// The simulated controller replaces the buffer with each answer: a poll due in the first cycle
// waits for the next, so that the start-up "P" is answered; without times nothing is asked
// beyond that "P".
TEST(Zeitplan, SimulationAnlaufPVorDerAbfrage)
{
    for (const int abfrage : {1, 0}) {
        TestProgramm t;
        t.z().SimModus = 1;
        t.programm->umgebung().anfragezeiten.abfrageSekunden = abfrage;
        Zyklus zyklus(t.k());
        std::vector<QString> gesendet;
        QObject::connect(&zyklus, &Zyklus::anfrageGesendet, [&](const QString& z, Anlass) { gesendet.push_back(z); });
        for (int n = 0; n < 3; ++n) {
            t.uhr.stellen(t.uhr.jetzt().addSecs(1));
            zyklus.schritt(false);
        }
        EXPECT_EQ(t.z().PWert[1], "7:0:00") << abfrage;
        const std::vector<QString> erwartet
            = abfrage ? std::vector<QString>{QStringLiteral("P"), QStringLiteral("V"), QStringLiteral("V")}
                      : std::vector<QString>{QStringLiteral("P")};
        EXPECT_EQ(gesendet, erwartet) << abfrage;
    }
}
