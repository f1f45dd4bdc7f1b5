// The receive path. BM_EmpfangsLog: the logger alone on chunks of the sizes the serial port
// delivers (a byte or two per event at 19200 baud on an idle machine, a few dozen to a few
// thousand bytes when events queue up), appended to a buffer that already holds megabytes, as it
// does while the receive buffer window is shown. BM_Leitung: controller answers pushed through a
// pseudo terminal as fast as the program takes them, with the main window's cycle running and
// the receive buffer window hidden or shown, flat out and at a steady rate; it reports the rate
// into the buffer (with the window shown: until the window shows it all), the CPU time of the
// program's side, whether every byte came in order, the longest time the GUI thread did not get
// round to a 5 ms timer, and with the window shown the peak memory above idle per received byte
// and the memory left once the window is closed and the next cycle has emptied the buffer.
// BM_TippenInDerMitte: one key typed in the middle of a large buffer in the shown window, until
// the window has repainted (a letter or a line end); keys in a row, or each right after the
// one-second cycle has scanned the buffer.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/resource.h>
#include <thread>

#include "app/programm.h"
#include "app/widgets/form1.h"
#include "common/ansi.h"
#include "common/speicherrueckgabe.h"
#include "common/uhr.h"
#include "kern/empfangspuffer.h"
#include "kern/simulation.h"
#include "kern/zustand.h"
#include "link/empfangslog.h"
#include "link/msscom.h"
#include "link/widgets/form4.h"
#include "link/widgets/pufferansicht.h"
#include "tests/pseudoterminal.h"

using namespace warmex;

namespace {

enum class Daten { Antworten, MitSteuerzeichen };

/// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
qint64 speicher(const char* feld)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& zeile : f.readAll().split('\n')) {
        if (zeile.startsWith(feld) && zeile.size() > qsizetype(qstrlen(feld)) && zeile[qstrlen(feld)] == ':')
            return zeile.mid(qstrlen(feld) + 1).trimmed().split(' ').front().toLongLong() * 1024;
    }
    return 0;
}

/// Starts the peak of resident memory afresh at what is resident now.
void peakZuruecksetzen()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

