// The receive path. BM_EmpfangsLog: the logger alone on chunks of the sizes the serial port
// delivers (a byte or two per event at 19200 baud on an idle machine, a few dozen to a few
// thousand bytes when events queue up), appended to a buffer that already holds megabytes, as it
// does while the receive buffer window is shown. BM_Leitung: controller answers pushed through a
// pseudo terminal as fast as the program takes them, with the main window's cycle running and
// the receive buffer window hidden, flat out and at a steady rate; it reports the rate into the
// buffer, whether every byte came in order, and the longest time the GUI thread did not get round
// to a 5 ms timer.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <thread>

#include "kern/empfangspuffer.h"
#include "app/programm.h"
#include "kern/simulation.h"
#include "app/widgets/form1.h"
#include "kern/zustand.h"
#include "common/ansi.h"
#include "common/uhr.h"
#include "link/empfangslog.h"
#include "link/msscom.h"
#include "tests/pseudoterminal.h"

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

void BM_Leitung(benchmark::State& state)
{
    const qsizetype menge = state.range(0);
    const qint64 proSekunde = state.range(1);  // bytes per second the controller sends; 0: flat out
    QByteArray senden;
    const QByteArray block = zuAnsi(strom(Daten::Antworten));
    while (senden.size() < menge)
        senden += block;
    senden.truncate(menge);

    for (auto _ : state) {
        test::PseudoTerminal pty;
        QTemporaryDir wurzel;
        Umgebung u;
        u.datenWurzel = wurzel.path();
        u.setzePortGeraete(pty.slave());
        QString fehler;
        u.fehlerAnzeige = [&](const QString& text, const QString&) { fehler = text; };
        u.beenden = [](int) {};
        Programm programm(std::move(u));
        Form1 form1(programm.kontext());
        if (!fehler.isEmpty() || !programm.com().istOffen()) {
            state.SkipWithError(fehler.toStdString().c_str());
            return;
        }

        // Everything inserted, collected before the cycle empties the buffer.
        QByteArray empfangen;
        empfangen.reserve(menge);
        QEventLoop schleife;
        QObject::connect(&programm.puffer(), &EmpfangsPuffer::geaendert, &schleife,
                         [&](qsizetype von, qsizetype, qsizetype eingefuegt) {
                             empfangen += zuAnsi(QStringView(programm.puffer().text()).mid(von, eingefuegt));
                             if (empfangen.size() >= menge)
                                 schleife.quit();
                         });
        QElapsedTimer seitTakt;
        qint64 laengsteLuecke = 0;
        QTimer takt;
        takt.setInterval(5);
        QObject::connect(&takt, &QTimer::timeout, [&] {
            laengsteLuecke = std::max(laengsteLuecke, seitTakt.restart());
        });
        QTimer::singleShot(60'000, &schleife, &QEventLoop::quit);

        QElapsedTimer uhr;
        uhr.start();
        seitTakt.start();
        takt.start();
        std::thread schreiber([&] {
            if (proSekunde == 0) {
                (void)pty.schreibe(senden);
                return;
            }
            // Paced in 10 ms steps.
            const qsizetype schritt = qsizetype(proSekunde / 100);
            QElapsedTimer seit;
            seit.start();
            for (qsizetype von = 0; von < senden.size(); von += schritt) {
                if (!pty.schreibe(senden.mid(von, schritt)))
                    return;
                const qint64 soll = (von + schritt) * 1000 / proSekunde;
                if (soll > seit.elapsed())
                    std::this_thread::sleep_for(std::chrono::milliseconds(soll - seit.elapsed()));
            }
        });
        schleife.exec();
        const double sekunden = double(uhr.nsecsElapsed()) / 1e9;
        takt.stop();
        pty.schliesse();  // ends a writer that is still blocked when bytes went missing
        schreiber.join();

        state.SetIterationTime(sekunden);
        state.counters["MB_per_s"] = double(empfangen.size()) / sekunden / 1e6;
        state.counters["max_gui_gap_ms"] = double(laengsteLuecke);
        state.counters["in_order"] = empfangen == senden ? 1 : 0;
        if (empfangen != senden)
            state.SkipWithError("bytes lost, added or reordered");
    }
    state.SetBytesProcessed(state.iterations() * menge);
}

}  // namespace

BENCHMARK(BM_Leitung)
    ->Args({128 << 20, 0})
    ->Args({12 << 20, 4 << 20})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EmpfangsLog, antworten, Daten::Antworten)
    ->ArgsProduct({{1, 16, 256, 4096}, {0, 8 << 20}});
BENCHMARK_CAPTURE(BM_EmpfangsLog, mit_steuerzeichen, Daten::MitSteuerzeichen)
    ->ArgsProduct({{1, 256, 4096}, {8 << 20}});
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
