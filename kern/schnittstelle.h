#pragma once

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
    /// Where the line comes from, for the user: the device, or the program it is shared through.
    [[nodiscard]] virtual QString herkunft() const { return geraet(); }

Q_SIGNALS:
    /// Opening or closing failed; `meldung` is "Fehler (" + number + "): " + the system's text.
    /// The program shows it and ends.
    void fehler(const QString& meldung);
    /// The line was lost, or is no longer lost (reopened, or closed or opened on purpose).
    void verlorenGeaendert(bool verloren);

protected:
    /// Notes the line lost (at `uhr`'s time) or no longer lost, and tells each change once.
    void setzeVerloren(bool verloren, const Uhr& uhr)
    {
        if (verloren == m_verloren)
            return;
        m_verloren = verloren;
        m_verlorenSeit = verloren ? uhr.jetzt() : QDateTime();
        Q_EMIT verlorenGeaendert(verloren);
    }

private:
    bool m_verloren = false;
    QDateTime m_verlorenSeit;
};

}  // namespace warmex
