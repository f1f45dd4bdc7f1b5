#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "common/logbuch.h"
#include "common/uhr.h"
#include "kern/zeitplan.h"

namespace warmex {

/// What the program takes from outside: clock, data root, serial devices and start options.
struct Umgebung {
    Uhr* uhr = nullptr;
    /// The folder that holds Archiv/ and Jahr/.
    QString datenWurzel;
    /// Device behind COM1 to COM4 (index 1 to 4; index 0 unused).
    std::array<QString, 5> portGeraete;
    /// False while COM1 is the default device: nobody chose it.
    bool portGegeben = false;
    /// Where the serial devices are looked for when the line cannot be opened; none on Windows.
#ifdef Q_OS_WIN
    QString geraeteOrdner;
#else
    QString geraeteOrdner = QStringLiteral("/dev");
#endif
    /// Where the line this program owns is also offered over TCP (`tcp://ADDRESS:PORT`); empty:
    /// only on this machine.
    QString netzTeilung;
    /// The folders where a line is offered to other Warmex programs and looked for; empty: the
    /// standard ones (teilOrdner()). Tests give folders of their own.
    QStringList teilOrdner;
    /// The settings file of this start (it may not exist), named where a setting is meant to go.
    QString einstellungsDatei;
    /// Start with the simulated controller and leave the serial port closed.
    bool simulation = false;
    /// The value history cannot be written into the data folder (said once at start): it is not
    /// tried row by row.
    bool verlaufGesperrt = false;
    /// Show the year archive buttons of the main window.
    bool jahresArchiv = false;
    /// Requests the cycle makes by itself at set times; none unless given.
    Anfragezeiten anfragezeiten;
    /// False in tests: the timers keep their enabled state but never fire; tests call the tick
    /// slots themselves.
    bool zeitgeberLaufen = true;
    /// Shows a fatal error (OK only; an empty title means the program's default title). Tests
    /// record the text instead of opening a box.
    std::function<void(const QString& text, const QString& titel)> fehlerAnzeige;
    /// Where every log line goes, in every layer: standard error unless a test records them.
    Logbuch logbuch;
    /// Ends the program with an exit status; tests record it instead.
    std::function<void(int status)> beenden;

    [[nodiscard]] QString archivOrdner() const { return QDir(datenWurzel).filePath(QStringLiteral("Archiv")); }
    /// Warmex's own value history; created when the first row is written.
    [[nodiscard]] QString verlaufOrdner() const { return QDir(datenWurzel).filePath(QStringLiteral("Verlauf")); }
    [[nodiscard]] QString jahrOrdner() const { return QDir(datenWurzel).filePath(QStringLiteral("Jahr")); }

    /// Default devices: COM1..COM4 on Windows, /dev/ttyS0..3 elsewhere; `com1` replaces the first.
    void setzePortGeraete(const QString& com1 = {})
    {
        for (int n = 1; n <= 4; ++n) {
#ifdef Q_OS_WIN
            portGeraete[n] = QStringLiteral("COM%1").arg(n);
#else
            portGeraete[n] = QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
        }
        portGegeben = !com1.isEmpty();
        if (portGegeben)
            portGeraete[1] = com1;
    }
};

}  // namespace warmex
