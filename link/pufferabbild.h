#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace warmex {

/// Maps positions between the receive buffer and the text document that shows it.
///
/// The document knows a single kind of line break, the buffer three: CR LF, a lone CR and a lone
/// LF. Each of them is shown as one break, so a lone CR or LF keeps its length and only a CR LF
/// pair shrinks from two characters to one. Every other character stands for itself, except the
/// few the document itself would turn into a break (U+2029 and the frame marks U+FDD0, U+FDD1),
/// which are shown as U+FFFD.
///
/// A text box lays out a whole line whenever it changes, so a line without end (noise on the
/// line, a long paste) would make every chunk cost more than the last. The view therefore breaks
/// a line after `Zeilenlaenge` characters; these display breaks have no character in the buffer.
///
/// The map remembers where the CR LF pairs and the display breaks are; the buffer stays the one
/// place that holds the real characters. Buffer positions between the CR and the LF of a pair
/// have no place of their own in the document; they are shown behind the break.
class PufferAbbild {
public:
    static constexpr qsizetype Zeilenlaenge = 1024;

    /// Forgets everything and indexes `text` afresh.
    void neu(QStringView text);

    /// The document text for the buffer range [von, bis), which must not cut a CR LF pair; it
    /// holds the display breaks that stand before the characters von + 1 to bis - 1.
    [[nodiscard]] QString ansichtsText(QStringView text, qsizetype von, qsizetype bis) const;

    /// Document position of a buffer position (behind a display break that stands before it).
    [[nodiscard]] qsizetype zurAnsicht(qsizetype pufferPos) const;
    /// Where the document text of a buffer range ending at `pufferPos` ends: before a display
    /// break that stands there.
    [[nodiscard]] qsizetype ansichtsEnde(qsizetype pufferPos) const;
    /// Whether the document character at `ansichtPos` is a display break.
    [[nodiscard]] bool istUmbruch(qsizetype ansichtPos) const;
    /// The first buffer position shown at or after a document position, never inside a pair.
    [[nodiscard]] qsizetype zumPuffer(qsizetype ansichtPos) const;
    /// The last buffer position shown at or before a document position, never inside a pair.
    [[nodiscard]] qsizetype zumPufferVor(qsizetype ansichtPos) const;

    [[nodiscard]] qsizetype paare() const { return qsizetype(m_paare.size()); }
    [[nodiscard]] qsizetype umbrueche() const { return qsizetype(m_umbrueche.size()); }

    /// What a change of the buffer does to the document: the buffer range [pufferVon, pufferBis)
    /// of the new text replaces the document range [ansichtVon, ansichtBis) of the old one. The
    /// range is the changed one, widened by the line-end character on either side where a CR LF
    /// pair may have been joined or split.
    struct Aenderung {
        qsizetype pufferVon = 0;
        qsizetype pufferBis = 0;
        qsizetype ansichtVon = 0;
        qsizetype ansichtBis = 0;
    };
    /// Follows a change of the buffer: `entfernt` characters at `von` were replaced by
    /// `eingefuegt` ones, and `text` is the buffer after it.
    Aenderung aendern(QStringView text, qsizetype von, qsizetype entfernt, qsizetype eingefuegt);

private:
    [[nodiscard]] bool imPaar(qsizetype p) const;
    /// Adds display breaks in (von, bis) wherever a line has grown past Zeilenlaenge.
    void brecheUm(QStringView text, qsizetype von, qsizetype bis);

    /// Buffer positions of the CR of every CR LF pair, ascending.
    std::vector<qsizetype> m_paare;
    /// Buffer positions of the characters that a display break stands before, ascending.
    std::vector<qsizetype> m_umbrueche;
    qsizetype m_laenge = 0;
};

}  // namespace warmex
