#pragma once

#include <QMetaObject>
#include <QString>
#include <array>
#include <functional>
#include <limits>
#include <vector>

#include "kern/archivscan.h"
#include "kern/werte.h"
#include "kern/zyklusscan.h"

namespace warmex {

class EmpfangsPuffer;

/// The cycle's scans over the receive buffer, which stays as it is while its window is shown and
/// may then grow large. What a scan found is kept, with how far it read, and the next scan reads
/// only from the first place changed since: for a buffer that only grew, the new text and the
/// last characters before it, where a key may have begun. The results, the daily file calls
/// among them, are always those of scanZyklus over the whole text.
class ScanStand {
public:
    /// Follows the edits of `puffer`; every text given to scanne() must be its text.
    explicit ScanStand(const EmpfangsPuffer& puffer);
    ~ScanStand();
    ScanStand(const ScanStand&) = delete;
    ScanStand& operator=(const ScanStand&) = delete;

    /// scanZyklus over `puffer` (the buffer's text as it stands).
    ZyklusFunde scanne(const Textteile& puffer, WerteTabelle& PWert, WerteTabelle& VWert, ArchivZeilen& AZeile,
                       const std::function<void(const QString&)>& MakeArchiv);

private:
    void geaendertAb(qsizetype von);

    /// A finished answer of the archive scan, for as long as the text it was read from stays.
    struct Durchgang {
        std::array<QString, 21> zeilen;  // AZeile(0 to 20) as the pass left them
        QString datei;
        qsizetype reichweite;  // the pass read only the characters before this
    };

    QMetaObject::Connection m_geaendert;
    QMetaObject::Connection m_neuGesetzt;
    /// The characters before this are those of the last scan's text.
    qsizetype m_gleichBis = 0;
    qsizetype m_laenge = 0;  // of the last scan's text
    /// Every key that starts before this has been handed to the collections below.
    qsizetype m_gesammeltBis = 0;
    ErsteSchluessel m_p, m_v;
    ArchivDurchgaenge m_a;
    std::vector<Durchgang> m_durchgaenge;
};

}  // namespace warmex
