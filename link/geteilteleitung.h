#pragma once

#include <QDateTime>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QStringList>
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

/// The serial line, shared between the Warmex programs of this machine. A program opens the
/// device first (fSSCom) and offers it to the others through a local socket (LeitungsVerteiler).
/// Only when another program holds the device does it attach to the socket of the device's name,
/// and only to an owner that proves it holds that very device: its first line passes a
/// descriptor of the open device along, compared here with the path's. Attached, it receives
/// every byte the line delivers through the same receive path as the owner, and its requests go
/// out on the owner's line.
///
/// When the owner ends, an attached program has lost its line: it tries again at the reopening
/// interval of a serial line, opening the device itself once it is free or attaching to a new
/// owner. An owner that refuses or drops it says why; that reason is logged and shown.
class GeteilteLeitung final : public Schnittstelle {
    Q_OBJECT

public:
    explicit GeteilteLeitung(Umgebung& umgebung, QObject* parent = nullptr);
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
    /// A device that another program holds, with no owner to attach to, is no error at start:
    /// the line counts as lost and is tried again (the service).
    void setzeWartenWennBelegt(bool warten) { m_wartenWennBelegt = warten; }
    /// Why the owner refused or dropped this program, as it said ("refused: ..."); empty when
    /// it did not.
    [[nodiscard]] QString grund() const { return m_grund; }

private:
    enum class Art { Keine, Direkt, Angeschlossen, Wartet };

    [[nodiscard]] bool schliesseAn();
    [[nodiscard]] bool schliesseAnEines();
    [[nodiscard]] QStringList ordner() const;
    void meldeEinmal(const QString& zeile);
    [[nodiscard]] bool nichtErlaubt() const;
    void teile();
    void getrennt();
    void versucheWieder();
    void empfange();

    Umgebung& m_umgebung;
    fSSCom m_direkt;
    std::unique_ptr<LeitungsVerteiler> m_verteiler;
    QLocalSocket m_socket;
    QTimer m_wiederholung;
    Art m_art = Art::Keine;
    bool m_leise = false;  // a failed open while trying again is no error to report
    QString m_direktFehler;  // the device's own error of the last quiet open
    bool m_wartenWennBelegt = false;
    QString m_grund;
    QByteArray m_rest;  // a last line that may be the owner's reason
    QStringList m_gemeldet;  // lines told once while trying again
    bool m_schliesst = false;
    bool m_schliesstAn = false;
    QString m_besitzer;  // "Warmex (PID n)" or the service's unit
};

}  // namespace warmex
