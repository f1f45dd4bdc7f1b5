#pragma once

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "app/betrieb.h"
#include "app/programm.h"
#include "common/uhr.h"
#include "tests/pseudoterminal.h"

/// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << p.x() << ',' << p.y(); }

namespace warmex::test {

/// `laenge` characters drawn from `zeichen` (by default a few kinds, line ends and separators
/// among them).
QString zufallsText(QRandomGenerator& z, qsizetype laenge, QStringView zeichen = u"ab\r\n;7");

/// A V answer as the controller sends it, V001 to V017, stamped `datum` and `zeit`, with the
/// room temperature `raum`, the outside temperature -26 and each other record its own number.
QString verlaufsAntwort(const char* datum, const char* zeit, int raum);

/// A program with a fixed clock, timers that never fire by themselves, a temporary data root
/// (with Archiv/ and Jahr/ unless told otherwise), fatal errors recorded instead of shown and the
/// log recorded (and still written to standard error).
/// COM1 is `com1`, or without it a pseudo terminal of its own on which nobody answers. Serial
/// devices are looked for in dev/ of the data root, which is not there unless a test makes it.
struct TestProgramm {
    explicit TestProgramm(bool ordnerAnlegen = true, const QString& com1 = {});

    QTemporaryDir wurzel;
    /// Where this program offers its line and looks for another's: a folder of its own, so that
    /// sockets of other runs never meet it (the abstract namespace is still the machine's).
    QTemporaryDir teil;
    std::unique_ptr<PseudoTerminal> leitung;
    FesteUhr uhr;
    QString letzterFehler;
    int exitStatus = -1;
    /// Every line of the log, without the program's name.
    QStringList logZeilen;
    std::unique_ptr<Programm> programm;
    /// The running program on `programm`, built on first use; the window and the service take it.
    std::unique_ptr<Betrieb> laufend;

    Kontext& k() { return programm->kontext(); }
    Betrieb& betrieb();
    Zustand& z() { return programm->zustand(); }
    EmpfangsPuffer& puffer() { return programm->puffer(); }
    QString archiv() const { return wurzel.filePath(QStringLiteral("Archiv")); }
    QString jahr() const { return wurzel.filePath(QStringLiteral("Jahr")); }
};

/// Lets the line's receive events run until the receive buffer of `t` holds `text` (3 s at most).
bool wartePuffer(TestProgramm& t, const QString& text);
/// A pseudo terminal of its own as COM1 of `t`, through `link`: removing the link unplugs the
/// line, a link made anew plugs one in again under the same name. Null when it cannot be made.
std::unique_ptr<PseudoTerminal> steckeAnCom1(TestProgramm& t, const QString& link);

/// Reads a whole file as bytes ("" when missing).
QByteArray leseBytes(const QString& pfad);
/// Writes bytes to a file, creating folders as needed.
void schreibeBytes(const QString& pfad, const QByteArray& bytes);

/// Saves a screenshot of a widget into the build folder's screenshots/ (for people to look at);
/// only in the kit with widgets.
QString speichereBild(QWidget* w, const QString& name);

/// What the code under test writes to standard error while the object lives.
class Fehlerausgabe {
public:
    Fehlerausgabe();
    ~Fehlerausgabe();
    Fehlerausgabe(const Fehlerausgabe&) = delete;
    Fehlerausgabe& operator=(const Fehlerausgabe&) = delete;
    /// Ends the capture and returns what was written.
    QByteArray text();
    /// What was written so far; the capture goes on.
    QByteArray bisher();

private:
    std::FILE* m_datei;
    int m_alt;
};

/// Runs `aufruf` on a thread of its own. A call still running after `frist` (an open that waits
/// for a writer, a read without end) ends the test program at once with a message naming `was`,
/// so a hang fails the test instead of stalling the run. Returns by how many bytes the peak
/// resident memory grew during the call.
qint64 ohneHaengen(const char* was, const std::function<void()>& aufruf,
                   std::chrono::seconds frist = std::chrono::seconds(20));

/// Something other than a plain file, put where the program reads a file: a pipe without a
/// writer, a link to /dev/zero (as root to a zero device of the test's own), a sparse file of
/// 200 MB. Reading must come back at once and take
/// little memory.
struct Lesefalle {
    const char* name;
    const char* datei;  ///< a file name for it
    std::function<bool(const QString& pfad)> lege;  ///< false when it could not be made
};
const std::vector<Lesefalle>& Lesefallen();

/// Memory that a read of a trap may take at most.
inline constexpr qint64 SpeicherGrenze = 64 * 1024 * 1024;

/// The control `name` of type W below `wurzel`. A missing one ends the running test as failed,
/// with the control's name, instead of a null pointer that would end the whole test program.
template <typename W>
W* steuerelement(const QObject* wurzel, const QString& name)
{
    W* w = wurzel ? wurzel->findChild<W*>(name) : nullptr;
    if (!w)
        throw std::runtime_error("no control " + name.toStdString() + " of the expected type");
    return w;
}

}  // namespace warmex::test
