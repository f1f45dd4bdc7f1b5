// From the last byte of a V answer on the line to its state message at a subscriber: a real
// Mosquitto, Warmex without a window on a pseudo terminal, and a subscriber of its own; beside
// it the same payload published by a plain client (as mosquitto_pub does) to the same broker.
// Reports median and 99th percentile of both, and how many answers reached the broker and the
// value history. WARMEX_BENCH_ANTWORTEN sets the number of answers (default 200), sent 0.2 to
// 1.5 s apart.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mosquitto.h>
#include <mutex>
#include <vector>

#include "bench/benchhilfen.h"
#include "tests/freierport.h"
#include "tests/pseudoterminal.h"

using namespace warmex::bench;
using namespace warmex::test;
using Uhr = std::chrono::steady_clock;

namespace {

// Filled by the client library's network thread and searched by the main thread, so both take the
// lock. Messages are appended and none is removed, which keeps an index into the list valid as a
// reading position.
struct Abonnent {
    std::mutex sperre;
    std::vector<std::pair<std::string, Uhr::time_point>> angekommen;  // payload, time

    // The time is taken before the lock, so waiting for a search in progress does not count as
    // latency. The payload is copied by its length because the library frees the message after the
    // callback and does not promise a terminating zero.
    static void beiNachricht(mosquitto*, void* obj, const mosquitto_message* m)
    {
        const auto jetzt = Uhr::now();
        auto* a = static_cast<Abonnent*>(obj);
        std::lock_guard l(a->sperre);
        a->angekommen.emplace_back(std::string(static_cast<const char*>(m->payload), size_t(m->payloadlen)), jetzt);
    }
    /// The arrival of the first message after `ab` that holds `kennzeichen`.
    std::optional<Uhr::time_point> warte(const std::string& kennzeichen, std::size_t& ab, int ms)
    {
        // Polls until the deadline, but returns the time noted at arrival, so the sleep of 100 µs
        // adds nothing to the measured latency. The position `ab` moves past a hit and past
        // messages that did not match; later calls never look at them again. The lock is released
        // before sleeping so that new messages can get in.
        const auto ende = Uhr::now() + std::chrono::milliseconds(ms);
        while (Uhr::now() < ende) {
            {
                std::lock_guard l(sperre);
                for (; ab < angekommen.size(); ++ab) {
                    if (angekommen[ab].first.find(kennzeichen) != std::string::npos)
                        return angekommen[ab++].second;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return std::nullopt;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Unset, not a number, zero or negative all give 200.
    const int anzahl = qEnvironmentVariableIntValue("WARMEX_BENCH_ANTWORTEN") > 0
                           ? qEnvironmentVariableIntValue("WARMEX_BENCH_ANTWORTEN")
                           : 200;
    QTemporaryDir ordner;
    const int port = freierPort();
    QFile konfig(ordner.filePath(QStringLiteral("mosquitto.conf")));
    if (!konfig.open(QIODevice::WriteOnly))
        return 1;
    konfig.write("persistence false\nallow_anonymous true\nlistener " + QByteArray::number(port) + " 127.0.0.1\n");
    // Closing writes out the buffered text before the broker reads it.
    konfig.close();
    QProcess broker;
    broker.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), konfig.fileName()});
    if (!broker.waitForStarted(5000))
        return std::fprintf(stderr, "mosquitto does not start\n"), 1;
    // A started process need not be listening yet, and the connections below are tried just once.
    QThread::msleep(300);

    mosquitto_lib_init();
    Abonnent abo;
    mosquitto* sub = mosquitto_new("bench-sub", true, &abo);
    mosquitto* pub = mosquitto_new("bench-pub", true, nullptr);
    mosquitto_message_callback_set(sub, &Abonnent::beiNachricht);
    if (mosquitto_connect(sub, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS
        || mosquitto_connect(pub, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
        return std::fprintf(stderr, "cannot connect to the broker\n"), 1;
    // The wildcard covers both bench/warmex and bench/pub, so both kinds of message land in the
    // same list, timed by the same callback.
    mosquitto_subscribe(sub, nullptr, "bench/#", 1);
    mosquitto_loop_start(sub);
    mosquitto_loop_start(pub);

    QDir().mkpath(ordner.filePath(QStringLiteral("daten")));
    PseudoTerminal pty;
    QProcess warmex;
    warmex.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), ordner.filePath(QStringLiteral("config")));
    warmex.setProcessEnvironment(env);
    warmex.start(QStringLiteral(WARMEX_PFAD),
                 {QStringLiteral("--headless"), QStringLiteral("--port"), pty.slave(), QStringLiteral("--data-dir"),
                  ordner.filePath(QStringLiteral("daten")), QStringLiteral("--archive-at"), QStringLiteral("off"),
                  QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1:%1").arg(port),
                  QStringLiteral("--mqtt-topic"), QStringLiteral("bench/warmex")});
    if (!warmex.waitForStarted(5000))
        return 1;
    // Until the line is open and the bridge is up: an answer that comes through.
    std::size_t ab = 0;
    bool bereit = false;
    // Each try carries its own time of day, from 23:53:20 (86000 s) on, while the measured answers
    // count up from 00:00:00. A late warm-up message is thus not taken for one of the first
    // measured ones.
    for (int versuch = 0; versuch < 40 && !bereit; ++versuch) {
        (void)pty.lies(50);
        pty.schreibe(vAntwort(86000 + versuch));
        bereit = abo.warte("\"" + QTime(0, 0).addSecs(86000 + versuch).toString(u"HH:mm:ss").toStdString(), ab, 500)
                     .has_value();
    }
    if (!bereit)
        return std::fprintf(stderr, "Warmex publishes nothing\n"), 1;

    std::vector<double> warmexMs, pubMs;
    // The fixed seed gives every run the same sequence of pauses.
    QRandomGenerator zufall(7);
    for (int n = 0; n < anzahl; ++n) {
        (void)pty.lies(0);
        const QByteArray antwort = vAntwort(n);
        // For n = 65 this looks for "00:01:05" including the quotes.
        const std::string stempel = "\"" + QTime(0, 0).addSecs(n).toString(u"HH:mm:ss").toStdString() + "\"";
        pty.schreibe(antwort);
        // Taken once the write has returned, so handing over the bytes is not counted. An answer
        // that stays away for 3 s adds no time to the list.
        const auto gesendet = Uhr::now();
        if (const auto da = abo.warte(stempel, ab, 3000))
            warmexMs.push_back(ms(*da - gesendet));
        // The same payload through a plain client.
        std::string inhalt;
        {
            // The network thread may append meanwhile and move the strings, hence a copy under the
            // lock.
            std::lock_guard l(abo.sperre);
            inhalt = abo.angekommen.empty() ? std::string() : abo.angekommen.back().first;
        }
        // The exclamation mark ends the number: without it, a search for pub1 would also hit
        // pub12.
        const std::string markiert = inhalt + " pub" + std::to_string(n) + "!";
        const auto vorher = Uhr::now();
        mosquitto_publish(pub, nullptr, "bench/pub", int(markiert.size()), markiert.data(), 1, true);
        if (const auto da = abo.warte(" pub" + std::to_string(n) + "!", ab, 3000))
            pubMs.push_back(ms(*da - vorher));
        // 200 to 1499 ms, about 170 s in all for 200 answers.
        QThread::msleep(200 + zufall.bounded(1300));
    }
    QThread::msleep(500);
    warmex.terminate();
    // The history is counted after the process has ended, when it can write no more.
    warmex.waitForFinished(5000);

    qsizetype zeilen = 0;
    for (const QFileInfo& f : QDir(ordner.filePath(QStringLiteral("daten/Verlauf"))).entryInfoList(QDir::Files)) {
        QFile d(f.filePath());
        // One line per file is taken off as its heading: three line ends count as two rows.
        if (d.open(QIODevice::ReadOnly))
            zeilen += d.readAll().count("\r\n") - 1;
    }
    bericht("Warmex (pty -> subscriber)", warmexMs, anzahl);
    bericht("plain publish", pubMs, anzahl);
    std::printf("value history rows: %lld (of %d answers and the %s)\n", static_cast<long long>(zeilen), anzahl,
                "warm-up ones");
    // Forced, because no disconnect was sent that would let the threads end by themselves. The
    // subscriber's thread must be gone before `abo` is destroyed.
    mosquitto_loop_stop(sub, true);
    mosquitto_loop_stop(pub, true);
    broker.terminate();
    broker.waitForFinished(5000);
    return 0;
}
