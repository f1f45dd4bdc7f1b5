// What the receive buffer window's line index costs per change: a chunk appended to a large
// buffer, and one character typed in its middle (which moves every later line start); and what
// mapping between buffer and shown positions costs, as assistive tools ask for it per key.
#include <benchmark/benchmark.h>

#include "kern/empfangspuffer.h"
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
    // In the receive buffer, as the box types: its gap takes the key, so only the index's work
    // is measured, not moving half the text.
    EmpfangsPuffer puffer;
    puffer.setText(fuelle(state.range(0)));
    ZeilenIndex index;
    index.neu(puffer.teile());
    const qsizetype mitte = puffer.laenge() / 2;
    for (auto _ : state) {
        puffer.ersetzen(mitte, 0, u"x");
        index.aendern(puffer.teile(), mitte, 0, 1);
        puffer.ersetzen(mitte, 1, {});
        index.aendern(puffer.teile(), mitte, 1, 0);
        benchmark::DoNotOptimize(index.zeilen());
    }
}
BENCHMARK(TippenInDerMitte)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

/// Return typed in the middle: a line more, and every later line one place on.
void ZeilenumbruchInDerMitte(benchmark::State& state)
{
    EmpfangsPuffer puffer;
    puffer.setText(fuelle(state.range(0)));
    ZeilenIndex index;
    index.neu(puffer.teile());
    const qsizetype mitte = puffer.laenge() / 2;
    for (auto _ : state) {
        puffer.ersetzen(mitte, 0, u"\r\n");
        index.aendern(puffer.teile(), mitte, 0, 2);
        puffer.ersetzen(mitte, 2, {});
        index.aendern(puffer.teile(), mitte, 2, 0);
        benchmark::DoNotOptimize(index.zeilen());
    }
}
BENCHMARK(ZeilenumbruchInDerMitte)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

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

/// One shown position and its buffer position back, and a few shown characters around it, at
/// places spread over the buffer.
void Abbilden(benchmark::State& state)
{
    const QString text = fuelle(state.range(0));
    ZeilenIndex index;
    index.neu(text);
    qsizetype p = 0;
    for (auto _ : state) {
        p = (p + 7919 * 1031) % text.size();
        const qsizetype anzeige = index.zurAnzeige(text, p);
        benchmark::DoNotOptimize(index.zumPuffer(text, anzeige));
        benchmark::DoNotOptimize(index.anzeigeText(text, anzeige, anzeige + 40));
        benchmark::DoNotOptimize(index.anzeigeLaenge(text));
    }
}
BENCHMARK(Abbilden)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

/// A key typed in the middle, and the caret's shown position, as a screen reader is told it.
void TippenUndAbbilden(benchmark::State& state)
{
    EmpfangsPuffer puffer;
    puffer.setText(fuelle(state.range(0)));
    ZeilenIndex index;
    index.neu(puffer.teile());
    const qsizetype mitte = puffer.laenge() / 2;
    for (auto _ : state) {
        puffer.ersetzen(mitte, 0, u"x");
        index.aendern(puffer.teile(), mitte, 0, 1);
        benchmark::DoNotOptimize(index.zurAnzeige(puffer.teile(), mitte + 1));
        puffer.ersetzen(mitte, 1, {});
        index.aendern(puffer.teile(), mitte, 1, 0);
        benchmark::DoNotOptimize(index.zurAnzeige(puffer.teile(), mitte));
    }
}
BENCHMARK(TippenUndAbbilden)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
