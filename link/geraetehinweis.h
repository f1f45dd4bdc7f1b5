#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace warmex {

struct Umgebung;

/// A serial device found on this machine.
struct SeriellesGeraet {
    QString pfad;
    /// Where a link under serial/by-id points; empty for the device itself.
    QString ziel;
};

/// The serial devices under `geraeteOrdner` (/dev): the stable names in serial/by-id with the
/// devices they point to, then ttyUSB* and ttyACM*, the adapters a controller hangs on.
[[nodiscard]] QList<SeriellesGeraet> serielleGeraete(const QString& geraeteOrdner);

/// What helps after a failed open of the line.
struct GeraeteHinweis {
    /// The device does not exist or nobody chose it: name the devices there are and how to
    /// choose one.
    bool auswahl = false;
    QList<SeriellesGeraet> geraete;
    /// Where they were looked for; empty where there is no such folder.
    QString geraeteOrdner;
    /// Where port= goes; empty when there is no settings file.
    QString einstellungsDatei;
    /// The device this user may not open (the link resolved); empty when that is not the trouble.
    QString gesperrt;
    QString besitzer;
    QString gruppe;
    QString benutzer;
};

/// Looks at `geraet` and the devices of the environment once the line could not be opened there.
[[nodiscard]] GeraeteHinweis geraeteHinweis(const Umgebung& umgebung, const QString& geraet);

/// The hint as the error box shows it, a line each; empty when there is nothing to say.
[[nodiscard]] QStringList hinweisText(const GeraeteHinweis& h);
/// The same for the log lines of the program without a window.
[[nodiscard]] QStringList hinweisProtokoll(const GeraeteHinweis& h);

}  // namespace warmex
