#pragma once

#include <memory>

#include "common/dateien.h"
#include "common/uhr.h"
#include "kern/empfangspuffer.h"
#include "kern/kontext.h"
#include "kern/schnittstelle.h"
#include "kern/umgebung.h"
#include "kern/zustand.h"
#include "link/empfangslog.h"
#include "link/leitung.h"

namespace warmex {

/// Everything one run of the program owns besides its windows. Tests build one per case.
class Programm {
public:
    /// Takes the environment as given; its clock defaults to the system clock.
    explicit Programm(Umgebung umgebung)
        : m_umgebung(std::move(umgebung)),
          m_com(erzeugeLeitung(m_umgebung)),
          m_kontext{m_zustand, m_umgebung, m_puffer, *m_com}
    {
        if (!m_umgebung.uhr)
            m_umgebung.uhr = &m_systemUhr;
        if (m_umgebung.simulation)
            m_zustand.SimModus = 1;
        // The one way from the line into the receive buffer; with the current port entry set
        // to the simulation, what arrives is dropped there.
        QObject::connect(m_com.get(), &Schnittstelle::empfangen, m_com.get(),
                         [this](const QByteArray& bytes) { nimmEmpfang(m_zustand, *m_umgebung.uhr, m_puffer, bytes); });
        // Remains of a save cut short by a crash or a power cut. Their age is measured against
        // the file system's own clock, which stamped them, not against the injected one.
        const QDateTime jetzt = QDateTime::currentDateTime();
        for (const QString& ordner : {m_umgebung.archivOrdner(), m_umgebung.jahrOrdner()})
            entferneAlteZwischendateien(ordner, jetzt);
    }

    // The context and the line's connection point into this object.
    Programm(const Programm&) = delete;
    Programm& operator=(const Programm&) = delete;

    Kontext& kontext() { return m_kontext; }
    Zustand& zustand() { return m_zustand; }
    Umgebung& umgebung() { return m_umgebung; }
    EmpfangsPuffer& puffer() { return m_puffer; }
    /// The line: a serial device, or a network line for a tcp:// address.
    Schnittstelle& com() { return *m_com; }

private:
    SystemUhr m_systemUhr;
    Zustand m_zustand;
    Umgebung m_umgebung;
    EmpfangsPuffer m_puffer;
    std::unique_ptr<Schnittstelle> m_com;
    Kontext m_kontext;
};

}  // namespace warmex
