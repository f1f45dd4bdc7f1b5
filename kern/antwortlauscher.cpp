#include "kern/antwortlauscher.h"

#include "kern/antwortende.h"
#include "kern/antworthalter.h"
#include "kern/empfangspuffer.h"
#include "kern/satzzeile.h"
#include "kern/werte.h"
#include "kern/zustand.h"
#include "kern/zyklus.h"

namespace warmex {

namespace {

/// Kept of text that holds no answer's first record yet: a key and the stamp in front of it.
constexpr qsizetype Rest = satzzeile::DatumVorSchluessel + satzzeile::SchluesselLaenge;

/// The first "P001" or "V001" at or after `ab`, or -1.
qsizetype ersterSchluessel(QStringView text, qsizetype ab)
{
    qsizetype q = -1;
    fuerJedenSchluesselAb(text, ab, u"PV", [&](const Schluesselfund& s) {
        if (s.nr != 1)
            return true;
        q = s.pos;
        return false;
    });
    return q;
}

}  // namespace

AntwortLauscher::AntwortLauscher(const EmpfangsPuffer& puffer, Zyklus& zyklus, const Zustand& zustand, QObject* parent)
    : QObject(parent), m_zustand(zustand)
{
    connect(&zyklus, &Zyklus::stilleSekunde, this, &AntwortLauscher::stille);
    connect(&puffer, &EmpfangsPuffer::geaendert, this,
            [this, &puffer](qsizetype von, qsizetype, qsizetype eingefuegt, bool empfangen) {
                if (empfangen)
                    nimmText(puffer.teile().mid(von, eingefuegt));
            });
    connect(&zyklus, &Zyklus::neueVAntwort, this, [this](const VAntwort& a) {
        if (m_zustand.SimModus == 1)
            Q_EMIT vAntwort(a);
    });
    connect(&zyklus, &Zyklus::neuePAntwort, this, [this](const PAntwort& a) {
        if (m_zustand.SimModus == 1)
            Q_EMIT pAntwort(a);
    });
}

void AntwortLauscher::nimmText(QStringView text)
{
    // With the simulation on, the cycle's reports are passed on, and they include any answer
    // that comes on the line meanwhile: taking it here too would hand it on twice.
    if (m_zustand.SimModus == 1) {
        vergiss();
        return;
    }
    m_text += text;
    lies();
}

void AntwortLauscher::lies()
{
    qsizetype ab = 0;  // what lies before has been handed on
    for (;;) {
        const QStringView text = QStringView(m_text).sliced(ab);
        if (m_erster < 0) {
            const qsizetype q = ersterSchluessel(text, 0);
            if (q < 0) {
                ab = qMax(ab, m_text.size() - Rest);
                break;
            }
            // The answer's text begins with its first record's line.
            const qsizetype anfang = qMax<qsizetype>(0, satzAnfang(q));
            ab += anfang;
            m_erster = q - anfang;
            continue;
        }
        const Antwortlage lage = leseAntwort(text, m_erster);
        if (!lage.beendet) {
            // An answer that never ends (no line end, noise without keys) is not kept without end.
            if (text.size() > AntwortHalter::HoechstensZeichen) {
                gibAus(lage, text);
                m_erster = -1;
                ab = qMax(ab, m_text.size() - Rest);
            }
            break;
        }
        gibAus(lage, text);
        m_erster = -1;
        ab += lage.folgendeAb;
    }
    m_text.remove(0, ab);
}

void AntwortLauscher::stille()
{
    if (m_erster >= 0)
        gibAus(leseAntwort(m_text, m_erster), m_text);
    vergiss();
}

void AntwortLauscher::vergiss()
{
    m_text.clear();
    m_erster = -1;
}

void AntwortLauscher::gibAus(const Antwortlage& lage, QStringView text)
{
    if (!stempelSekunden(lage.stempel))
        return;
    const WerteTabelle werte = eigeneWerte(lage, text);
    const QString datum = lage.stempel.first(satzzeile::DatumLaenge);
    const QString zeit = lage.stempel.last(satzzeile::ZeitLaenge);
    if (lage.familie == u'V')
        Q_EMIT vAntwort(VAntwort{datum, zeit, werte});
    else
        Q_EMIT pAntwort(PAntwort{datum, zeit, werte});
}

}  // namespace warmex
