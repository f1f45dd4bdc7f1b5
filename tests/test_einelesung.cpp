// The same bytes through the whole receive path (the logger, the buffer, the cycle with its
// scans, the kept answer and the daily files, the answer listener, the history and the MQTT state
// message): each answer is read once, so what the window shows, what the history row and the
// state message hold and what the daily file keeps agree.
#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "kern/antwortlauscher.h"
#include "kern/empfangspuffer.h"
#include "kern/zustand.h"
#include "kern/zyklus.h"
#include "link/empfangslog.h"
#include "mqtt/nachrichten.h"
#include "tests/testkit.h"
#include "verlauf/verlaufsschreiber.h"

using namespace warmex;
using namespace warmex::test;

namespace {

QString zeile(const QString& stempel, QChar familie, int nr, const QString& wert)
{
    return stempel + u';' + familie + QStringLiteral("%1").arg(nr, 3, 10, QChar(u'0')) + u';' + wert
           + QStringLiteral(";Text\r\n");
}

/// A V answer V001 to `bis`, the value of record i "<kennung>i" (digits, so that MQTT has a
/// number for each).
QStringList vAntwort(const QString& stempel, int kennung, int bis = 17)
{
    QStringList z;
    for (int i = 1; i <= bis; ++i)
        z << zeile(stempel, u'V', i, QString::number(kennung * 100 + i));
    return z;
}

QStringList aAntwort(const QString& stempel, const QString& tag, int bis = 17)
{
    QStringList z{zeile(stempel, u'A', 0, tag)};
    for (int i = 1; i <= bis; ++i)
        z << zeile(stempel, u'A', i, QString::number(i));
    return z;
}

/// The whole receive path of one program, as the window and the service build it.
struct Empfangsweg {
    TestProgramm t;
    Zyklus zyklus{t.k()};
    AntwortLauscher lauscher{t.puffer(), zyklus, t.z()};
    Verlaufsschreiber verlauf{t.uhr, t.wurzel.filePath(QStringLiteral("Verlauf")), t.k().umgebung.logbuch};
    std::vector<VAntwort> antworten;
    QStringList reihen;  // the history rows, without the PC time

    Empfangsweg()
    {
        t.uhr.stellen(QDateTime(QDate(2027, 1, 4), QTime(10, 0)));
        t.z().PWert[0] = QStringLiteral("Anlauf IO");
        QObject::connect(&lauscher, &AntwortLauscher::vAntwort, &verlauf, &Verlaufsschreiber::nimm);
        QObject::connect(&lauscher, &AntwortLauscher::vAntwort, [this](const VAntwort& a) { antworten.push_back(a); });
        QObject::connect(&verlauf, &Verlaufsschreiber::zeileGeschrieben, [this](QDate, const QByteArray& z) {
            reihen << QString::fromUtf8(z.sliced(z.indexOf(';') + 1).chopped(2));
        });
    }
    /// `stuecke` arrive one after the other; "|" stands for a cycle.
    void spiele(const QStringList& stuecke)
    {
        for (const QString& s : stuecke) {
            if (s == u"|") {
                zyklus.schritt(false);
            } else {
                EmpfangsLog(t.z(), t.uhr, t.puffer(), s);
            }
        }
        zyklus.schritt(false);
        zyklus.schritt(false);
    }
    QByteArray tag(const char* name) { return leseBytes(QDir(t.archiv()).filePath(QString::fromLatin1(name))); }
};

/// The row a history file holds for an answer with these values (1 to 16).
QString reihe(const QString& stempel, const std::map<int, QString>& werte)
{
    QString r = stempel;
    for (int i = 1; i <= VerlaufsWerte; ++i)
        r += u';' + (werte.count(i) ? werte.at(i) : QString());
    return r;
}

std::map<int, QString> werteVon(int kennung, std::initializer_list<int> ohne = {}, int bis = 17)
{
    std::map<int, QString> w;
    for (int i = 1; i <= bis; ++i)
        w[i] = QString::number(kennung * 100 + i);
    for (int i : ohne)
        w.erase(i);
    return w;
}

const QString S1 = QStringLiteral("04.01.27;10:00:00"), S2 = QStringLiteral("04.01.27;10:00:03");

}  // namespace

