#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringView>
#include <cstdint>

#include "common/uhr.h"

namespace warmex {

/// The serial line to the controller as the rest of the program uses it: opened and closed
/// through the port table's procedures, requests written to it, failures reported. The serial
/// port behind it lives in link/.
class Schnittstelle : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Opens the line: 1 when opened now, 0 when it was already open, when opening failed (after
    /// fehler()) and with the simulation, which never opens the port.
    virtual std::int16_t ComPortAuf() = 0;
    /// Opens the line once the simulation the program was started in has been left for the
    /// controller. Unlike at start, a line that cannot be opened does not end the program: it
    /// counts as lost, with its reason, and is tried again.
    virtual std::int16_t oeffneNachSimulation()
    {
        m_simulationVerlassen = true;
        return ComPortAuf();
    }
    /// Closes the line if it is open.
    virtual void ComPortZu() = 0;
    /// Writes `zeichen` if the line is open; otherwise drops it silently.
    virtual void ComSende(QStringView zeichen) = 0;
    [[nodiscard]] virtual bool istOffen() const = 0;
    /// The device the line is opened on.
    [[nodiscard]] virtual QString geraet() const = 0;
    /// True while the line, open before, has gone away and is not open again.
    [[nodiscard]] virtual bool istVerloren() const { return m_verloren; }
    /// The program's clock when the line was lost (invalid while it is not lost).
    [[nodiscard]] virtual QDateTime verlorenSeit() const { return m_verlorenSeit; }
    /// Why the line is lost, where it was never open ("Fehler (1): No such file or directory");
    /// empty otherwise.
    [[nodiscard]] virtual QString verlorenGrund() const { return m_verlorenGrund; }
    /// Where the line comes from, for the user: the device, or the program it is shared through.
    [[nodiscard]] virtual QString herkunft() const { return geraet(); }

Q_SIGNALS:
    /// Opening or closing failed; `meldung` is "Fehler (" + number + "): " + the system's text.
    /// The program shows it and ends.
    void fehler(const QString& meldung);
    /// The line was lost, or is no longer lost (reopened, or closed or opened on purpose).
    void verlorenGeaendert(bool verloren);
    /// Bytes as they arrived, in order and unchanged; the line only delivers them, the receive
    /// logger takes them in (one connection, made where the line is built).
    void empfangen(const QByteArray& bytes);

protected:
    /// Notes the line lost (at `uhr`'s time) or no longer lost, and tells each change once.
    void setzeVerloren(bool verloren, const Uhr& uhr, const QString& grund = {})
    {
        if (verloren == m_verloren)
            return;
        m_verloren = verloren;
        m_verlorenSeit = verloren ? uhr.jetzt() : QDateTime();
        m_verlorenGrund = verloren ? grund : QString();
        Q_EMIT verlorenGeaendert(verloren);
    }
    /// The log's line for this line lost, the same for every kind of line: "line DEVICE lost:
    /// REASON; WHAT NEXT", without ": REASON" when none is known.
    [[nodiscard]] QString verlorenZeile(const QString& grund, const QString& weiter) const
    {
        return QStringLiteral("line %1 lost%2; %3")
            .arg(geraet(), grund.isEmpty() ? QString() : QStringLiteral(": ") + grund, weiter);
    }
    /// The log's line for this line back again: "line DEVICE is back".
    [[nodiscard]] QString zurueckZeile() const { return QStringLiteral("line %1 is back").arg(geraet()); }
    /// True while the port stays closed for the simulation the program was started in
    /// (`gestartet`).
    [[nodiscard]] bool inStartSimulation(bool gestartet) const { return gestartet && !m_simulationVerlassen; }
    void verlasseSimulation() { m_simulationVerlassen = true; }

private:
    bool m_verloren = false;
    QDateTime m_verlorenSeit;
    QString m_verlorenGrund;
    bool m_simulationVerlassen = false;
};

}  // namespace warmex
