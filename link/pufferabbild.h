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
/// which are shown as U+FFFD. The map therefore only has to remember where the CR LF pairs
/// are; the buffer stays the one place that holds the real characters.
///
/// Buffer positions between the CR and the LF of a pair have no place of their own in the
/// document; they are shown behind the break.
class PufferAbbild {
public:
    /// The document text for a piece of buffer text that does not cut a CR LF pair.
    [[nodiscard]] static QString ansichtsText(QStringView stueck);

    /// Forgets everything and indexes `text` afresh.
    void neu(QStringView text);

    [[nodiscard]] qsizetype zurAnsicht(qsizetype pufferPos) const;
    [[nodiscard]] qsizetype zumPuffer(qsizetype ansichtPos) const;
    [[nodiscard]] qsizetype paare() const { return qsizetype(m_paare.size()); }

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
    /// Buffer positions of the CR of every CR LF pair, ascending.
    std::vector<qsizetype> m_paare;
};

}  // namespace warmex
