#include "kern/empfangspuffer.h"

#include <algorithm>

#include "common/speicherrueckgabe.h"

namespace warmex {

void EmpfangsPuffer::setText(const QString& text)
{
    const bool warGross = m_text.capacity() >= GrosserText;
    m_text = text;
    m_position = 0;
    m_anker = 0;
    ++m_ersetzungen;
    Q_EMIT neuGesetzt();
    // By now a view has let go of its copy too.
    if (warGross)
        gibFreienSpeicherZurueck();
}

void EmpfangsPuffer::einfuegen(QStringView text) { fuegeEin(text, false); }

void EmpfangsPuffer::empfangen(QStringView text) { fuegeEin(text, true); }

void EmpfangsPuffer::fuegeEin(QStringView text, bool empfangen)
{
    const qsizetype von = std::min(m_anker, m_position);
    const qsizetype bis = std::max(m_anker, m_position);
    ersetze(von, bis - von, text, empfangen);
}

void EmpfangsPuffer::ersetzen(qsizetype von, qsizetype anzahl, QStringView neu) { ersetze(von, anzahl, neu, false); }

void EmpfangsPuffer::ersetze(qsizetype von, qsizetype anzahl, QStringView neu, bool empfangen)
{
    von = std::clamp<qsizetype>(von, 0, m_text.size());
    anzahl = std::clamp<qsizetype>(anzahl, 0, m_text.size() - von);
    if (anzahl == 0 && von == m_text.size())
        m_text.append(neu);
    else
        m_text.replace(von, anzahl, neu.data(), neu.size());
    m_position = m_anker = von + neu.size();
    m_eingefuegt += quint64(neu.size());
    Q_EMIT geaendert(von, anzahl, neu.size(), empfangen);
}

void EmpfangsPuffer::setzeAuswahl(qsizetype anker, qsizetype position)
{
    m_anker = std::clamp<qsizetype>(anker, 0, m_text.size());
    m_position = std::clamp<qsizetype>(position, 0, m_text.size());
}

}  // namespace warmex
