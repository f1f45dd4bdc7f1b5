#pragma once

#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

#include "app/programm.h"
#include "common/uhr.h"
#include "tests/pseudoterminal.h"

/// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << p.x() << ',' << p.y();
}

namespace warmex::test {

/// A program with a fixed clock, timers that never fire by themselves, a temporary data root
/// (with Archiv/ and Jahr/ unless told otherwise) and fatal errors recorded instead of shown.
/// COM1 is `com1`, or without it a pseudo terminal of its own on which nobody answers.
struct TestProgramm {
    explicit TestProgramm(bool ordnerAnlegen = true, const QString& com1 = {});

    QTemporaryDir wurzel;
    std::unique_ptr<PseudoTerminal> leitung;
    FesteUhr uhr;
    QString letzterFehler;
    int exitStatus = -1;
    std::unique_ptr<Programm> programm;

    Kontext& k() { return programm->kontext(); }
    Zustand& z() { return programm->zustand(); }
    EmpfangsPuffer& puffer() { return programm->puffer(); }
    QString archiv() const { return wurzel.filePath(QStringLiteral("Archiv")); }
    QString jahr() const { return wurzel.filePath(QStringLiteral("Jahr")); }
};

/// Reads a whole file as bytes ("" when missing).
QByteArray leseBytes(const QString& pfad);
/// Writes bytes to a file, creating folders as needed.
void schreibeBytes(const QString& pfad, const QByteArray& bytes);

/// Saves a screenshot of a widget into the build folder's screenshots/ (for people to look at).
QString speichereBild(QWidget* w, const QString& name);

}  // namespace warmex::test