/// CPU seconds, user and system, of the whole process or of the calling thread.
double cpuSekunden(int wer)
{
    rusage r{};
    getrusage(wer, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

QString strom(Daten daten)
{
    QString block = simAntwortText(u"V") + simAntwortText(u"P");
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
    const bool fensterZeigen = state.range(2) != 0;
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
        Betrieb betrieb(programm.kontext());
        Form1 form1(betrieb);
        if (!fehler.isEmpty() || !programm.com().istOffen()) {
            state.SkipWithError(fehler.toStdString().c_str());
            return;
        }
        if (fensterZeigen) {
            form1.Command16_Click();
            programm.puffer().leeren();
            QCoreApplication::processEvents();
        }

        // Everything inserted is compared with what was sent as it comes, without keeping a copy.
        qsizetype empfangen = 0;
        bool inOrdnung = true;
        QEventLoop schleife;
        QObject::connect(&programm.puffer(), &EmpfangsPuffer::geaendert, &schleife,
                         [&](qsizetype von, qsizetype, qsizetype eingefuegt) {
                             const QByteArray stueck
                                 = zuAnsi(QStringView(programm.puffer().text()).mid(von, eingefuegt));
                             inOrdnung = inOrdnung && empfangen + stueck.size() <= senden.size()
                                         && QByteArrayView(senden).sliced(empfangen, stueck.size()) == stueck;
                             empfangen += stueck.size();
                             if (empfangen >= menge)
                                 schleife.quit();
                         });
        QElapsedTimer seitTakt;
        qint64 laengsteLuecke = 0;
        QTimer takt;
        takt.setInterval(5);
        QObject::connect(&takt, &QTimer::timeout,
                         [&] { laengsteLuecke = std::max(laengsteLuecke, seitTakt.restart()); });
        QTimer::singleShot(120'000, &schleife, &QEventLoop::quit);

        // Idle: what earlier runs left behind is given back first.
        gibFreienSpeicherZurueck();
        const qint64 ruhe = speicher("VmRSS");
        peakZuruecksetzen();
        const double cpuVorher = cpuSekunden(RUSAGE_SELF);
        double cpuSchreiber = 0;
        QElapsedTimer uhr;
        uhr.start();
        seitTakt.start();
        takt.start();
        std::thread schreiber([&] {
            const double vorher = cpuSekunden(RUSAGE_THREAD);
            if (proSekunde == 0) {
                (void)pty.schreibe(senden);
            } else {
                // Paced in 10 ms steps.
                const qsizetype schritt = qsizetype(proSekunde / 100);
                QElapsedTimer seit;
                seit.start();
                for (qsizetype von = 0; von < senden.size(); von += schritt) {
                    if (!pty.schreibe(senden.mid(von, schritt)))
                        break;
                    const qint64 soll = (von + schritt) * 1000 / proSekunde;
                    if (soll > seit.elapsed())
                        std::this_thread::sleep_for(std::chrono::milliseconds(soll - seit.elapsed()));
                }
            }
            cpuSchreiber = cpuSekunden(RUSAGE_THREAD) - vorher;
        });
        schleife.exec();
        takt.stop();
        if (fensterZeigen) {
            // Done once the window shows it all, not only the buffer.
            form1.form4().zeigeEmpfangenes();
            QCoreApplication::processEvents();
        }
        const double sekunden = double(uhr.nsecsElapsed()) / 1e9;
        pty.schliesse();  // ends a writer that is still blocked when bytes went missing
        schreiber.join();
        const double cpu = cpuSekunden(RUSAGE_SELF) - cpuVorher - cpuSchreiber;

        state.SetIterationTime(sekunden);
        state.counters["MB_per_s"] = double(empfangen) / sekunden / 1e6;
        state.counters["cpu_s"] = cpu;
        state.counters["max_gui_gap_ms"] = double(laengsteLuecke);
        state.counters["in_order"] = inOrdnung && empfangen == menge ? 1 : 0;
        if (fensterZeigen) {
            state.counters["peak_B_per_B"] = double(speicher("VmHWM") - ruhe) / double(menge);
            form1.form4().Command2_Click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            form1.Timer1_Timer();
            state.counters["after_close_pct_of_idle"] = 100.0 * double(speicher("VmRSS") - ruhe) / double(ruhe);
        }
        if (!inOrdnung || empfangen != menge)
            state.SkipWithError("bytes lost, added or reordered");
    }
    state.SetBytesProcessed(state.iterations() * menge);
}

void BM_TippenInDerMitte(benchmark::State& state)
{
    QTemporaryDir wurzel;
    Umgebung u;
    u.datenWurzel = wurzel.path();
    u.simulation = true;
    u.zeitgeberLaufen = false;
    u.fehlerAnzeige = [](const QString&, const QString&) {};
    u.beenden = [](int) {};
    Programm programm(std::move(u));
    Betrieb betrieb(programm.kontext());
    Form1 form1(betrieb);
    form1.Command16_Click();
    QString text;
    const QString block = strom(Daten::Antworten);
    text.reserve(state.range(0) + block.size());
    while (text.size() < state.range(0))
        text += block;
    programm.puffer().setText(text);
    text.clear();
    auto* box = form1.form4().findChild<PufferAnsicht*>(QStringLiteral("TextRecv"));
    QCoreApplication::processEvents();
    // As a user does it: scroll to the middle, click there, and type a moment later.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum() / 2);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->viewport()->rect().center());
    QTest::qWait(100);
    // Where the click put the caret, as a share of the buffer (about half).
    state.counters["caret_at"] = double(programm.puffer().position()) / double(programm.puffer().laenge());
    QElapsedTimer erste;
    erste.start();
    QTest::keyClick(box, Qt::Key_X);
    QCoreApplication::processEvents();
    state.counters["first_key_ms"] = double(erste.nsecsElapsed()) / 1e6;
    QTest::keyClick(box, Qt::Key_Backspace);

    const bool nachDemZyklus = state.range(1) != 0;
    const Qt::Key taste = state.range(2) != 0 ? Qt::Key_Return : Qt::Key_X;
    for (auto _ : state) {
        if (nachDemZyklus)
            form1.Timer1_Timer();
        QElapsedTimer uhr;
        uhr.start();
        QTest::keyClick(box, taste);
        QCoreApplication::processEvents();
        state.SetIterationTime(double(uhr.nsecsElapsed()) / 1e9);
        QTest::keyClick(box, Qt::Key_Backspace);
    }
}

}  // namespace

// Arguments: bytes, bytes per second (0: flat out), receive buffer window shown.
BENCHMARK(BM_Leitung)
    ->Args({128 << 20, 0, 0})
    ->Args({12 << 20, 4 << 20, 0})
    ->Args({32 << 20, 0, 1})
    ->Args({12 << 20, 4 << 20, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// Arguments: bytes, the cycle before each key, Return rather than a letter.
BENCHMARK(BM_TippenInDerMitte)
    ->Args({64 << 20, 0, 0})
    ->Args({64 << 20, 1, 0})
    ->Args({64 << 20, 1, 1})
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EmpfangsLog, antworten, Daten::Antworten)->ArgsProduct({{1, 16, 256, 4096}, {0, 8 << 20}});
BENCHMARK_CAPTURE(BM_EmpfangsLog, mit_steuerzeichen, Daten::MitSteuerzeichen)->ArgsProduct({{1, 256, 4096}, {8 << 20}});
int main(int argc, char** argv)
{
    warmex::halteGrosseBloeckeEinzeln();  // as the program does
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
