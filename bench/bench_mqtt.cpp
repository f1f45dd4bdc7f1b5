// The cycle with a new V answer in the buffer, without MQTT and with the bridge connected to a
// broker that refuses (nothing listens on the port) or never answers (a port on this machine that
// takes the connection and says nothing); and the publish path of one state message. WARMEX_BENCH_BROKER=host:port adds
// the same against a broker that is there.
#include <QCoreApplication>
#include <QSysInfo>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/programm.h"
#include "bench/benchhilfen.h"
#include "kern/zyklus.h"
#include "mqtt/bruecke.h"
#include "mqtt/verbindung.h"
#include "tests/freierport.h"

using namespace warmex;
using warmex::test::freierPort;

namespace {

// The order matters: the benchmarks cast their argument, 0 to 3, straight to this type, and their
// ArgName texts list the cases in the same order.
enum class Ziel { Aus, Abgewiesen, Schwarzes_Loch, Broker };

/// A port on loopback that listens but never accepts: the connection is made by the system and
/// no byte ever comes back.
quint16 stummerPort()
{
    static const quint16 port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t laenge = sizeof a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &laenge) != 0)
            return quint16(0);
        return quint16(ntohs(a.sin_port));  // the socket stays open for the whole run
    }();
    return port;
}

std::optional<MqttAdresse> adresse(Ziel z)
{
    switch (z) {
    case Ziel::Aus:
        return std::nullopt;
    case Ziel::Abgewiesen:
        return MqttAdresse{false, QStringLiteral("127.0.0.1"), freierPort()};
    case Ziel::Schwarzes_Loch:
        return MqttAdresse{false, QStringLiteral("127.0.0.1"), stummerPort()};
    case Ziel::Broker:
        if (const QString b = qEnvironmentVariable("WARMEX_BENCH_BROKER"); !b.isEmpty())
            return leseMqttAdresse(QStringLiteral("mqtt://") + b);
        return std::nullopt;
    }
    return std::nullopt;
}

// Members are destroyed from the last to the first, so the bridge goes before the connection it
// was built on, and both before the cycle and the program.
struct Aufbau {
    std::unique_ptr<Programm> programm;
    std::unique_ptr<Zyklus> zyklus;
    std::unique_ptr<Verbindung> verbindung;
    std::unique_ptr<Bruecke> bruecke;

    explicit Aufbau(Ziel z)
    {
        Umgebung u;
        u.simulation = true;
        u.datenWurzel = QStringLiteral("/nonexistent");
        programm = std::make_unique<Programm>(std::move(u));
        programm->zustand().PWert[0] = QStringLiteral("Anlauf IO");  // no start-up request
        zyklus = std::make_unique<Zyklus>(programm->kontext());
        // Without an address `verbindung` and `bruecke` stay null and nothing is connected to the
        // cycle's signal, which gives the figure to compare with.
        if (const auto a = adresse(z)) {
            MqttZugang zugang{*a, {}, {}, {}, QStringLiteral("warmex-bench")};
            const MqttGeraet g = mqttGeraet(QSysInfo::machineHostName(), QStringLiteral("warmex/bench"));
            verbindung = std::make_unique<Verbindung>(zugang, Nachricht::statusThema(g));
            bruecke = std::make_unique<Bruecke>(*verbindung, g, true);
            // Both objects live in the same thread, so nimmV runs directly within the emit and its
            // cost falls into whatever is being timed there.
            QObject::connect(zyklus.get(), &Zyklus::neueVAntwort, bruecke.get(), &Bruecke::nimmV);
            verbindung->starte();
        }
    }
};

void BM_Zyklus(benchmark::State& state)
{
    const auto z = Ziel(state.range(0));
    if (z == Ziel::Broker && !adresse(z)) {
        state.SkipWithError("WARMEX_BENCH_BROKER not set");
        return;
    }
    Aufbau a(z);
    std::vector<QString> antworten;
    for (int n = 0; n < 4096; ++n)
        antworten.push_back(warmex::bench::vAntwortText(n));
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        a.programm->puffer().setText(antworten[i++ % antworten.size()]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(a.zyklus->schritt(false));
    }
}
BENCHMARK(BM_Zyklus)->ArgName("aus_abgewiesen_schwarzesLoch_broker")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_ZustandVeroeffentlichen(benchmark::State& state)
{
    const auto z = Ziel(state.range(0));
    if (!adresse(z)) {
        state.SkipWithError("WARMEX_BENCH_BROKER not set");
        return;
    }
    Aufbau a(z);
    a.programm->puffer().setText(warmex::bench::vAntwortText(0));
    (void)a.zyklus->schritt(false);
    const VAntwort antwort{QStringLiteral("01.02.26"), QStringLiteral("08:00:00"), a.programm->zustand().VWert};
    for (auto _ : state)
        a.bruecke->nimmV(antwort);
}
BENCHMARK(BM_ZustandVeroeffentlichen)
    ->ArgName("abgewiesen_schwarzesLoch_broker")
    ->DenseRange(1, 3)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // Exists before the benchmarks run, as the Qt objects they create need an application object
    // for their events.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
