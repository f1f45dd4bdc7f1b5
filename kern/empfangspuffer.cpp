#include "kern/empfangspuffer.h"

#include <algorithm>
#include <cstdlib>

#include "common/speicherrueckgabe.h"

namespace warmex {

namespace {

/// A gap is at least this large, and grows with the text, so that a flood arriving at a caret in
/// the middle moves the rest of the text only now and then.
constexpr qsizetype Mindestluecke = qsizetype(1) << 16;

}  // namespace

const QString& EmpfangsPuffer::text() const
{
    if (m_luecke > 0) {
        QChar* d = m_text.data();
        const qsizetype hinten = m_lueckeAn + m_luecke;
        std::copy(d + hinten, d + m_text.size(), d + m_lueckeAn);
        m_text.truncate(m_text.size() - m_luecke);
        m_luecke = 0;
    }
    m_lueckeAn = m_text.size();
    return m_text;
}

void EmpfangsPuffer::verlegeLuecke(qsizetype pos)
{
    if (m_luecke > 0 && pos != m_lueckeAn) {
        QChar* d = m_text.data();
        if (pos < m_lueckeAn)
            std::copy_backward(d + pos, d + m_lueckeAn, d + m_lueckeAn + m_luecke);
        else
            std::copy(d + m_lueckeAn + m_luecke, d + pos + m_luecke, d + m_lueckeAn);
    }
    m_lueckeAn = pos;
}

void EmpfangsPuffer::setText(const QString& text)
{
    const bool warGross = m_text.capacity() >= GrosserText;
    m_text = text;
    m_lueckeAn = m_text.size();
    m_luecke = 0;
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
    const qsizetype n = laenge();
    von = std::clamp<qsizetype>(von, 0, n);
    anzahl = std::clamp<qsizetype>(anzahl, 0, n - von);
    QString kopie;
    if (neu.data() >= m_text.constData() && neu.data() < m_text.constData() + m_text.size())
        neu = kopie = neu.toString();  // a piece of the buffer itself
    if (m_luecke == 0 && von + anzahl == n) {
        // At the end, as the line appends: the string's own spare room is the gap.
        m_text.truncate(von);
        m_text.append(neu);
        m_lueckeAn = m_text.size();
    } else {
        verlegeLuecke(von);
        m_luecke += anzahl;
        if (neu.size() > m_luecke) {
            const qsizetype alt = m_text.size();
            const qsizetype dazu = std::max({neu.size() - m_luecke, Mindestluecke, n / 8});
            m_text.resize(alt + dazu);
            QChar* d = m_text.data();
            std::copy_backward(d + m_lueckeAn + m_luecke, d + alt, d + alt + dazu);
            m_luecke += dazu;
        }
        std::copy(neu.begin(), neu.end(), m_text.data() + m_lueckeAn);
        m_lueckeAn += neu.size();
        m_luecke -= neu.size();
    }
    m_position = m_anker = von + neu.size();
    m_eingefuegt += quint64(neu.size());
    Q_EMIT geaendert(von, anzahl, neu.size(), empfangen);
}

qsizetype EmpfangsPuffer::lueckenAbstand() const
{
    const qsizetype ziel = std::min(m_anker, m_position);
    return m_luecke == 0 ? laenge() - ziel : std::abs(m_lueckeAn - ziel);
}

void EmpfangsPuffer::rueckeLueckeVor(qsizetype hoechstens)
{
    const qsizetype ziel = std::min(m_anker, m_position);
    if (m_luecke == 0) {
        if (ziel == laenge())
            return;  // an edit at the end appends
        // Opening the gap at the end moves nothing.
        const qsizetype n = m_text.size();
        m_text.resize(n + std::max(Mindestluecke, n / 8));
        m_lueckeAn = n;
        m_luecke = m_text.size() - n;
    }
    verlegeLuecke(ziel < m_lueckeAn ? std::max(ziel, m_lueckeAn - hoechstens)
                                    : std::min(ziel, m_lueckeAn + hoechstens));
}

void EmpfangsPuffer::setzeAuswahl(qsizetype anker, qsizetype position)
{
    m_anker = std::clamp<qsizetype>(anker, 0, laenge());
    m_position = std::clamp<qsizetype>(position, 0, laenge());
}

}  // namespace warmex
