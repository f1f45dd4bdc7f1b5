#include "kern/scanstand.h"

#include <algorithm>

#include "kern/empfangspuffer.h"

namespace warmex {

ScanStand::ScanStand(const EmpfangsPuffer& puffer)
{
    m_geaendert = QObject::connect(&puffer, &EmpfangsPuffer::geaendert,
                                   [this](qsizetype von, qsizetype, qsizetype, bool) { geaendertAb(von); });
    m_neuGesetzt = QObject::connect(&puffer, &EmpfangsPuffer::neuGesetzt, [this] { geaendertAb(0); });
}

ScanStand::~ScanStand()
{
    QObject::disconnect(m_geaendert);
    QObject::disconnect(m_neuGesetzt);
}

void ScanStand::geaendertAb(qsizetype von) { m_gleichBis = std::min(m_gleichBis, von); }

ZyklusFunde ScanStand::scanne(const Textteile& puffer, WerteTabelle& PWert, WerteTabelle& VWert, ArchivZeilen& AZeile,
                              const std::function<void(const QString&)>& MakeArchiv)
{
    const qsizetype n = puffer.size();
    const qsizetype gleich = std::min({m_gleichBis, m_laenge, n});
    // A key is four characters: one that starts in the last three before a change is new.
    const qsizetype schluesselGleich = std::max<qsizetype>(gleich - 3, 0);
    if (schluesselGleich < m_gesammeltBis) {
        m_p.kuerze(schluesselGleich);
        m_v.kuerze(schluesselGleich);
        m_a.kuerze(schluesselGleich);
        m_gesammeltBis = schluesselGleich;
    }
    std::size_t behalten = 0;
    while (behalten < m_durchgaenge.size() && m_durchgaenge[behalten].reichweite <= gleich)
        ++behalten;
    m_durchgaenge.resize(behalten);
    m_gleichBis = std::numeric_limits<qsizetype>::max();
    m_laenge = n;

    // The keys, where a family still lacks some, as scanZyklus collects them.
    auto offen = [&] { return m_p.offen > 0 || m_v.offen > 0 || !m_a.fertig(); };
    if (offen()) {
        bool bisZumEnde = true;
        fuerJedenSchluesselAb(puffer, m_gesammeltBis, u"PVA", [&](const Schluesselfund& s) {
            switch (s.familie) {
            case u'P':
                if (m_p.offen > 0)
                    m_p.nimm(s);
                break;
            case u'V':
                if (m_v.offen > 0)
                    m_v.nimm(s);
                break;
            default:
                if (!m_a.fertig())
                    m_a.nimm(s);
                break;
            }
            m_gesammeltBis = s.pos + 1;
            bisZumEnde = offen();
            return bisZumEnde;
        });
        if (bisZumEnde)
            m_gesammeltBis = std::max(m_gesammeltBis, n - 3);
    }

    ZyklusFunde f;
    f.p001 = ScanWerte(puffer, m_p.pos, PWert);
    f.v001 = ScanWerte(puffer, m_v.pos, VWert);

    // The archive answers read before are handed on again as they were, every one with its lines
    // in AZeile, as a full scan would; the rest are read.
    for (const Durchgang& d : m_durchgaenge) {
        std::copy(d.zeilen.begin(), d.zeilen.end(), AZeile.begin());
        MakeArchiv(d.datei);
    }
    bool behalte = true;
    scanArchivAb(puffer, m_a, int(m_durchgaenge.size()), AZeile, [&](const QString& datei, qsizetype reichweite) {
        // Only a run from the first answer on can be handed on again.
        behalte = behalte && reichweite <= n;
        if (behalte) {
            Durchgang d{{}, datei, reichweite};
            std::copy_n(AZeile.begin(), d.zeilen.size(), d.zeilen.begin());
            m_durchgaenge.push_back(std::move(d));
        }
        MakeArchiv(datei);
    });
    return f;
}

}  // namespace warmex
