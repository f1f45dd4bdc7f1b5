#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <cstdint>

#include "kern/schnittstelle.h"

#include "link/netzadresse.h"

namespace warmex {

struct Zustand;
struct Umgebung;
class EmpfangsPuffer;

/// The line to the controller as a raw TCP connection to a serial-to-network bridge (ser2net in
/// raw mode, a Wi-Fi serial adapter): every byte in either direction is a byte on the serial
/// line, whose settings are the bridge's. Runs on the GUI thread, as the serial port does.
///
/// A bridge is often not up when the program starts (it boots later, a Wi-Fi adapter is still
/// joining): so a connection that cannot be made at start does not end the program. The line
/// counts as lost from the first failed attempt and is tried again, as a connection lost later
/// is, after a pause that doubles up to a limit, starting short again once bytes have arrived. A
/// host name is looked up in the background; an attempt that gets no answer is given up after
/// a while. Each outage is told once on standard error, with its reason.
///
/// A connection that the bridge closes within a few seconds without a byte that looks like a
/// record (ser2net's "Port already in use" to a second client) is a refused attempt, not a working
/// line: its text is logged once and kept out of the receive buffer, the pause keeps growing, and
/// the line stays lost since it was first lost.
///
/// A bridge or a Wi-Fi adapter that loses its power closes nothing: keep-alive probes and a
/// limit for unacknowledged data find such a connection dead within about half a minute.
class NetzLeitung final : public Schnittstelle {
    Q_OBJECT

public:
    NetzLeitung(Umgebung& umgebung, NetzAdresse adresse, QObject* parent = nullptr);
    ~NetzLeitung() override;

    /// Starts connecting (the line is taken up and kept from now on): 1; 0 when it already was,
    /// or with the simulation.
    std::int16_t ComPortAuf() override;
    void ComPortZu() override;
    /// Writes `zeichen` (one byte per character, Windows-1252) while connected; otherwise drops it.
    void ComSende(QStringView zeichen) override;
    [[nodiscard]] bool istOffen() const override;
    /// The address as a URL ("tcp://heizraum:2000").
    [[nodiscard]] QString geraet() const override;

    /// The first pause after a failure, the limit it doubles up to, and how long one attempt
    /// waits for an answer, in milliseconds.
    void setzeZeiten(int erstePauseMs, int grenzeMs, int fristMs);
    /// How long a new connection without a record-like byte is on probation, in milliseconds.
    void setzeProbezeit(int ms) { m_probe.setInterval(ms); }
    /// The pause before the attempt after the next failure.
    [[nodiscard]] int naechstePause() const { return m_pause; }

private:
    void verbinde();
    void verbunden();
    void zustandGeaendert();
    void empfange();
    void stelleSocketEin();
    void bestaetige();

    Umgebung& m_umgebung;
    NetzAdresse m_adresse;
    QTcpSocket m_socket;
    QTimer m_wiederholung;
    QTimer m_frist;
    QTimer m_probe;  // runs while a new connection has not shown that it carries the line
    QByteArray m_probeBytes;  // what arrived meanwhile
    QString m_abgewiesen;  // the bridge's text of the last refused attempt, as logged
    int m_erstePause = 1000;
    int m_grenze = 30000;
    int m_pause = 1000;
    bool m_aufgenommen = false;  // opened by ComPortAuf and not closed since
    bool m_versuch = false;  // an attempt or a connection is under way
    bool m_warVerbunden = false;
    QString m_grund;  // why the attempt under way was given up by us
};

}  // namespace warmex
