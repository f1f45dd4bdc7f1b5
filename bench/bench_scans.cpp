// Cost of one cycle's scans on large receive buffers, against one memchr pass over the same
// bytes. The receive buffer window keeps the buffer while it is shown, so it can grow far.
//
// Counters: ns_je_MB is the cycle's time per MiB of characters (it must not grow with the
// buffer), x_memchr the cycle's time over one memchr pass across the same buffer's bytes,
// measured in the same run right before.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "kern/archivscan.h"
#include "kern/empfangspuffer.h"
#include "kern/scanstand.h"
#include "kern/simulation.h"
#include "kern/tagesdateischreiber.h"
#include "kern/werte.h"
#include "kern/zyklusscan.h"

using namespace warmex;

namespace {

enum class Inhalt {
    Antworten,  // V and P answers, over and over
    OhneSchluessel,  // record lines that carry none of the keys
    Archive,  // archive answers between V answers: far more than the 62 passes
    ArchiveOhneA015,  // archive answers only, each lacking A015 to A020
    ArchiveA015Spaet,  // as before, with one complete answer at the very end
    ArchiveVoll,  // archive answers with every key A001 to A020
};

QString zeile(const char* id, const char* wert)
{
    return QStringLiteral("02.07.11;09:25:41;%1;%2;[°C] Temperatur\r\n").arg(QLatin1String(id), QLatin1String(wert));
}

QString volleArchivAntwort()
{
    QString a = zeile("A000", "01.07.11");
    for (int i = 1; i <= 20; ++i)
        a += zeile(QStringLiteral("A%1").arg(i, 3, 10, QChar(u'0')).toLatin1().constData(), "17");
    return a;
}

QString fuelle(qsizetype groesse, Inhalt inhalt)
{
    QString block;
    switch (inhalt) {
    case Inhalt::Antworten:
        block = simAntwortText(u"V") + simAntwortText(u"P");
        break;
    case Inhalt::OhneSchluessel:
        block = QStringLiteral("01.07.11;08:04:41;X001;44;AI00 Temperatur Wohnen\r\n");
        break;
    case Inhalt::Archive:
        block = simAntwortText(u"A") + simAntwortText(u"V");
        break;
    case Inhalt::ArchiveOhneA015:
    case Inhalt::ArchiveA015Spaet:
        block = simAntwortText(u"A");  // the canned answer stops at A014
        break;
    case Inhalt::ArchiveVoll:
        block = volleArchivAntwort();
        break;
    }
    QString text;
    text.reserve(groesse + block.size());
    while (text.size() < groesse)
        text += block;
    text.truncate(groesse);
    if (inhalt == Inhalt::ArchiveA015Spaet) {
        const QString ende = volleArchivAntwort();
        text.replace(std::max<qsizetype>(0, groesse - ende.size()), ende.size(), ende);
        text.truncate(groesse);
    }
    return text;
}

struct Ergebnis {
    WerteTabelle P, V;
    ArchivZeilen A;
    int dateien = 0;
};

void zyklus(const QString& puffer, Ergebnis& r)
{
    scanZyklus(puffer, r.P, r.V, r.A, [&](const QString&) { ++r.dateien; });
}

double memchrNs(const QString& puffer)
{
    const char* bytes = reinterpret_cast<const char*>(puffer.constData());
    const std::size_t n = static_cast<std::size_t>(puffer.size()) * sizeof(QChar);
    std::vector<double> zeiten;
    const int laeufe = puffer.size() > (1 << 20) ? 15 : 201;
    for (int i = 0; i < laeufe; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const void* p = std::memchr(bytes, '\x7f', n);  // never found: one full pass
        benchmark::DoNotOptimize(p);
        const auto t1 = std::chrono::steady_clock::now();
        zeiten.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    std::nth_element(zeiten.begin(), zeiten.begin() + laeufe / 2, zeiten.end());
    return zeiten[laeufe / 2];
}

void BM_Zyklus(benchmark::State& state, Inhalt inhalt)
{
    const QString puffer = fuelle(state.range(0), inhalt);
    const double memchr = memchrNs(puffer);
    Ergebnis r;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        r = Ergebnis();
        zyklus(puffer, r);
        benchmark::DoNotOptimize(r);
    }
    const auto t1 = std::chrono::steady_clock::now();
    const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / double(state.iterations());
    state.counters["ns_je_MB"] = ns / (double(puffer.size()) / (1 << 20));
    state.counters["x_memchr"] = ns / memchr;
    state.counters["memchr_us"] = memchr / 1000;
    state.counters["dateien"] = r.dateien;
    state.SetBytesProcessed(state.iterations() * puffer.size());
}

// The single scans, to see where a cycle's time goes.
void BM_ScanWerte(benchmark::State& state, Inhalt inhalt, char familie)
{
    const QString puffer = fuelle(state.range(0), inhalt);
    WerteTabelle t;
    for (auto _ : state) {
        ScanWerte(puffer, QChar::fromLatin1(familie), t);
        benchmark::DoNotOptimize(t);
    }
}

void BM_ScanArchiv(benchmark::State& state, Inhalt inhalt)
{
    const QString puffer = fuelle(state.range(0), inhalt);
    ArchivZeilen a;
    for (auto _ : state) {
        int dateien = 0;
        ScanArchiv(puffer, a, [&](const QString&) { ++dateien; });
        benchmark::DoNotOptimize(dateien);
    }
}

// The archive writer as the cycle drives it: an answer that stays in the buffer (same bytes, the
// file is only read and compared) and a new answer every time (the file is replaced).
void BM_Tagesarchiv(benchmark::State& state, bool gleich)
{
    QTemporaryDir ordner;
    Tagesdateischreiber archiv(ordner.path());
    ArchivZeilen a;
    ScanArchiv(volleArchivAntwort(), a, [](const QString&) {});
    int n = 0;
    for (auto _ : state) {
        if (!gleich)
            a[20] = QString::number(++n);
        benchmark::DoNotOptimize(archiv.schreibe(QStringLiteral("A110701"), a));
    }
}

// The cycle with the receive buffer window shown: the buffer stays and grows. `gehalten`: with
// what the last cycle found kept (the cycle's own path); otherwise the full scan as before.
void BM_Leerlauf(benchmark::State& state, Inhalt inhalt, bool gehalten)
{
    EmpfangsPuffer puffer;
    puffer.setText(fuelle(state.range(0), inhalt));
    ScanStand stand(puffer);
    Ergebnis r;
    auto zyklus = [&] {
        r.dateien = 0;
        if (gehalten)
            stand.scanne(puffer.teile(), r.P, r.V, r.A, [&](const QString&) { ++r.dateien; });
        else
            scanZyklus(puffer.teile(), r.P, r.V, r.A, [&](const QString&) { ++r.dateien; });
    };
    zyklus();
    for (auto _ : state) {
        zyklus();
        benchmark::DoNotOptimize(r);
    }
    state.counters["dateien"] = r.dateien;
}

// A cycle after 4 KB more arrived at the end.
void BM_Nach4KB(benchmark::State& state, Inhalt inhalt)
{
    EmpfangsPuffer puffer;
    puffer.setText(fuelle(state.range(0), inhalt));
    const QString neu = fuelle(4096, inhalt);
    ScanStand stand(puffer);
    Ergebnis r;
    auto zyklus = [&] {
        r.dateien = 0;
        stand.scanne(puffer.teile(), r.P, r.V, r.A, [&](const QString&) { ++r.dateien; });
    };
    zyklus();
    for (auto _ : state) {
        puffer.setzeAuswahl(puffer.laenge(), puffer.laenge());
        puffer.empfangen(neu);
        zyklus();
        benchmark::DoNotOptimize(r);
    }
    state.counters["dateien"] = r.dateien;
}

// A key typed in the middle of the buffer, then a cycle: the keys are collected again from there.
void BM_GetipptInDerMitte(benchmark::State& state, Inhalt inhalt)
{
    EmpfangsPuffer puffer;
    puffer.setText(fuelle(state.range(0), inhalt));
    ScanStand stand(puffer);
    Ergebnis r;
    auto zyklus = [&] { stand.scanne(puffer.teile(), r.P, r.V, r.A, [&](const QString&) { ++r.dateien; }); };
    zyklus();
    const qsizetype mitte = puffer.laenge() / 2;
    for (auto _ : state) {
        puffer.setzeAuswahl(mitte, mitte);
        puffer.einfuegen(u"x");
        zyklus();
        benchmark::DoNotOptimize(r);
    }
}

void grosseGroessen(benchmark::internal::Benchmark* b)
{
    for (long n : {1L << 20, 8L << 20, 32L << 20, 64L << 20})
        b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

void groessen(benchmark::internal::Benchmark* b)
{
    for (long n : {1L << 10, 64L << 10, 1L << 20, 8L << 20})
        b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Zyklus, antworten, Inhalt::Antworten)->Apply(groessen);
BENCHMARK_CAPTURE(BM_Zyklus, ohne_schluessel, Inhalt::OhneSchluessel)->Apply(groessen);
BENCHMARK_CAPTURE(BM_Zyklus, archive, Inhalt::Archive)->Apply(groessen);
BENCHMARK_CAPTURE(BM_Zyklus, archive_ohne_a015, Inhalt::ArchiveOhneA015)->Apply(groessen);
BENCHMARK_CAPTURE(BM_Zyklus, archive_a015_spaet, Inhalt::ArchiveA015Spaet)->Apply(groessen);
BENCHMARK_CAPTURE(BM_Zyklus, archive_voll, Inhalt::ArchiveVoll)->Apply(groessen);

BENCHMARK_CAPTURE(BM_ScanWerte, p_antworten, Inhalt::Antworten, 'P')->Arg(8 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScanWerte, v_antworten, Inhalt::Antworten, 'V')->Arg(8 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScanArchiv, antworten, Inhalt::Antworten)->Arg(8 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScanArchiv, archive_ohne_a015, Inhalt::ArchiveOhneA015)
    ->Arg(8 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScanArchiv, archive_a015_spaet, Inhalt::ArchiveA015Spaet)
    ->Arg(8 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Tagesarchiv, gleicher_inhalt, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Tagesarchiv, neuer_inhalt, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Leerlauf, antworten, Inhalt::Antworten, true)->Apply(grosseGroessen);
BENCHMARK_CAPTURE(BM_Leerlauf, archive, Inhalt::Archive, true)->Apply(grosseGroessen);
BENCHMARK_CAPTURE(BM_Leerlauf, antworten_voller_scan, Inhalt::Antworten, false)->Apply(grosseGroessen);
BENCHMARK_CAPTURE(BM_Leerlauf, archive_voller_scan, Inhalt::Archive, false)->Apply(grosseGroessen);
// Fixed iterations: the buffer grows by 4 KB with each.
BENCHMARK_CAPTURE(BM_Nach4KB, antworten, Inhalt::Antworten)->Apply(grosseGroessen)->Iterations(300);
BENCHMARK_CAPTURE(BM_Nach4KB, archive, Inhalt::Archive)->Apply(grosseGroessen)->Iterations(300);
BENCHMARK_CAPTURE(BM_GetipptInDerMitte, antworten, Inhalt::Antworten)->Arg(32 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
