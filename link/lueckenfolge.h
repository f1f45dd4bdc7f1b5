#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

namespace warmex {

/// A sequence with a gap where it was last changed, as the receive buffer keeps its text: lines
/// inserted or removed again and again at one place in a long sequence move nothing behind
/// them; only a change at another place moves the elements between the two places.
template <class T>
class LueckenFolge {
public:
    [[nodiscard]] qsizetype size() const { return qsizetype(m_daten.size()) - m_luecke; }
    [[nodiscard]] T& operator[](qsizetype i) { return m_daten[size_t(i < m_an ? i : i + m_luecke)]; }
    [[nodiscard]] const T& operator[](qsizetype i) const { return m_daten[size_t(i < m_an ? i : i + m_luecke)]; }

    /// Takes `neu` as the whole sequence, without a gap.
    void setze(std::vector<T> neu)
    {
        m_daten = std::move(neu);
        m_daten.shrink_to_fit();
        m_an = qsizetype(m_daten.size());
        m_luecke = 0;
    }

    /// Replaces the `alte` elements from `pos` on with `neue`.
    void ersetze(qsizetype pos, qsizetype alte, std::span<const T> neue)
    {
        if (alte == 0 && neue.empty())
            return;
        verlegeLuecke(pos);
        m_luecke += alte;  // the old elements join the gap
        const qsizetype n = qsizetype(neue.size());
        if (n > m_luecke)
            oeffne(n);
        std::copy(neue.begin(), neue.end(), m_daten.begin() + m_an);
        m_an += n;
        m_luecke -= n;
    }

    /// How many elements a change at `pos` would move to bring the gap there.
    [[nodiscard]] qsizetype abstand(qsizetype pos) const { return m_luecke == 0 ? size() - pos : std::abs(pos - m_an); }
    /// Moves the gap at most `hoechstens` elements nearer `pos`, opening one at the end first.
    void rueckeVor(qsizetype pos, qsizetype hoechstens)
    {
        if (m_luecke == 0) {
            if (pos >= size())
                return;
            m_an = size();
            oeffne(1);
        }
        verlegeLuecke(pos < m_an ? std::max(pos, m_an - hoechstens) : std::min(pos, m_an + hoechstens));
    }

private:
    /// Widens the gap to hold at least `n` elements, and more to come in proportion to the
    /// sequence.
    void oeffne(qsizetype n)
    {
        const qsizetype dazu = std::max({n - m_luecke, size() / 8, qsizetype(1024)});
        m_daten.insert(m_daten.begin() + (m_an + m_luecke), size_t(dazu), T{});
        m_luecke += dazu;
    }

    void verlegeLuecke(qsizetype pos)
    {
        if (m_luecke > 0 && pos < m_an)
            std::copy_backward(m_daten.begin() + pos, m_daten.begin() + m_an, m_daten.begin() + (m_an + m_luecke));
        else if (m_luecke > 0 && pos > m_an)
            std::copy(m_daten.begin() + (m_an + m_luecke), m_daten.begin() + (pos + m_luecke), m_daten.begin() + m_an);
        m_an = pos;
    }

    std::vector<T> m_daten;
    qsizetype m_an = 0;  // where the gap starts
    qsizetype m_luecke = 0;  // its length
};

}  // namespace warmex
