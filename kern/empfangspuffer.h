#pragma once

#include <QObject>
#include <QString>

#include "kern/textteile.h"

namespace warmex {

/// The receive buffer. It owns the exact text, CR LF pairs included, together with its insertion
/// point and selection; the text box of the receive buffer window is only a view of it. A plain
/// text box would fold CR, LF and CR LF into the same paragraph break, and the scans depend on
/// the real line ends, so the characters are never taken back from a view.
///
/// Typing in the middle of a large buffer would move the whole rest of it for every key. An edit
/// away from the end therefore leaves a gap behind it, where the next characters typed there
/// go. The view and the cycle's scans read the text around the gap through teile(); text()
/// closes the gap again, for readers that need one string.
class EmpfangsPuffer final : public QObject {
    Q_OBJECT

public:
    explicit EmpfangsPuffer(QObject* parent = nullptr) : QObject(parent) {}

    /// A text of this many characters and more leaves enough freed memory behind, when it is
    /// replaced, to hand it back to the system.
    static constexpr qsizetype GrosserText = qsizetype(1) << 20;

    /// The whole text in one piece.
    [[nodiscard]] const QString& text() const;
    /// The text as it stands, in two pieces around the gap; nothing is moved.
    [[nodiscard]] Textteile teile() const
    {
        const QStringView t(m_text);
        return {t.first(m_lueckeAn), t.sliced(m_lueckeAn + m_luecke)};
    }
    [[nodiscard]] qsizetype laenge() const { return m_text.size() - m_luecke; }
    /// Caret position and selection anchor, as character offsets into text().
    [[nodiscard]] qsizetype position() const { return m_position; }
    [[nodiscard]] qsizetype anker() const { return m_anker; }
    /// How often the whole text has been replaced (setText) so far.
    [[nodiscard]] quint64 ersetzungen() const { return m_ersetzungen; }
    /// How many characters have been inserted (einfuegen, empfangen, ersetzen) so far.
    [[nodiscard]] quint64 eingefuegt() const { return m_eingefuegt; }

    /// Replaces the whole text; the caret goes to the start. Memory freed with a large text is
    /// given back to the system.
    void setText(const QString& text);
    void leeren() { setText(QString()); }

    /// Inserts at the insertion point, replacing the selection; the caret ends behind the text.
    void einfuegen(QStringView text);
    /// The same for text that arrived on the line. A view may show such text in batches, as it
    /// can come faster than it could be laid out chunk by chunk.
    void empfangen(QStringView text);

    /// Replaces `anzahl` characters at `von` (an edit made in a view); the caret ends behind it.
    void ersetzen(qsizetype von, qsizetype anzahl, QStringView neu);

    /// Moves the selection (anchor and caret); values are clamped to the text.
    void setzeAuswahl(qsizetype anker, qsizetype position);

    /// How many characters the next edit at the insertion point would move to bring the gap
    /// there.
    [[nodiscard]] qsizetype lueckenAbstand() const;
    /// Moves the gap at most `hoechstens` characters nearer the insertion point, opening one at
    /// the end first if there is none. A view calls it while it is idle, so that the first key
    /// typed at a new place in a large text does not move half of it at once.
    void rueckeLueckeVor(qsizetype hoechstens);

Q_SIGNALS:
    /// `entfernt` characters at `von` were replaced by `eingefuegt` new ones; `empfangen` when
    /// they arrived on the line.
    void geaendert(qsizetype von, qsizetype entfernt, qsizetype eingefuegt, bool empfangen);
    /// The whole text was replaced.
    void neuGesetzt();

private:
    void ersetze(qsizetype von, qsizetype anzahl, QStringView neu, bool empfangen);
    void fuegeEin(QStringView text, bool empfangen);

    /// Moves the gap to `pos`.
    void verlegeLuecke(qsizetype pos);

    /// The text, with m_luecke characters of no meaning at m_lueckeAn.
    mutable QString m_text;
    mutable qsizetype m_lueckeAn = 0;
    mutable qsizetype m_luecke = 0;
    qsizetype m_position = 0;
    qsizetype m_anker = 0;
    quint64 m_ersetzungen = 0;
    quint64 m_eingefuegt = 0;
};

}  // namespace warmex
