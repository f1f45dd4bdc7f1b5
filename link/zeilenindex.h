#pragma once

#include <QString>
#include <QStringView>
#include <vector>

#include "kern/textteile.h"
#include "link/lueckenfolge.h"

namespace warmex {

/// Where the lines of the receive buffer start, so that a view can paint the lines it shows
/// straight from the buffer.
///
/// A line ends with CR LF, a lone CR or a lone LF; each of them is shown as one break. A line
/// without end (noise on the line, a long paste) is shown in pieces of at most `Zeilenlaenge`
/// characters; these display breaks have no character in the buffer. A line start never stands
/// between the CR and the LF of a pair.
///
/// Positions are buffer offsets. Typing moves every later line start; the index keeps one
/// shift that it owes the starts from some line on, and settles it only as far as an edit
/// elsewhere needs, so typing at one place costs the same however long the buffer is. Each
/// line also knows where it starts in the shown text, owed the same way, so that mapping a
/// position between buffer and shown text finds its line rather than walks to it.
class ZeilenIndex {
public:
    static constexpr qsizetype Zeilenlaenge = 1024;

    ZeilenIndex();

    /// Forgets everything and indexes `text` afresh.
    void neu(const Textteile& text);
    /// Follows a change of the buffer: `entfernt` characters at `von` were replaced by
    /// `eingefuegt` ones, and `text` is the buffer after it.
    void aendern(const Textteile& text, qsizetype von, qsizetype entfernt, qsizetype eingefuegt);

    /// How many lines an edit at buffer position `pos` would move in the index, and moving its
    /// gap at most `hoechstens` lines nearer there ahead of the edit, while a view is idle.
    [[nodiscard]] qsizetype lueckenAbstand(qsizetype pos) const { return m_zeilen.abstand(lueckeFuer(pos)); }
    void rueckeLueckeVor(qsizetype pos, qsizetype hoechstens) { m_zeilen.rueckeVor(lueckeFuer(pos), hoechstens); }

    /// Number of lines, at least one.
    [[nodiscard]] qsizetype zeilen() const { return m_zeilen.size(); }
    /// Buffer offset where line `zeile` starts.
    [[nodiscard]] qsizetype anfang(qsizetype zeile) const
    {
        return m_zeilen[zeile].anfang + (zeile >= m_ab ? m_verschiebung : 0);
    }
    /// Where line `zeile` starts in the shown text.
    [[nodiscard]] qsizetype anzeigeAnfang(qsizetype zeile) const
    {
        return m_zeilen[zeile].anzeige + (zeile >= m_ab ? m_anzeigeVerschiebung : 0);
    }
    /// Where the line's characters end, before its line end.
    [[nodiscard]] qsizetype inhaltsEnde(const Textteile& text, qsizetype zeile) const;
    /// Where the next line starts (the buffer's end for the last).
    [[nodiscard]] qsizetype ende(qsizetype zeile) const { return zeile + 1 < zeilen() ? anfang(zeile + 1) : m_laenge; }
    /// The line a buffer position belongs to: the last one that starts at or before it.
    [[nodiscard]] qsizetype zeileVon(qsizetype pos) const;
    /// Whether line `zeile` starts behind a display break rather than a line end.
    [[nodiscard]] bool nachUmbruch(const Textteile& text, qsizetype zeile) const;
    /// The most characters one line has shown so far.
    [[nodiscard]] qsizetype breiteste() const { return m_breiteste; }

    /// Positions in the text as a view shows it: each line end and each display break is one
    /// character. A buffer position inside a CR LF pair stands behind the break.
    [[nodiscard]] qsizetype zurAnzeige(const Textteile& text, qsizetype pos) const;
    /// The buffer position of a shown position (a position on a line end: its line's end).
    [[nodiscard]] qsizetype zumPuffer(const Textteile& text, qsizetype anzeige) const;
    /// The shown text of [von, bis) in shown positions, each break as "\n".
    [[nodiscard]] QString anzeigeText(const Textteile& text, qsizetype von, qsizetype bis) const;
    /// Length of the whole shown text.
    [[nodiscard]] qsizetype anzeigeLaenge(const Textteile& text) const;

private:
    /// Settles the owed shifts for every start before index `bis`, so that they are owed from
    /// `bis` on only.
    void verlege(qsizetype bis);
    /// Gives the lines from `von` to m_ab their shown starts, and owes the lines behind them
    /// the shift of theirs; every line before `von` has its shown start already.
    void zaehleAnzeige(const Textteile& text, qsizetype von);
    /// Where an edit at buffer position `pos` changes the line starts.
    [[nodiscard]] qsizetype lueckeFuer(qsizetype pos) const { return zeileVon(std::max<qsizetype>(pos - 1, 0)) + 1; }
    /// The last line that starts in the shown text at or before `anzeige`.
    [[nodiscard]] qsizetype zeileVonAnzeige(qsizetype anzeige) const;

    struct Zeile {
        qsizetype anfang = 0;  // in the buffer
        qsizetype anzeige = 0;  // in the shown text
    };
    /// The lines' starts, the first at 0; those from index m_ab on are m_verschiebung and
    /// m_anzeigeVerschiebung short. A line end typed again and again at one place moves no
    /// later line.
    LueckenFolge<Zeile> m_zeilen;
    qsizetype m_ab = 0;
    qsizetype m_verschiebung = 0;
    qsizetype m_anzeigeVerschiebung = 0;
    qsizetype m_laenge = 0;
    qsizetype m_breiteste = 0;
};

}  // namespace warmex
