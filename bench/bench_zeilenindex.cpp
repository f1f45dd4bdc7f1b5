// What the receive buffer window's line index costs per change: a chunk appended to a large
// buffer, and a key typed in its middle (which moves every later line start); and what mapping
// between buffer and shown positions costs, as assistive tools ask for it per key.
#include <benchmark/benchmark.h>

#include "kern/empfangspuffer.h"
#include "kern/simulation.h"
#include "link/zeilenindex.h"

using namespace warmex;

namespace {

QString fuelle(qsizetype groesse)
{
    const QString block = simAntwortText(u"V") + simAntwortText(u"P");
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

/// A key typed in the middle and taken back: a letter, or Return (a line more, and every later
/// line one place on); with `abbilden` also the caret's shown position each time, as a screen
/// reader is told it. In the receive buffer, as the box types: its gap takes the key, so only
/// the index's work is measured, not moving half the text.
void TippenInDerMitte(benchmark::State& state, const char16_t* getippt, bool abbilden)
{
    const QStringView taste(getippt);
    EmpfangsPuffer puffer;
    puffer.setText(fuelle(state.range(0)));
    ZeilenIndex index;
    index.neu(puffer.teile());
    const qsizetype mitte = puffer.laenge() / 2;
    for (auto _ : state) {
        puffer.ersetzen(mitte, 0, taste);
        index.aendern(puffer.teile(), mitte, 0, taste.size());
        if (abbilden)
            benchmark::DoNotOptimize(index.zurAnzeige(puffer.teile(), mitte + taste.size()));
        puffer.ersetzen(mitte, taste.size(), {});
        index.aendern(puffer.teile(), mitte, taste.size(), 0);
        if (abbilden)
            benchmark::DoNotOptimize(index.zurAnzeige(puffer.teile(), mitte));
        benchmark::DoNotOptimize(index.zeilen());
    }
}
BENCHMARK_CAPTURE(TippenInDerMitte, zeichen, u"x", false)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TippenInDerMitte, zeilenende, u"\r\n", false)
    ->Arg(1 << 20)
    ->Arg(64 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TippenInDerMitte, zeichen_und_abbilden, u"x", true)
    ->Arg(1 << 20)
    ->Arg(64 << 20)
    ->Unit(benchmark::kMicrosecond);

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

}  // namespace

BENCHMARK_MAIN();
