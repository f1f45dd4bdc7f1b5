// The web page's speed: from the last byte of a V answer on a pseudo terminal to its state on a
// page's push connection (the stream the page's EventSource reads), with Warmex without a window;
// and how long a day, the list of days and a year take to answer with 3,650 daily files in the
// folder. Reports median, 99th percentile and maximum. WARMEX_BENCH_ANTWORTEN sets the number of
// answers (default 200), sent 0.2 to 1.5 s apart.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/benchhilfen.h"
#include "tests/freierport.h"
#include "tests/pseudoterminal.h"

using namespace warmex::bench;
using namespace warmex::test;
using Uhr = std::chrono::steady_clock;

namespace {

/// Reads the stream until `kennzeichen` appears after what was read before; its arrival time.
std::optional<Uhr::time_point> warte(QTcpSocket& s, QByteArray& da, const QByteArray& kennzeichen, int ms)
{
    const auto ende = Uhr::now() + std::chrono::milliseconds(ms);
    while (Uhr::now() < ende) {
        if (const qsizetype i = da.indexOf(kennzeichen); i >= 0) {
            da.remove(0, i + kennzeichen.size());
            return Uhr::now();
        }
        if (s.waitForReadyRead(1))
            da += s.readAll();
    }
    return std::nullopt;
}

/// One GET on a connection of its own; the time to the whole answer, or a negative number.
double frage(quint16 port, const QByteArray& pfad)
{
    QTcpSocket s;
    const auto start = Uhr::now();
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(2000))
        return -1;
    s.write("GET " + pfad + " HTTP/1.1\r\nHost: b\r\n\r\n");
    // Until the body has its Content-Length.
    QByteArray da;
    for (;;) {
        if (const qsizetype ende = da.indexOf("\r\n\r\n"); ende >= 0) {
            const qsizetype cl = da.indexOf("Content-Length: ");
            if (cl >= 0 && da.size() >= ende + 4 + da.mid(cl + 16, da.indexOf("\r\n", cl) - cl - 16).toInt())
                break;
        }
        if (!s.waitForReadyRead(2000))
            break;
        da += s.readAll();
    }
    return da.startsWith("HTTP/1.1 200") ? ms(Uhr::now() - start) : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int anzahl = qEnvironmentVariableIntValue("WARMEX_BENCH_ANTWORTEN") > 0
                           ? qEnvironmentVariableIntValue("WARMEX_BENCH_ANTWORTEN")
                           : 200;
    QTemporaryDir ordner;
    const QString daten = ordner.filePath(QStringLiteral("daten"));
    QDir().mkpath(daten + QStringLiteral("/Archiv"));
    QDir().mkpath(daten + QStringLiteral("/Jahr"));
    // Ten years of days, as a long-kept archive holds them, and a year file.
    const QByteArray tag = "02.07.11;09:25:41;A001;0;Anzahl Schaltungen Wasserpumpe\r\n"
                           "02.07.11;09:25:41;A004;34;[min] Time Brenner\r\n";
    QDate d(2016, 1, 1);
    for (int i = 0; i < 3650; ++i, d = d.addDays(1)) {
        QFile f(daten + QStringLiteral("/Archiv/A") + d.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".csv"));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(tag);
    }
    QFile jahr(daten + QStringLiteral("/Jahr/Ja2020.csv"));
    if (!jahr.open(QIODevice::WriteOnly))
        return 1;
    jahr.write("Jahr 2020,Gas [qm],Wasser [qm],Strom [kwh],Betrieb,\r\n");
    for (int m = 1; m <= 12; ++m)
        jahr.write(QByteArray::number(m).rightJustified(2, '0') + ",100,2,30,S,1,2,3,4,5,6,7,8,9,\r\n");
    jahr.write("Preis,0.8,4.5,0.3,0,0,0,\r\n");
    jahr.close();

    const int port = freierPort();
    PseudoTerminal pty;
    QProcess warmex;
    warmex.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), ordner.filePath(QStringLiteral("config")));
    warmex.setProcessEnvironment(env);
    warmex.start(QStringLiteral(WARMEX_PFAD),
                 {QStringLiteral("--headless"), QStringLiteral("--port"), pty.slave(), QStringLiteral("--data-dir"),
                  daten, QStringLiteral("--archive-at"), QStringLiteral("off"), QStringLiteral("--http"),
                  QStringLiteral("127.0.0.1:%1").arg(port)});
    if (!warmex.waitForStarted(5000))
        return 1;
    QTcpSocket strom;
    for (int versuch = 0; versuch < 50 && strom.state() != QAbstractSocket::ConnectedState; ++versuch) {
        QThread::msleep(100);
        strom.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        strom.waitForConnected(500);
    }
    if (strom.state() != QAbstractSocket::ConnectedState)
        return std::fprintf(stderr, "Warmex does not serve the page\n"), 1;
    strom.write("GET /api/ereignisse HTTP/1.1\r\nHost: b\r\n\r\n");
    QByteArray da;
    bool bereit = false;
    for (int versuch = 0; versuch < 40 && !bereit; ++versuch) {
        (void)pty.lies(50);
        pty.schreibe(vAntwort(86000 + versuch));
        bereit = warte(strom, da,
                       "\"Text3\":\"" + QTime(0, 0).addSecs(86000 + versuch).toString(u"HH:mm:ss").toLatin1(), 500)
                     .has_value();
    }
    if (!bereit)
        return std::fprintf(stderr, "Warmex pushes nothing\n"), 1;

    std::vector<double> pushMs;
    QRandomGenerator zufall(7);
    for (int n = 0; n < anzahl; ++n) {
        (void)pty.lies(0);
        pty.schreibe(vAntwort(n));
        const auto gesendet = Uhr::now();
        if (const auto an
            = warte(strom, da, "\"Text3\":\"" + QTime(0, 0).addSecs(n).toString(u"HH:mm:ss").toLatin1(), 3000))
            pushMs.push_back(ms(*an - gesendet));
        QThread::msleep(200 + zufall.bounded(1300));
    }
    std::vector<double> tagMs, listeMs, jahrMs;
    for (int n = 0; n < 50; ++n) {
        const QByteArray stamm = "A" + QDate(2016, 1, 1).addDays(n * 73).toString(QStringLiteral("yyMMdd")).toLatin1();
        if (const double t = frage(quint16(port), "/api/tage/" + stamm); t >= 0)
            tagMs.push_back(t);
        if (const double t = frage(quint16(port), "/api/tage"); t >= 0)
            listeMs.push_back(t);
        if (const double t = frage(quint16(port), "/api/jahre/Ja2020.csv"); t >= 0)
            jahrMs.push_back(t);
    }
    warmex.terminate();
    warmex.waitForFinished(5000);
    bericht("V answer (pty -> page's stream)", pushMs, anzahl);
    bericht("a day of 3,650", tagMs, 50);
    bericht("the list of 3,650 days", listeMs, 50);
    bericht("a year", jahrMs, 50);
    return 0;
}
