// What the receive buffer window's line index costs per change: a chunk appended to a large
// buffer, and one character typed in its middle (which moves every later line start).
#include <benchmark/benchmark.h>

#include "kern/simulation.h"
#include "link/zeilenindex.h"

using namespace warmex;

namespace {

QString fuelle(qsizetype groesse)
{
    const QString block = SimText(u"V") + SimText(u"P");
    QString text;
    text.reserve(groesse + block.size());
    while (text.size() < groesse)
        text += block;
    return text;
}

void AnhaengenAnGrossenPuffer(benchmark::State& state)
{
    QString text = fuelle(state.range(0));
    const QString stueck = fuelle(4093).left(4093);
    ZeilenIndex index;
    index.neu(text);
    for (auto _ : state) {
        const qsizetype von = text.size();
        text += stueck;
        index.aendern(text, von, 0, stueck.size());
        benchmark::DoNotOptimize(index.zeilen());
        state.PauseTiming();
        text.chop(stueck.size());
        index.aendern(text, von, stueck.size(), 0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * stueck.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(AnhaengenAnGrossenPuffer)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

void TippenInDerMitte(benchmark::State& state)
{
    QString text = fuelle(state.range(0));
    ZeilenIndex index;
    index.neu(text);
    const qsizetype mitte = text.size() / 2;
    for (auto _ : state) {
        text.insert(mitte, u'x');
        index.aendern(text, mitte, 0, 1);
        text.remove(mitte, 1);
        index.aendern(text, mitte, 1, 0);
        benchmark::DoNotOptimize(index.zeilen());
    }
}
BENCHMARK(TippenInDerMitte)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

void ZeileFinden(benchmark::State& state)
{
    const QString text = fuelle(state.range(0));
    ZeilenIndex index;
    index.neu(text);
    qsizetype p = 0;
    for (auto _ : state) {
        p = (p + 7919) % text.size();
        benchmark::DoNotOptimize(index.zeileVon(p));
    }
}
BENCHMARK(ZeileFinden)->Arg(64 << 20);

}  // namespace

BENCHMARK_MAIN();
