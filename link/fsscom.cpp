#include "link/fsscom.h"

#include <QFileInfo>

#include "common/ansi.h"
#include "kern/umgebung.h"
#include "link/alleinzugriff.h"

namespace warmex {

namespace {

/// What comes of a pseudo terminal opened by its number once it is gone.
const QString NieWieder
    = QStringLiteral("not reopened: the number of a pseudo terminal goes to the next program that asks for one");

}  // namespace

fSSCom::fSSCom(Umgebung& umgebung, QObject* parent)
    : Schnittstelle(parent), m_umgebung(umgebung), m_port(this), m_wiederholung(this)
{
    m_wiederholung.setInterval(3000);
    connect(&m_port, &QSerialPort::readyRead, this, &fSSCom::empfange);
    connect(&m_port, &QSerialPort::errorOccurred, this, &fSSCom::portFehler);
    connect(&m_wiederholung, &QTimer::timeout, this, &fSSCom::versucheWiederzuoeffnen);
}

fSSCom::~fSSCom()
{
    m_wiederholung.stop();
    if (m_port.isOpen())
        schliesse();
}

bool fSSCom::oeffne()
{
    m_port.setPortName(geraet());
    m_port.setBaudRate(QSerialPort::Baud19200);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_port.clearError();
    m_belegt = false;
    if (!m_port.open(QIODevice::ReadWrite)) {
        // The port's own lock file refuses a device that a program holds under the same name;
        // with the right to write to the device, that is what a permission error means.
        m_belegt = m_port.error() == QSerialPort::PermissionError && QFileInfo(geraet()).isWritable();
        return false;
    }
    // Two programs on one line would each take the other's answers.
    if (!nimmAlleinzugriff(m_port.handle())) {
        schliesse();
        m_port.clearError();
        m_belegt = true;
        return false;
    }
    m_herkunft.geoeffnet(geraet(), m_port.handle());
    // Pseudo terminals and many adapters have no modem lines; that is fine for this line.
    (void)m_port.setDataTerminalReady(true);
    (void)m_port.setRequestToSend(true);
    m_port.clearError();
    return true;
}

void fSSCom::schliesse()
{
    // Errors raised while closing belong to the caller, not to the lost-line handling.
    m_schliesst = true;
    gibAlleinzugriffFrei(m_port.handle());
    m_port.close();
    m_schliesst = false;
}

QString fSSCom::meldung() const
{
    // The code QSerialPort gives a port already opened by another process.
    if (m_belegt)
        return QStringLiteral("Fehler (%1): ").arg(int(QSerialPort::PermissionError)) + belegtText(geraet());
    return QStringLiteral("Fehler (") + QString::number(static_cast<int>(m_port.error())) + QStringLiteral("): ")
           + m_port.errorString();
}

std::int16_t fSSCom::ComPortAuf()
{
    if (inStartSimulation(m_umgebung.simulation))
        return 0;
    if (m_port.isOpen())
        return 0;
    m_wiederholung.stop();
    setzeVerloren(false, *m_umgebung.uhr);
    m_herkunft.vergiss();
    if (!oeffne()) {
        Q_EMIT fehler(meldung());
        return 0;
    }
    return 1;
}

std::int16_t fSSCom::oeffneNachSimulation()
{
    verlasseSimulation();
    if (m_port.isOpen())
        return 0;
    m_wiederholung.stop();
    m_herkunft.vergiss();
    if (oeffne()) {
        setzeVerloren(false, *m_umgebung.uhr);
        return 1;
    }
    // The program runs already, on the simulation until now: the device may yet come.
    const QString grund = meldung();
    m_port.clearError();
    setzeVerloren(true, *m_umgebung.uhr, grund);
    m_umgebung.logbuch.schreibe(QStringLiteral("cannot open serial line %1: %2; trying again every %3 ms")
                                    .arg(geraet(), grund)
                                    .arg(m_wiederholung.interval()));
    m_wiederholung.start();
    return 0;
}

void fSSCom::ComPortZu()
{
    m_wiederholung.stop();
    setzeVerloren(false, *m_umgebung.uhr);
    m_herkunft.vergiss();
    if (!m_port.isOpen())
        return;
    m_port.clearError();
    schliesse();
    if (m_port.error() != QSerialPort::NoError)
        Q_EMIT fehler(meldung());
}

void fSSCom::ComSende(QStringView zeichen)
{
    if (!m_port.isOpen())
        return;
    // Hand the bytes to the driver now, as the line's own output buffer would, instead of
    // waiting for the next pass of the event loop.
    if (m_port.write(zuAnsi(zeichen)) > 0)
        (void)m_port.flush();
}

bool fSSCom::istOffen() const { return m_port.isOpen(); }

QString fSSCom::geraet() const { return m_umgebung.portGeraete[1]; }

void fSSCom::empfange()
{
    const QByteArray bytes = m_port.readAll();
    if (!bytes.isEmpty())
        Q_EMIT empfangen(bytes);
}

void fSSCom::portFehler(QSerialPort::SerialPortError fehlerArt)
{
    // A device that goes away shows as ResourceError, or on Linux as a ReadError on the hung-up
    // line, repeated for as long as the port stays open; either way the line is gone.
    if (fehlerArt != QSerialPort::ResourceError && fehlerArt != QSerialPort::ReadError)
        return;
    if (m_schliesst || !m_port.isOpen())
        return;
    // What the port tells of it. Its text is the system's last error, which after a read that
    // found the line hung up is older than the loss and would mislead.
    const QString grund = fehlerArt == QSerialPort::ResourceError ? QStringLiteral("the device became unavailable")
                                                                  : QStringLiteral("reading from it failed");
    empfange();  // what had arrived before the loss still counts
    m_herkunft.verloren(m_port.handle());
    schliesse();
    m_port.clearError();
    setzeVerloren(true, *m_umgebung.uhr);
    if (m_herkunft.pruefe(geraet()) == LeitungsHerkunft::Wiederoeffnen::Nie) {
        m_wiederholung.stop();
        m_umgebung.logbuch.schreibe(verlorenZeile(grund, NieWieder));
        return;
    }
    const bool nurNeuerVerweis = m_herkunft.pseudoTerminal() && m_herkunft.ueberVerweis();
    m_umgebung.logbuch.schreibe(verlorenZeile(
        grund, QStringLiteral("trying to reopen it every %1 ms%2")
                   .arg(m_wiederholung.interval())
                   .arg(nurNeuerVerweis ? QStringLiteral(" (another terminal only once the link is pointed anew)")
                                        : QString())));
    m_wiederholung.start();
}

void fSSCom::gibAuf()
{
    m_wiederholung.stop();
    m_umgebung.logbuch.schreibe(QStringLiteral("line %1 gone; %2").arg(geraet(), NieWieder));
}

void fSSCom::versucheWiederzuoeffnen()
{
    if (m_port.isOpen() || !istVerloren()) {
        m_wiederholung.stop();
        return;
    }
    switch (m_herkunft.pruefe(geraet())) {
    case LeitungsHerkunft::Wiederoeffnen::Nie:
        gibAuf();
        return;
    case LeitungsHerkunft::Wiederoeffnen::Warten:
        return;
    case LeitungsHerkunft::Wiederoeffnen::Ja:
        break;
    }
    if (!oeffne()) {
        m_port.clearError();
        return;
    }
    m_wiederholung.stop();
    setzeVerloren(false, *m_umgebung.uhr);
    m_umgebung.logbuch.schreibe(zurueckZeile());
}

}  // namespace warmex
