#pragma once

#include <QDateTime>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>

#include "kern/schnittstelle.h"

#include "link/fsscom.h"
#include "link/leitungsteilung.h"

namespace warmex {

struct Zustand;
struct Umgebung;
class EmpfangsPuffer;

/// The serial line, shared between the Warmex programs of this machine. The first program on a
/// device opens it (fSSCom) and offers it to the others through a local socket
/// (LeitungsVerteiler); a program started later on the same device attaches to that socket
/// instead of being refused. Attached, it receives every byte the line delivers through the same
/// receive path as the owner, and its requests go out on the owner's line.
///
/// When the owner ends, an attached program has lost its line: it tries again at the reopening
/// interval of a serial line, attaching to a new owner or opening the device itself once it is
/// free. A user who may not open the device does not attach either (the owner would refuse it).
class GeteilteLeitung final : public Schnittstelle {
    Q_OBJECT

public:
    GeteilteLeitung(Zustand& zustand, Umgebung& umgebung, EmpfangsPuffer& puffer, QObject* parent = nullptr);
    ~GeteilteLeitung() override;

    std::int16_t ComPortAuf() override;
    std::int16_t oeffneNachSimulation() override;
    void ComPortZu() override;
    void ComSende(QStringView zeichen) override;
    [[nodiscard]] bool istOffen() const override;
    [[nodiscard]] QString geraet() const override;
    [[nodiscard]] bool istVerloren() const override;
    [[nodiscard]] QDateTime verlorenSeit() const override;
    [[nodiscard]] QString verlorenGrund() const override;
    /// "über Warmex (PID n) an DEVICE" while attached, else the device.
    [[nodiscard]] QString herkunft() const override;

    /// True while the line comes from another Warmex.
    [[nodiscard]] bool istAngeschlossen() const { return m_art == Art::Angeschlossen; }
    /// The sharing of this program's own line (null while it does not own one).
    [[nodiscard]] LeitungsVerteiler* verteiler() const { return m_verteiler.get(); }
    [[nodiscard]] int wiederholIntervall() const { return m_wiederholung.interval(); }
    void setzeWiederholIntervall(int ms);

private:
    enum class Art { Keine, Direkt, Angeschlossen };

    [[nodiscard]] bool schliesseAn();
    void teile();
    void getrennt();
    void versucheWieder();
    void empfange();

    Zustand& m_zustand;
    Umgebung& m_umgebung;
    EmpfangsPuffer& m_puffer;
    fSSCom m_direkt;
    std::unique_ptr<LeitungsVerteiler> m_verteiler;
    QLocalSocket m_socket;
    QTimer m_wiederholung;
    Art m_art = Art::Keine;
    bool m_leise = false;  // a failed open while trying again is no error to report
    bool m_schliesst = false;
    QString m_besitzer;  // "Warmex (PID n)" or the service's unit
};

}  // namespace warmex
