// The receive logger on chunks of the sizes the serial port delivers (a byte or two per event at
// 19200 baud on an idle machine, a few dozen to a few thousand bytes when events queue up),
// appended to a buffer that already holds megabytes, as it does while the receive buffer window
// is shown.
#include <benchmark/benchmark.h>

#include "app/empfangspuffer.h"
#include "app/simulation.h"
#include "app/zustand.h"
#include "common/uhr.h"
#include "link/empfangslog.h"

using namespace warmex;

namespace {

enum class Daten { Antworten, MitSteuerzeichen };

QString strom(Daten daten)
{
    QString block = SimText(u"V") + SimText(u"P");
    if (daten == Daten::MitSteuerzeichen) {
        // Framed answers: STX, record, ETX; now and then a DLE.
        QString gerahmt;
        for (const QStringView zeile : QStringView(block).split(u'\n')) {
            gerahmt += QChar(2);
            gerahmt += zeile;
            gerahmt += QChar(3);
            gerahmt += QChar(16);
        }
        block = gerahmt;
    }
    return block;
}

void BM_EmpfangsLog(benchmark::State& state, Daten daten)
{
    const qsizetype chunk = state.range(0);
    const qsizetype anfang = state.range(1);
    QString quelle = strom(daten);
    while (quelle.size() < 4 * chunk)
        quelle += quelle;

    Zustand z;
    FesteUhr uhr;
    EmpfangsPuffer puffer;
    const QString grundText(anfang, u'x');
    puffer.setText(grundText);
    puffer.setzeAuswahl(anfang, anfang);
    qsizetype pos = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        if (pos + chunk > quelle.size())
            pos = 0;
        EmpfangsLog(z, uhr, puffer, QStringView(quelle).mid(pos, chunk));
        pos += chunk;
        bytes += chunk;
        // Keep memory bounded: start again from the large buffer now and then, untimed.
        if (puffer.text().size() > anfang + (64 << 20)) {
            state.PauseTiming();
            puffer.setText(grundText);
            puffer.setzeAuswahl(anfang, anfang);
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(bytes);
}

}  // namespace

BENCHMARK_CAPTURE(BM_EmpfangsLog, antworten, Daten::Antworten)
    ->ArgsProduct({{1, 16, 256, 4096}, {0, 8 << 20}});
BENCHMARK_CAPTURE(BM_EmpfangsLog, mit_steuerzeichen, Daten::MitSteuerzeichen)
    ->ArgsProduct({{1, 256, 4096}, {8 << 20}});
BENCHMARK_MAIN();
