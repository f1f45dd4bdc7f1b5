#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>
#include <cstdint>

#include "kern/schnittstelle.h"

#include "link/leitungsherkunft.h"

namespace warmex {

struct Umgebung;

/// Owner of the serial line to the controller ("Hilfsform zur Verwaltung der Schnittstelle", a
/// window that is never shown). Runs on the GUI thread.
///
/// The line is always the device of COM1 at 19200 baud, 8 data bits, no parity, one stop bit,
/// without handshaking. DTR and RTS are raised after opening, as a terminal would; a 3-wire line
/// does not carry them, so a device without modem lines (a pseudo terminal) is no error.
///
/// The device is held for this program alone: a second program that opens it, another Warmex
/// too, is refused with "Fehler (2): Device or resource busy: another program has ... open".
///
/// Failures while opening or closing are reported as "Fehler (" + the QSerialPort error code +
/// "): " + the port's error text, which is the system's message (for a missing device
/// "Fehler (1): No such file or directory"). The code is QSerialPort's because it exists on every
/// platform the program runs on.
///
/// A line that goes away while open (a USB adapter pulled, a controller reset) does not end the
/// program: what had arrived is still logged, the port is closed, requests are dropped as on a
/// closed port, one line goes to standard error, and the same device is reopened with the same
/// settings as soon as it is back. A pseudo terminal only comes back while it is the same one,
/// or through a link that has been pointed anew (see LeitungsHerkunft): its number may already
/// belong to another program's terminal.
class fSSCom final : public Schnittstelle {
    Q_OBJECT

public:
    explicit fSSCom(Umgebung& umgebung, QObject* parent = nullptr);
    ~fSSCom() override;

    std::int16_t ComPortAuf() override;
    std::int16_t oeffneNachSimulation() override;
    void ComPortZu() override;
    /// Writes `zeichen` unchanged (one byte per character, Windows-1252) if the line is open;
    /// otherwise drops it silently.
    void ComSende(QStringView zeichen) override;
    [[nodiscard]] bool istOffen() const override;
    /// The device that stands for COM1 (the line is always opened there).
    [[nodiscard]] QString geraet() const override;

    /// How often a lost line is tried again, in milliseconds.
    [[nodiscard]] int wiederholIntervall() const { return m_wiederholung.interval(); }
    /// The last open failed because another program holds the device.
    [[nodiscard]] bool istBelegt() const { return m_belegt; }
    /// The open device's descriptor, -1 while it is closed.
    [[nodiscard]] qintptr handle() const { return m_port.isOpen() ? qintptr(m_port.handle()) : -1; }
    void setzeWiederholIntervall(int ms) { m_wiederholung.setInterval(ms); }

private:
    [[nodiscard]] bool oeffne();
    void schliesse();
    [[nodiscard]] QString meldung() const;
    void empfange();
    void portFehler(QSerialPort::SerialPortError fehlerArt);
    void versucheWiederzuoeffnen();
    void gibAuf();

    Umgebung& m_umgebung;
    QSerialPort m_port;
    QTimer m_wiederholung;
    LeitungsHerkunft m_herkunft;
    bool m_belegt = false;  // the last open failed: another program has the device
    bool m_schliesst = false;
};

}  // namespace warmex
