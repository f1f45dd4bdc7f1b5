// The emulator's plant: how long a simulated day takes, and building the answers.
#include <benchmark/benchmark.h>

#include "regler/anlage.h"
#include "regler/antworten.h"

using namespace warmex::regler;

namespace {

// One simulated day in one-second steps (what a day-in-a-minute emulator does every minute).
void BM_AnlageEinTag(benchmark::State& state)
{
    Anlage a(QDateTime(QDate(2026, 1, 10), QTime(0, 0), Qt::UTC), 1, Jahreszeit::Winter);
    QDateTime t = a.zeit();
    for (auto _ : state) {
        t = t.addDays(1);
        a.laufeBis(t);
        benchmark::DoNotOptimize(a.innenZehntel());
    }
    state.SetItemsProcessed(state.iterations() * 86400);
}
BENCHMARK(BM_AnlageEinTag)->Unit(benchmark::kMillisecond);

void BM_AntwortV(benchmark::State& state)
{
    const Anlage a(QDateTime(QDate(2026, 1, 10), QTime(8, 0)), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(antwortAuf(u'V', a));
}
BENCHMARK(BM_AntwortV);

}  // namespace

BENCHMARK_MAIN();
