// warmex-regler: plays the heating controller on a pseudo terminal (or a serial device) so that
// Warmex has something to talk to.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

#include "regler/leitung.h"
#include "regler/regler.h"

using namespace warmex::regler;

namespace {

// Read end at index 0, watched by the notifier in main; write end at index 1, used by beiSignal.
// Global because a signal handler gets no context argument. Both stay -1 until setzeSignale has
// run.
int g_signalRohr[2] = {-1, -1};

// Turns a signal into one byte in the pipe, so the real work of ending happens later in the event
// loop, where Qt calls are allowed.
extern "C" void beiSignal(int)
{
    // Only async-signal-safe calls here: the event loop picks the byte up.
    const int alt = errno;
    const char c = 1;
    (void)!::write(g_signalRohr[1], &c, 1);
    // A failing write, for instance on a full pipe, sets errno. The interrupted code may be just
    // about to read its own value, so that is put back.
    errno = alt;
}

bool setzeSignale()
{
    // O_NONBLOCK serves both ends: the handler cannot hang on a full pipe, and the draining loop
    // in main stops once the pipe is empty. The pipe has to exist before the handlers are
    // installed, as they write to it.
    if (::pipe2(g_signalRohr, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction sa {};
    sa.sa_handler = beiSignal;
    sigemptyset(&sa.sa_mask);
    // System calls that the signal interrupts are resumed where the platform allows it, instead of
    // failing with EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    // The terminal it was started from going away ends it just as cleanly.
    ::sigaction(SIGHUP, &sa, nullptr);
    // Writing to a pipe whose reader has gone, such as standard output, then returns an error
    // instead of killing the process before the link is removed.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

void schreibeZeile(const QString& zeile)
{
    const QByteArray b = zeile.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
    // Standard output is block-buffered when it goes to a pipe, so without the flush a script
    // waiting for the path on the first line would hang.
    std::fflush(stdout);
}

void fehler(const QString& text) { std::fprintf(stderr, "warmex-regler: %s\n", text.toLocal8Bit().constData()); }

/// Points `link` at `ziel`, replacing an earlier link (never a file that is not a link).
bool setzeVerweis(const QString& link, const QString& ziel)
{
    const QFileInfo info(link);
    // exists() follows links, so a link whose target is gone counts as not existing and gets
    // replaced. That is the usual state after an emulator was killed.
    if (info.exists() && !info.isSymLink()) {
        fehler(QStringLiteral("%1 exists and is not a symbolic link; not replaced").arg(link));
        return false;
    }
    // The temporary name lies in the same directory, because rename cannot cross file systems, and
    // carries the process id to keep two emulators apart: /tmp/w with process 42 gives
    // /tmp/w.42.neu. A leftover of that name would make symlink fail, hence the unlink first.
    const QByteArray neu = QFile::encodeName(link + QStringLiteral(".%1.neu").arg(::getpid()));
    ::unlink(neu.constData());
    // symlink refuses an existing name, while rename replaces it in one step, so whoever opens the
    // path meanwhile finds the old link or the new one, not a gap.
    if (::symlink(QFile::encodeName(ziel).constData(), neu.constData()) != 0
        || ::rename(neu.constData(), QFile::encodeName(link).constData()) != 0) {
        // errno is read for the message before the unlink below can change it.
        fehler(QStringLiteral("cannot create the link %1: %2").arg(link, QString::fromLocal8Bit(std::strerror(errno))));
        ::unlink(neu.constData());
        return false;
    }
    return true;
}

// symLinkTarget gives an absolute path, so `ziel` is made absolute too before the two are
// compared. A link that points elsewhere is left alone.
void entferneVerweis(const QString& link, const QString& ziel)
{
    // Only our own: a second emulator may have taken the link over meanwhile.
    if (QFileInfo(link).isSymLink() && QFile::symLinkTarget(link) == QFileInfo(ziel).absoluteFilePath())
        QFile::remove(link);
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("warmex-regler"));
    QCoreApplication::setApplicationVersion(QStringLiteral("V250611"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays the Warmex heating controller on a pseudo terminal and prints its path on the first line.\n"
        "The room temperature is sent in tenths of a degree, outside, hot water and flow in whole degrees."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption geraet(QStringLiteral("device"),
                                    QStringLiteral("Use this serial device instead of a pseudo terminal."),
                                    QStringLiteral("DEVICE"));
    const QCommandLineOption verweis(QStringLiteral("link"),
                                     QStringLiteral("Keep a symbolic link at PATH to the pseudo terminal, so that a "
                                                    "restarted emulator is found at the same path."),
                                     QStringLiteral("PATH"));
    const QCommandLineOption push(QStringLiteral("push"),
                                  QStringLiteral("Send the V records unrequested every SECONDS (0: off)."),
                                  QStringLiteral("SECONDS"), QStringLiteral("0"));
    const QCommandLineOption tag(QStringLiteral("day-minutes"),
                                 QStringLiteral("A simulated day lasts MINUTES (1440: real time)."),
                                 QStringLiteral("MINUTES"), QStringLiteral("1440"));
    const QCommandLineOption beginn(QStringLiteral("start"),
                                    QStringLiteral("Controller clock at start, yyyy-MM-ddTHH:mm:ss (default: now)."),
                                    QStringLiteral("TIME"));
    const QCommandLineOption stuecke(QStringLiteral("chunks"),
                                     QStringLiteral("Cut the output into random chunks of 1 to N bytes."),
                                     QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption takt(QStringLiteral("baud-pace"),
                                  QStringLiteral("Send no faster than a 19200-baud line."));
    const QCommandLineOption steuer(QStringLiteral("control-chars"),
                                    QStringLiteral("Now and then send STX, ETX or DLE between lines."));
    const QCommandLineOption saat(QStringLiteral("seed"), QStringLiteral("Seed of the simulation (default: random)."),
                                  QStringLiteral("N"));
    const QCommandLineOption jahreszeit(QStringLiteral("season"),
                                        QStringLiteral("summer, winter or auto (May to September is summer)."),
                                        QStringLiteral("SEASON"), QStringLiteral("auto"));
    const QCommandLineOption protokoll(QStringLiteral("trace"),
                                       QStringLiteral("Print every request and every line sent on standard output."));
    parser.addOptions({geraet, verweis, push, tag, beginn, stuecke, takt, steuer, saat, jahreszeit, protokoll});
    parser.process(app);

    ReglerOptionen opt;
    // Collects failures instead of returning at the first, so that one run reports each bad
    // option.
    bool ok = true;
    enum class Art { Zahl, Ganz };
    // A refused value gives `min`, so that nothing out of range (or NaN) is ever converted.
    auto zahl = [&](const QCommandLineOption& o, double min, double max, Art art) {
        bool gut = false;
        const double v = parser.value(o).toDouble(&gut);
        // "nan" reads as a number that no comparison refuses; "inf" and fractions are caught too.
        if (!gut || !std::isfinite(v) || v < min || v > max || (art == Art::Ganz && v != std::floor(v))) {
            fehler(QStringLiteral("--%1 must be a %2number from %3 to %4")
                       .arg(o.names().constFirst(), art == Art::Ganz ? QStringLiteral("whole ") : QString(),
                            QString::number(min, 'g', 10), QString::number(max, 'g', 10)));
            ok = false;
            return min;
        }
        return v;
    };
    // The upper limit also keeps the later conversion to milliseconds within an int: 3600 gives
    // 3600000.
    opt.pushSekunden = static_cast<int>(zahl(push, 0, 3600, Art::Ganz));
    // 60 minutes give 1440 / 60 = 24 simulated seconds per real second. The lower limit of 0.1 is
    // also what a refused value yields, so the division cannot be by zero.
    opt.zeitFaktor = 1440.0 / zahl(tag, 0.1, 1e6, Art::Zahl);
    opt.sendeArt.stueckMax = static_cast<int>(zahl(stuecke, 0, 4096, Art::Ganz));
    opt.sendeArt.baudTakt = parser.isSet(takt);
    opt.steuerzeichen = parser.isSet(steuer);
    // The upper limit is the largest 32-bit unsigned value, which a double holds exactly, so the
    // cast loses nothing.
    opt.saat = parser.isSet(saat) ? static_cast<std::uint32_t>(zahl(saat, 0, 4294967295.0, Art::Ganz))
                                  : std::random_device{}();
    opt.beginn = QDateTime::currentDateTime();
    if (parser.isSet(beginn)) {
        opt.beginn = QDateTime::fromString(parser.value(beginn), Qt::ISODate);
        if (!opt.beginn.isValid()) {
            fehler(QStringLiteral("--start wants yyyy-MM-ddTHH:mm:ss"));
            ok = false;
        }
    }
    // Compared exactly, case included. "auto" matches no assignment and leaves the default,
    // Jahreszeit::NachDatum.
    const QString jz = parser.value(jahreszeit);
    if (jz == u"summer")
        opt.jahreszeit = Jahreszeit::Sommer;
    else if (jz == u"winter")
        opt.jahreszeit = Jahreszeit::Winter;
    else if (jz != u"auto") {
        fehler(QStringLiteral("--season is summer, winter or auto"));
        ok = false;
    }
    // Bad arguments end with status 2, failures to set up with 1. Nothing has been opened or
    // created up to here.
    if (!ok)
        return 2;
    // Done before the link is made: a signal arriving before the event loop runs waits as a byte
    // in the pipe, and the link is still removed at the end.
    if (!setzeSignale()) {
        fehler(QStringLiteral("cannot set up signal handling"));
        return 1;
    }

    QString grund;
    // Declared before `regler`, which keeps a reference to it, and therefore destroyed after it.
    std::unique_ptr<Leitung> leitung;
    if (parser.isSet(geraet))
        leitung = GeraetLeitung::oeffne(parser.value(geraet), grund);
    else
        leitung = PtyLeitung::oeffne(grund);
    if (!leitung) {
        fehler(grund);
        return 1;
    }
    const QString link = parser.value(verweis);
    if (!link.isEmpty() && !setzeVerweis(link, leitung->pfad()))
        return 1;

    const bool mitProtokoll = parser.isSet(protokoll);
    // Without --trace the function is empty, which Regler::melde checks before calling it.
    Regler regler(*leitung, opt, mitProtokoll ? std::function<void(const QString&)>(schreibeZeile) : nullptr);
    QObject::connect(leitung.get(), &Leitung::verloren, &app, [](const QString& warum) {
        fehler(QStringLiteral("line lost: %1").arg(warum));
        QCoreApplication::exit(1);
    });

    QSocketNotifier signalNotiz(g_signalRohr[0], QSocketNotifier::Read);
    QObject::connect(&signalNotiz, &QSocketNotifier::activated, &app, [] {
        char c;
        // Empties the pipe, since the notifier reports again as long as bytes are left. Several
        // signals thus lead to one quit.
        while (::read(g_signalRohr[0], &c, 1) > 0) {}
        QCoreApplication::quit();
    });

    // Printed once the link and the signal handling are in place, so whoever waits for this line
    // can use either path at once.
    schreibeZeile(leitung->pfad());
    // Gives 0 after a signal and 1 after a lost line; both ways pass through the removal of the
    // link.
    const int status = app.exec();
    if (!link.isEmpty())
        entferneVerweis(link, leitung->pfad());
    return status;
}
