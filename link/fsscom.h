#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <cstdint>

namespace warmex {

struct Zustand;
struct Umgebung;
class EmpfangsPuffer;

/// Owner of the serial line to the controller (the hidden helper form of the original program,
/// "Hilfsform zur Verwaltung der Schnittstelle"). Runs on the GUI thread.
class fSSCom final : public QObject {
    Q_OBJECT

public:
    fSSCom(Zustand& zustand, Umgebung& umgebung, EmpfangsPuffer& puffer, QObject* parent = nullptr);
    ~fSSCom() override;

    /// Opens the line: 1 when opened now, 0 when it was already open.
    std::int16_t ComPortAuf();
    /// Closes the line if it is open.
    void ComPortZu();
    /// Writes `zeichen` unchanged (one byte per character, Windows-1252) if the line is open;
    /// otherwise drops it silently.
    void ComSende(QStringView zeichen);

    [[nodiscard]] bool istOffen() const;
    /// The device that stands for COM1 (the line is always opened there).
    [[nodiscard]] QString geraet() const;

Q_SIGNALS:
    /// Opening or closing failed; `meldung` is "Fehler (" + number + "): " + the system's text.
    /// The program shows it and ends.
    void fehler(const QString& meldung);

private:
    Zustand& m_zustand;
    Umgebung& m_umgebung;
    EmpfangsPuffer& m_puffer;
    QSerialPort m_port;
};

}  // namespace warmex
