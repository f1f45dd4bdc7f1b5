/*
 * Sets up a whole program for tests, with its surroundings replaced by ones the test controls, and
 * adds helpers for serial lines, files, standard error and hanging calls. The TestProgramm
 * constructor fills an Umgebung whose clock and callbacks point back into the test object, then
 * hands it to the Programm that the other accessors go through. The traps from Lesefallen put
 * awkward files where a read is expected, and ohneHaengen runs such a read under limits of time
 * and memory. Fehlerausgabe redirects file descriptor 2 for the entire process, so a capture
 * covers all threads.
 */
#include "tests/testkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <future>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "kern/empfangspuffer.h"

namespace warmex::test {

TestProgramm::TestProgramm(bool ordnerAnlegen, const QString& com1)
{
    if (ordnerAnlegen) {
        QDir(wurzel.path()).mkpath(QStringLiteral("Archiv"));
        QDir(wurzel.path()).mkpath(QStringLiteral("Jahr"));
    }
    // Filled completely before it is moved into the Programm below. It keeps the address of `uhr`
    // and callbacks holding `this`, so the test object must stay where it was built.
    Umgebung u;
    u.uhr = &uhr;
    u.datenWurzel = wurzel.path();
    u.teilOrdner = {teil.path()};
    if (com1.isEmpty())
        leitung = std::make_unique<PseudoTerminal>();
    u.setzePortGeraete(com1.isEmpty() ? leitung->slave() : com1);
    u.zeitgeberLaufen = false;
    // No serial device of the machine's own finds its way into a message; a test makes some here.
    u.geraeteOrdner = wurzel.filePath(QStringLiteral("dev"));
    u.fehlerAnzeige = [this](const QString& text, const QString&) { letzterFehler = text; };
    u.beenden = [this](int status) { exitStatus = status; };
    u.logbuch = Logbuch([this](const QString& zeile) {
        logZeilen << zeile;
        Logbuch::aufStandardfehler(zeile);
    });
    programm = std::make_unique<Programm>(std::move(u));
}

Betrieb& TestProgramm::betrieb()
{
    // A test that replaced the program gets a running program on the new one.
    if (!laufend || &laufend->kontext() != &k()) {
        // Destroyed first on purpose: by assignment alone the new Betrieb would be built while the
        // old one still existed.
        laufend.reset();
        laufend = std::make_unique<Betrieb>(k());
    }
    return *laufend;
}

bool wartePuffer(TestProgramm& t, const QString& text)
{
    // qWaitFor keeps the event loop running between checks, without which no receive event would
    // be delivered. False means the text was still different after 3000 ms.
    return QTest::qWaitFor([&] { return t.puffer().text() == text; }, 3000);
}

std::unique_ptr<PseudoTerminal> steckeAnCom1(TestProgramm& t, const QString& link)
{
    auto geraet = std::make_unique<PseudoTerminal>();
    if (!geraet->ok() || !QFile::link(geraet->slave(), link))
        return nullptr;
    // Entered only once the link exists, so a failed attempt leaves the port table as it was.
    t.programm->umgebung().portGeraete[1] = link;
    return geraet;
}

QString verlaufsAntwort(const char* datum, const char* zeit, int raum)
{
    QString text;
    for (int i = 1; i <= 17; ++i) {
        const QString wert = i == 1 ? QString::number(raum) : i == 2 ? QStringLiteral("-26") : QString::number(i);
        text += QStringLiteral("%1;%2;V%3;%4;Beschreibung\r\n")
                    .arg(QLatin1String(datum), QLatin1String(zeit), QString::number(i).rightJustified(3, u'0'), wert);
    }
    return text;
}

QString zufallsText(QRandomGenerator& z, qsizetype laenge, QStringView zeichen)
{
    QString s;
    s.reserve(laenge);
    // bounded() excludes its upper limit, so each index is valid as long as `zeichen` is not
    // empty.
    for (qsizetype i = 0; i < laenge; ++i)
        s += zeichen[z.bounded(int(zeichen.size()))];
    return s;
}

QByteArray leseBytes(const QString& pfad)
{
    QFile f(pfad);
    // An empty result stands for an empty file as well as for one that cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void schreibeBytes(const QString& pfad, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    QFile f(pfad);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

Fehlerausgabe::Fehlerausgabe() : m_datei(std::tmpfile()), m_alt(::dup(2))
{
    // Flushed before the switch, so that text written earlier still goes to the old target.
    std::fflush(stderr);
    ::dup2(::fileno(m_datei), 2);
}

Fehlerausgabe::~Fehlerausgabe()
{
    // Puts standard error back if text() has not been called yet; this has to come before the file
    // is closed.
    text();
    std::fclose(m_datei);
}

QByteArray Fehlerausgabe::bisher()
{
    std::fflush(stderr);
    // pread: standard error shares the file's offset, which must stay at its end.
    QByteArray bytes;
    char puffer[4096];
    // Reads by an offset of its own until nothing is left: 5000 bytes come as 4096, then 904, then
    // 0 ends the loop.
    for (off_t ab = 0;;) {
        const ssize_t n = ::pread(::fileno(m_datei), puffer, sizeof puffer, ab);
        if (n <= 0)
            return bytes;
        bytes.append(puffer, n);
        ab += n;
    }
}

QByteArray Fehlerausgabe::text()
{
    if (m_alt >= 0) {
        std::fflush(stderr);
        ::dup2(m_alt, 2);
        ::close(m_alt);
        // Marks the capture as ended, so that a later call or the destructor only reads the file
        // again and does not restore twice.
        m_alt = -1;
    }
    QFile f;
    // The writes left the position at the end. The QFile opened on this handle does not take it
    // over, so closing it stays with the destructor.
    std::rewind(m_datei);
    if (!f.open(m_datei, QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

namespace {

/// A value of /proc/self/status in bytes ("VmRSS", "VmHWM").
qint64 speicherwert(const QByteArray& name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   5120 kB" gives 5120 * 1024 = 5242880. The colon belongs to the
    // comparison, so a longer name with the same beginning does not match; a name not found gives
    // 0.
    for (const QByteArray& zeile : f.readAll().split('\n')) {
        if (zeile.startsWith(name + ':'))
            return zeile.mid(name.size() + 1).trimmed().split(' ').front().toLongLong() * 1024;
    }
    return 0;
}

}  // namespace

qint64 ohneHaengen(const char* was, const std::function<void()>& aufruf, std::chrono::seconds frist)
{
    // Resets the peak to the present size, so that only this call's growth counts.
    {
        QFile f(QStringLiteral("/proc/self/clear_refs"));
        if (f.open(QIODevice::WriteOnly))
            f.write("5");
    }
    const qint64 vorher = speicherwert("VmRSS");
    const auto ende = std::chrono::steady_clock::now() + frist;
    // launch::async is needed: a deferred call would not start until get(), and wait_for would
    // never report it ready.
    auto ergebnis = std::async(std::launch::async, aufruf);
    // Watched while it runs: a read without end would otherwise fill the memory of the machine
    // long before the time is up.
    while (ergebnis.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const char* grund = nullptr;
        if (std::chrono::steady_clock::now() > ende)
            grund = "did not return in time";
        else if (speicherwert("VmRSS") - vorher > 1024 * 1024 * 1024)
            grund = "took more than 1 GiB of memory";
        if (grund) {
            std::fprintf(stderr, "FAILED: %s %s\n", was, grund);
            std::fflush(stderr);
            // Neither return nor an exception would do here: the destructor of a future from
            // std::async waits for its thread, which is the very one that hangs. _Exit ends the
            // process without running destructors.
            std::_Exit(1);
        }
    }
    // Passes on an exception thrown by the call.
    ergebnis.get();
    return speicherwert("VmHWM") - vorher;
}

const std::vector<Lesefalle>& Lesefallen()
{
    static const std::vector<Lesefalle> fallen{
        {"pipe", "rohr", [](const QString& pfad) { return ::mkfifo(QFile::encodeName(pfad).constData(), 0600) == 0; }},
        {"link to /dev/zero", "null",
         [](const QString& pfad) {
             // As root, a zero device of the test's own: code that wrongly wrote through the link
             // would otherwise replace the system's /dev/zero.
             static QTemporaryDir geraete;
             // mknod fails on an existing name, so each trap gets a new one. Folder and counter
             // are static because the link needs its target after this function has returned.
             static int nr = 0;
             const QString eigenes = geraete.filePath(QStringLiteral("zero%1").arg(++nr));
             const bool ok = ::geteuid() == 0 && geraete.isValid()
                             && ::mknod(QFile::encodeName(eigenes).constData(), S_IFCHR | 0600, ::makedev(1, 5)) == 0;
             return QFile::link(ok ? eigenes : QStringLiteral("/dev/zero"), pfad);
         }},
        {"sparse file of 200 MB", "riesig",
         [](const QString& pfad) {
             QFile f(pfad);
             return f.open(QIODevice::WriteOnly) && f.resize(200 * 1024 * 1024);
         }},
    };
    return fallen;
}

}  // namespace warmex::test
