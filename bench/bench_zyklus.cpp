// The whole one-second cycle with the receive buffer window shown and a large buffer: at rest,
// and with archive answers in it, whose daily files are then compared with the disk every cycle
// (the writer leaves a file with the same content alone).
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "app/programm.h"
#include "kern/simulation.h"
#include "kern/zyklus.h"

using namespace warmex;

namespace {

void BM_ZyklusFensterOffen(benchmark::State& state, bool archive)
{
    QTemporaryDir wurzel;
    QDir(wurzel.path()).mkpath(QStringLiteral("Archiv"));
    Umgebung u;
    u.simulation = true;
    u.datenWurzel = wurzel.path();
    Programm programm(std::move(u));
    programm.zustand().PWert[0] = QStringLiteral("Anlauf IO");  // no start-up request
    Zyklus zyklus(programm.kontext());
    const QString block
        = archive ? simAntwortText(u"A") + simAntwortText(u"V") : simAntwortText(u"V") + simAntwortText(u"P");
    QString text;
    text.reserve(state.range(0) + block.size());
    while (text.size() < state.range(0))
        text += block;
    programm.puffer().setText(text);
    text.clear();
    benchmark::DoNotOptimize(zyklus.schritt(true));
    for (auto _ : state)
        benchmark::DoNotOptimize(zyklus.schritt(true));
}

void groessen(benchmark::internal::Benchmark* b)
{
    for (long n : {1L << 20, 8L << 20, 32L << 20, 64L << 20})
        b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK_CAPTURE(BM_ZyklusFensterOffen, antworten, false)->Apply(groessen);
BENCHMARK_CAPTURE(BM_ZyklusFensterOffen, archive, true)->Apply(groessen);
BENCHMARK_MAIN();
