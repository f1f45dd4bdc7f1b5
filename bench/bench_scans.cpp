// Cost of one cycle's scans on large receive buffers, against one memchr pass over the same
// bytes. The receive buffer window keeps the buffer while it is shown, so it can grow far.
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/archivscan.h"
#include "app/simulation.h"
#include "app/werte.h"

using namespace warmex;

namespace {

enum class Inhalt { Antworten, OhneSchluessel, Archive, ArchiveOhneEnde };

QString fuelle(qsizetype groesse, Inhalt inhalt)
{
    QString block;
    switch (inhalt) {
    case Inhalt::Antworten:
        block = SimText(u"V") + SimText(u"P");
        break;
    case Inhalt::OhneSchluessel:
        // Text that looks like records but carries none of the keys.
        block = QStringLiteral("01.07.11;08:04:41;X001;44;AI00 Temperatur Wohnen\r\n");
        break;
    case Inhalt::Archive:
        block = SimText(u"A") + SimText(u"V");
        break;
    case Inhalt::ArchiveOhneEnde: {
        // Answers that lack A015 to A020, so every pass looks for those keys to the end.
        block = SimText(u"A");
        break;
    }
    }
    QString text;
    text.reserve(groesse + block.size());
    while (text.size() < groesse)
        text += block;
    text.truncate(groesse);
    return text;
}

void zyklus(const QString& puffer)
{
    WerteTabelle P, V;
    ArchivZeilen A;
    int dateien = 0;
    ScanWerte(puffer, u'P', P);
    ScanWerte(puffer, u'V', V);
    ScanArchiv(puffer, A, [&](const QString&) { ++dateien; });
    benchmark::DoNotOptimize(dateien);
    benchmark::DoNotOptimize(P);
}

void BM_Scans(benchmark::State& state, Inhalt inhalt)
{
    const QString puffer = fuelle(state.range(0), inhalt);
    for (auto _ : state)
        zyklus(puffer);
    state.SetBytesProcessed(state.iterations() * puffer.size());
}

void BM_Memchr(benchmark::State& state)
{
    const QString puffer = fuelle(state.range(0), Inhalt::Antworten);
    const char* bytes = reinterpret_cast<const char*>(puffer.constData());
    const std::size_t n = static_cast<std::size_t>(puffer.size()) * sizeof(QChar);
    for (auto _ : state) {
        const void* p = std::memchr(bytes, '\x7f', n);  // never found: one full pass
        benchmark::DoNotOptimize(p);
    }
    state.SetBytesProcessed(state.iterations() * puffer.size());
}

}  // namespace

BENCHMARK_CAPTURE(BM_Scans, antworten, Inhalt::Antworten)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20);
BENCHMARK_CAPTURE(BM_Scans, ohne_schluessel, Inhalt::OhneSchluessel)->Arg(8 << 20);
BENCHMARK_CAPTURE(BM_Scans, archive, Inhalt::Archive)->Arg(64 << 10)->Arg(8 << 20);
BENCHMARK_CAPTURE(BM_Scans, archive_ohne_a015, Inhalt::ArchiveOhneEnde)->Arg(64 << 10)->Arg(8 << 20);
BENCHMARK(BM_Memchr)->Arg(64 << 10)->Arg(8 << 20);
BENCHMARK_MAIN();
