#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include "app/einstellungen.h"
#include "kern/zeitplan.h"

namespace warmex {

/// The program's command line options.
struct Befehlszeile {
    Befehlszeile();

    QCommandLineParser parser;
    const QCommandLineOption ohneFenster;
    const QCommandLineOption simulation;
    const QCommandLineOption port;
    const QCommandLineOption datenOrdner;
    const QCommandLineOption jahresArchiv;
    const QCommandLineOption archivUm;
    const QCommandLineOption abfrage;
    const QCommandLineOption konfig;
    const QCommandLineOption steuerung;
};

/// How one start goes, from the command line laid over the settings file.
struct Startwerte {
    bool ohneFenster = false;
    bool simulation = false;
    bool steuerung = false;
    /// The settings file that was read, or that would have been (it may not exist).
    QString konfigDatei;
    Einstellungen einstellungen;
    /// What goes to standard error before the start: malformed settings, unknown keys.
    QStringList meldungen;
    /// When set, the program does not start but ends with status 2 after this message.
    QString fehler;

    /// The requests by time: the day's "A" at 00:15 without a window unless set otherwise; in a
    /// window only when set.
    [[nodiscard]] Anfragezeiten anfragezeiten() const;
};

/// The start values of a command line that `b.parser` has parsed. Without --config the settings
/// come from `standardKonfig`, when it exists; a file named with --config must exist. A relative
/// path on the command line is taken from `arbeitsOrdner`.
[[nodiscard]] Startwerte werteAus(const Befehlszeile& b, const QString& standardKonfig, const QString& arbeitsOrdner);

/// True when `argv` holds the option --headless (before any "--").
[[nodiscard]] bool hatOhneFenster(int argc, char* argv[]);

}  // namespace warmex
