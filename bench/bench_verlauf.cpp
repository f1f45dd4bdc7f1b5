// The value history: opening a day and a week of rows recorded every two seconds, thinned to the
// chart's columns (four curves and three on-bands), and what one recorded row costs the cycle.
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>

#include "common/logbuch.h"
#include "common/uhr.h"
#include "kern/werte.h"
#include "verlauf/verlaufsdaten.h"
#include "verlauf/verlaufsschreiber.h"

using namespace warmex;

namespace {

constexpr int Spalten = 1200;  // a wide chart
// First of the seven days written below. Both openings start here, so the one-day run reads only
// the first of the week's files.
const QDate ErsterTag(2026, 2, 1);

/// A week of files under one folder, written once per run.
QString wochenordner()
{
    // Declared before `fertig` because its initialiser already needs the path. Being static, the
    // folder outlives each benchmark run and is removed when the program ends.
    static QTemporaryDir dir;
    static const bool fertig = [] {
        WerteTabelle VWert;
        for (int i = 1; i <= 16; ++i)
            VWert[i] = QStringLiteral("1");
        for (int t = 0; t < 7; ++t) {
            const QDate tag = ErsterTag.addDays(t);
            QByteArray bytes = verlaufsKopf();
            // 43,200 rows a day. With 1200 columns that is 36 rows to a column for one day and 252
            // for the week.
            for (int s = 0; s < 86'400; s += 2) {
                // One wave lasts about 31,400 s, so a day holds under three. The cast drops the
                // fraction, which keeps the value within 181 to 219.
                VWert[1] = QString::number(200 + int(20 * std::sin(s / 5000.0)));
                // Climbs by one every 1000 s, from -30 at midnight to 56 in the last row, so
                // negative numbers are covered too.
                VWert[2] = QString::number(-30 + s / 1000);
                // On for ten minutes, then off for twenty: s = 0 to 598 gives 1, 600 to 1798 gives
                // 0. That makes 48 separate on-times a day.
                VWert[5] = QString::number((s / 600) % 3 == 0 ? 1 : 0);
                const QDateTime pc(tag, QTime(0, 0).addSecs(s));
                bytes += verlaufsZeile(pc, pc.toString("dd.MM.yy"), pc.toString("hh:mm:ss"), VWert);
            }
            QFile f(verlaufsdatei(dir.path(), tag));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                return false;
        }
        return true;
    }();
    // Ends the run, since timings over missing or cut files would mean nothing.
    if (!fertig)
        std::abort();
    return dir.path();
}

// The callers fetch `ordner` before the timed loop starts, so writing the week is not counted.
void zeige(const QString& ordner, int tage, benchmark::State& state)
{
    std::size_t zeilen = 0, punkte = 0;
    for (auto _ : state) {
        const std::vector<Verlaufspunkt> p = leseVerlauf(ordner, ErsterTag, tage);
        const qint64 von = QDateTime(ErsterTag, QTime(0, 0)).toMSecsSinceEpoch();
        const qint64 bis = QDateTime(ErsterTag.addDays(tage), QTime(0, 0)).toMSecsSinceEpoch();
        // Reset each pass, so the counter reports one opening and not the sum of all passes.
        punkte = 0;
        for (Kurve k : {Kurve::Raum, Kurve::Aussen, Kurve::Wasser, Kurve::Vorlauf})
            punkte += std::size_t(verdichte(p, k, von, bis, Spalten).size());
        for (Ausgang a : {Ausgang::Brenner, Ausgang::Wasserpumpe, Ausgang::Heizpumpe})
            punkte += std::size_t(einZeiten(p, a, von, bis, Spalten).size());
        zeilen = p.size();
        benchmark::DoNotOptimize(punkte);
    }
    state.counters["zeilen"] = double(zeilen);
    state.counters["punkte"] = double(punkte);
}

void BM_TagOeffnen(benchmark::State& state) { zeige(wochenordner(), 1, state); }
void BM_WocheOeffnen(benchmark::State& state) { zeige(wochenordner(), 7, state); }

/// One new V answer recorded: the row built and appended to the day's file.
void BM_ZeileAufzeichnen(benchmark::State& state)
{
    QTemporaryDir dir;
    FesteUhr uhr(QDateTime(ErsterTag, QTime(8, 0)));
    // Same day and time as the clock above.
    VAntwort antwort{QStringLiteral("01.02.26"), QStringLiteral("08:00:00"), {}};
    for (int i = 1; i <= 16; ++i)
        antwort.werte[i] = QString::number(i * 7);
    Verlaufsschreiber schreiber(uhr, dir.filePath(QStringLiteral("Verlauf")), Logbuch::standard());
    for (auto _ : state)
        schreiber.nimm(antwort);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_TagOeffnen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WocheOeffnen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZeileAufzeichnen)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
