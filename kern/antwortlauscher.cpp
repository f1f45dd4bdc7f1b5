#include "kern/antwortlauscher.h"

#include "kern/empfangspuffer.h"
#include "kern/satztabelle.h"
#include "kern/zustand.h"
#include "kern/zyklus.h"

namespace warmex {

namespace {

/// A record line is short; a longer run without a line end is no record, and only its end is
/// kept.
constexpr qsizetype LaengsteZeile = 1024;

}  // namespace

AntwortLauscher::AntwortLauscher(const EmpfangsPuffer& puffer, Zyklus& zyklus, const Zustand& zustand, QObject* parent)
    : QObject(parent), m_zustand(zustand)
{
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
    for (qsizetype lf; (lf = text.indexOf(u'\n')) >= 0; text = text.sliced(lf + 1)) {
        m_zeile += text.first(lf);
        nimmZeile(m_zeile);
        m_zeile.clear();
    }
    m_zeile += text;
    if (m_zeile.size() > LaengsteZeile)
        m_zeile.remove(0, m_zeile.size() - LaengsteZeile);
}

void AntwortLauscher::nimmZeile(QStringView zeile)
{
    // With the simulation on, the cycle's reports are passed on, and they include any answer
    // that comes on the line meanwhile: taking it here too would hand it on twice.
    if (m_zustand.SimModus == 1) {
        m_vOffen = m_pOffen = false;
        return;
    }
    // date;time;key;value;description, the key a family letter and three digits. The date and
    // time are the eight characters before the key's field, as the cycle's scan reads them.
    const qsizetype s1 = zeile.indexOf(u';');
    const qsizetype s2 = s1 < 0 ? -1 : zeile.indexOf(u';', s1 + 1);
    const qsizetype s3 = s2 < 0 ? -1 : zeile.indexOf(u';', s2 + 1);
    const qsizetype s4 = s3 < 0 ? -1 : zeile.indexOf(u';', s3 + 1);
    if (s4 < 0 || s3 - s2 != 5 || s2 < 17 || s1 < 8)
        return;
    const QStringView schluessel = zeile.sliced(s2 + 1, 4);
    const QChar familie = schluessel[0];
    // Three digits, as the cycle's scan finds the key ("V016"); toInt would also take "V16 ".
    int nr = 0;
    for (const QChar c : schluessel.sliced(1)) {
        if (c < u'0' || c > u'9')
            return;
        nr = nr * 10 + (c.unicode() - u'0');
    }
    if (nr < 1 || nr > 20)
        return;
    const QString wert = zeile.sliced(s3 + 1, s4 - s3 - 1).toString();
    // The date and time of an answer's first line stamp it.
    const auto stempel = [&](QString& datum, QString& zeit) {
        datum = zeile.sliced(s2 - 17, 8).toString();
        zeit = zeile.sliced(s2 - 8, 8).toString();
    };
    if (familie == u'V') {
        if (nr == 1) {
            m_vOffen = true;
            stempel(m_v.reglerDatum, m_v.reglerZeit);
        }
        if (!m_vOffen)
            return;
        m_v.werte[nr] = wert;
        if (nr == LetzterVSatz) {
            m_vOffen = false;
            Q_EMIT vAntwort(m_v);
        }
    } else if (familie == u'P') {
        if (nr == 1) {
            m_pOffen = true;
            stempel(m_p.reglerDatum, m_p.reglerZeit);
        }
        if (!m_pOffen)
            return;
        m_p.werte[nr] = wert;
        if (nr == LetzterPSatz) {
            m_pOffen = false;
            Q_EMIT pAntwort(m_p);
        }
    }
}

}  // namespace warmex
