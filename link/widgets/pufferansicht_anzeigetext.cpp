// PufferAnsicht: the text as shown, each break one character.

#include "link/widgets/pufferansicht.h"

#include <algorithm>

#include "kern/empfangspuffer.h"

namespace warmex {

// Translates between buffer positions and positions in the displayed text through the line index,
// and hands out the whole text as displayed, or none while m_aktuell is false.
QString PufferAnsicht::anzeigeText() const
{
    if (!m_aktuell)
        return {};
    const Textteile t = m_puffer.teile();
    return m_index.anzeigeText(t, 0, m_index.anzeigeLaenge(t));
}

qsizetype PufferAnsicht::zurAnzeige(qsizetype pos) const { return m_index.zurAnzeige(m_puffer.teile(), pos); }

qsizetype PufferAnsicht::zumPuffer(qsizetype anzeige) const { return m_index.zumPuffer(m_puffer.teile(), anzeige); }

QString PufferAnsicht::auswahlText() const
{
    // Raw buffer characters are taken, so line ends are copied unconverted.
    const qsizetype von = std::min(m_puffer.anker(), m_puffer.position());
    const qsizetype bis = std::max(m_puffer.anker(), m_puffer.position());
    return m_puffer.teile().mid(von, bis - von);
}

}  // namespace warmex