// Each row: what arrives, and the answers the listener hands on with the values each carries.
// The window shows the first answer of a cycle; for every record that answer carries, its value
// there is the history row's and the state message's, and a record it lacks is empty in the row
// and null in the message while the window keeps its last value.
TEST(EineLesung, FensterVerlaufUndMqttStimmenUeberein)
{
    struct Fall {
        const char* name;
        QStringList stuecke;
        std::vector<std::pair<QString, std::map<int, QString>>> erwartet;
        /// The next answer stands in the same cycle: the window shows its values where the first
        /// one lacks a record (the first occurrence of a key wins).
        bool gemischt = false;
    };
    const QStringList a = vAntwort(S1, 1), b = vAntwort(S2, 2);
    const auto ohne = [](QStringList z, int nr, qsizetype ab, qsizetype bis) {
        z[nr - 1].remove(ab, bis - ab);
        return z.join(QString());
    };
    const auto ersetzt = [](QStringList z, int nr, const QString& neu) {
        z[nr - 1] = neu;
        return z.join(QString());
    };
    const std::vector<Fall> faelle = {
        {"clean answers",
         {a.join(QString()), QStringLiteral("|"), b.join(QString())},
         {{S1, werteVon(1)}, {S2, werteVon(2)}}},
        {"two answers in one piece", {a.join(QString()) + b.join(QString())}, {{S1, werteVon(1)}, {S2, werteVon(2)}}},
        {"a line cut at its start",
         {ohne(a, 3, 0, 18), QStringLiteral("|"), b.join(QString())},
         {{S1, werteVon(1)}, {S2, werteVon(2)}}},
        {"a line cut inside its key",
         {ohne(a, 3, 0, 20), QStringLiteral("|"), b.join(QString())},
         {{S1, werteVon(1, {3})}, {S2, werteVon(2)}}},
        {"a line cut inside its value",
         {ohne(a, 3, 24, a[2].size()), QStringLiteral("|"), b.join(QString())},
         {{S1,
           [] {
               auto w = werteVon(1);
               w[3] = QStringLiteral("1") + S1.first(8);  // as the cycle's scan reads it, up to the next ";"
               return w;
           }()},
          {S2, werteVon(2)}}},
        {"an answer cut inside a line, then the next one",
         {a.mid(0, 4).join(QString()) + a[4].first(25) + b.join(QString())},
         {{S1,
           [] {
               auto w = werteVon(1);
               for (int i = 6; i <= 17; ++i)
                   w.erase(i);
               w[5] = QStringLiteral("10") + S2.first(8);
               return w;
           }()},
          {S2, werteVon(2)}},
         true},
        {"a garbled key",
         {ersetzt(a, 5,
                  zeile(S1, u'V', 5, QStringLiteral("105")).replace(QStringLiteral("V005"), QStringLiteral("V0X5"))),
          QStringLiteral("|"), b.join(QString())},
         {{S1, werteVon(1, {5})}, {S2, werteVon(2)}}},
        {"a missing line",
         {ersetzt(a, 5, QString()), QStringLiteral("|"), b.join(QString())},
         {{S1, werteVon(1, {5})}, {S2, werteVon(2)}}},
        {"V017 in the next cycle", {a.mid(0, 16).join(QString()), QStringLiteral("|"), a[16]}, {{S1, werteVon(1)}}},
        {"without V017",
         {vAntwort(S1, 1, 16).join(QString()), QStringLiteral("|"), QStringLiteral("|")},
         {{S1, werteVon(1, {}, 16)}}},
        {"the same answer three times",
         {a.join(QString()), a.join(QString()), QStringLiteral("|"), a.join(QString())},
         {{S1, werteVon(1)}}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Empfangsweg w;
        // A value that no answer of the rows carries: a record an answer lacks leaves it in the
        // window.
        w.t.z().VWert.fill(QStringLiteral("alt"));
        std::vector<WerteTabelle> gezeigt;  // VWert in each cycle that reports a new answer
        QObject::connect(&w.zyklus, &Zyklus::neueVAntwort, [&](const VAntwort&) { gezeigt.push_back(w.t.z().VWert); });
        w.spiele(f.stuecke);

        // An answer that comes again is handed on again, but recorded once.
        w.antworten.erase(std::unique(w.antworten.begin(), w.antworten.end(),
                                      [](const VAntwort& x, const VAntwort& y) {
                                          return x.reglerDatum == y.reglerDatum && x.reglerZeit == y.reglerZeit;
                                      }),
                          w.antworten.end());
        ASSERT_EQ(w.antworten.size(), f.erwartet.size());
        ASSERT_EQ(w.reihen.size(), f.erwartet.size());
        for (std::size_t k = 0; k < f.erwartet.size(); ++k) {
            SCOPED_TRACE(k);
            const auto& [stempel, werte] = f.erwartet[k];
            const VAntwort& antwort = w.antworten[k];
            EXPECT_EQ(antwort.reglerDatum + u';' + antwort.reglerZeit, stempel);
            for (int i = 1; i <= 20; ++i)
                EXPECT_EQ(antwort.werte[i], werte.count(i) ? werte.at(i) : QString()) << i;
            EXPECT_EQ(w.reihen[k], reihe(stempel, werte));
        }
        // The window's answer, the first of the buffer in its cycle: the values of the records
        // it carries are the listener's, and so the row's and the message's.
        ASSERT_FALSE(gezeigt.empty());
        const WerteTabelle& fenster = gezeigt.front();
        const auto& [stempel, werte] = f.erwartet.front();
        WerteTabelle nurEigene;
        for (int i = 1; i <= 20; ++i) {
            if (werte.count(i)) {
                EXPECT_EQ(fenster[i], werte.at(i)) << i;
                nurEigene[i] = fenster[i];
            } else if (i <= 17 && !f.gemischt) {
                EXPECT_EQ(fenster[i], "alt") << "kept from before: " << i;
            }
        }
        EXPECT_EQ(Nachricht::zustand(w.antworten.front().werte, stempel.first(8), stempel.last(8)),
                  Nachricht::zustand(nurEigene, stempel.first(8), stempel.last(8)));
    }
}

// The daily file holds every record that came, whatever the stamps and pauses of its answer,
// and never a line of another day.
TEST(EineLesung, TagesdateiMitJedemSatzDerKam)
{
    const QString tag = QStringLiteral("03.01.27");
    const auto gestempelt = [&](int wechsel) {
        // A controller that stamps each line as it sends it: the second turns behind `wechsel`.
        QStringList z = aAntwort(QStringLiteral("04.01.27;10:40:00"), tag);
        for (int i = wechsel + 1; i < z.size(); ++i)
            z[i].replace(QStringLiteral("10:40:00"), QStringLiteral("10:40:01"));
        return z.join(QString());
    };
    const QStringList ganz = aAntwort(QStringLiteral("04.01.27;10:40:00"), tag);
    struct Fall {
        const char* name;
        QStringList stuecke;
        int zeilen;  // of A270103.csv
        int andere = -1;  // of A270104.csv, -1: none
    };
    const std::vector<Fall> faelle = {
        {"the stamp turns after A009", {gestempelt(9)}, 17},
        {"the stamp turns after A016", {gestempelt(16)}, 17},
        {"a pause after A005, then the rest",
         {ganz.mid(0, 6).join(QString()), QStringLiteral("|"), QStringLiteral("|"), QStringLiteral("|"),
          ganz.mid(6).join(QString())},
         17},
        {"a lost A000 between two days",
         {ganz.join(QString())
          + aAntwort(QStringLiteral("05.01.27;10:40:00"), QStringLiteral("04.01.27")).mid(1).join(QString())},
         17},
        {"two days",
         {ganz.join(QString())
          + aAntwort(QStringLiteral("05.01.27;10:40:00"), QStringLiteral("04.01.27")).join(QString())},
         17,
         17},
        {"an older controller's short day, then another day without its A000",
         {aAntwort(QStringLiteral("04.01.27;10:40:00"), tag, 14).join(QString())
          + aAntwort(QStringLiteral("05.01.27;10:40:00"), QStringLiteral("04.01.27")).mid(1).join(QString())},
         14},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Empfangsweg w;
        w.spiele(f.stuecke);
        const QByteArray inhalt = w.tag("A270103.csv");
        EXPECT_EQ(inhalt.count("\r\n"), f.zeilen) << inhalt.constData();
        EXPECT_EQ(inhalt.count("05.01.27"), 0) << "no line of another day";
        EXPECT_EQ(w.tag("A270104.csv").count("\r\n"), qMax(0, f.andere));
    }
}
