#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QTimer>

#include "link/zeilenindex.h"

class QTextLayout;

namespace warmex {

class EmpfangsPuffer;

/// The text box of the receive buffer window: it paints the lines it shows straight from the
/// buffer, so that the buffer's text is held once, and a flood costs only the new lines' starts
/// and one repaint of what is visible.
///
/// Caret and selection are the buffer's own. Each line end, CR LF, a lone CR or a lone LF, is
/// shown as one break, and a line without end in pieces of ZeilenIndex::Zeilenlaenge characters.
/// Typed, pasted and dropped text goes into the buffer as it is; a typed line break is a CR LF,
/// as the controller ends its lines. Copied and dragged text is the buffer's own, each line end
/// as it came.
class PufferAnsicht final : public QAbstractScrollArea {
    Q_OBJECT

public:
    /// Text from the line moves the caret into view at most this often, in milliseconds.
    static constexpr int Sammelzeit = 50;
    /// How many characters of the buffer one idle step moves to bring its gap to the caret; of
    /// the line index, each line counting as this many characters (its two starts are sixteen
    /// bytes to a character's two).
    static constexpr qsizetype Lueckenschritt = qsizetype(1) << 20;
    static constexpr qsizetype Zeilenanteil = 8;

    explicit PufferAnsicht(EmpfangsPuffer& puffer, QWidget* parent = nullptr);
    ~PufferAnsicht() override;

    [[nodiscard]] EmpfangsPuffer& puffer() const { return m_puffer; }
    [[nodiscard]] const ZeilenIndex& index() const { return m_index; }
    [[nodiscard]] bool nurLesen() const { return false; }

    /// The text as shown, each break as "\n".
    [[nodiscard]] QString anzeigeText() const;
    /// Shown lines.
    [[nodiscard]] qsizetype zeilen() const { return m_index.zeilen(); }
    /// Shown positions (each break one character) of buffer positions, and back.
    [[nodiscard]] qsizetype zurAnzeige(qsizetype pos) const;
    [[nodiscard]] qsizetype zumPuffer(qsizetype anzeige) const;
    /// The buffer's characters under the selection.
    [[nodiscard]] QString auswahlText() const;
    /// Where the caret stands before the character at a buffer position, in viewport pixels.
    [[nodiscard]] QRect zeichenRechteck(qsizetype pos) const;
    /// The buffer position nearest to a point of the viewport.
    [[nodiscard]] qsizetype positionBei(QPoint punkt) const;

    /// Replaces the selection by `text`, exactly as given, as a user's edit.
    void tippe(const QString& text);

public Q_SLOTS:
    /// Brings scroll bars and caret up to date with what arrived (the batch timer's work).
    void folge();
    void kopiere();
    void schneideAus();
    void fuegeEin();
    void loescheAuswahl();
    void waehleAlles();

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery frage) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    enum class Schritt {
        Links,
        Rechts,
        WortLinks,
        WortRechts,
        Hoch,
        Runter,
        SeiteHoch,
        SeiteRunter,
        ZeilenAnfang,
        ZeilenEnde,
        Anfang,
        Ende
    };
    /// A place in the shown text: a buffer position, and whether it is shown at the end of the
    /// line before a display break rather than at the start of the line behind it.
    struct Stelle {
        qsizetype pos = 0;
        bool hinten = false;
    };

    /// Room between the frame and the text, as a text box leaves it.
    static constexpr int Rand = 4;
    [[nodiscard]] static bool istWortzeichen(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

    void pufferGeaendert(qsizetype von, qsizetype entfernt, qsizetype eingefuegt, bool empfangen);
    void pufferNeu();
    /// Tells assistive tools about an edit of the box's own.
    void meldeAenderung(qsizetype von, qsizetype entfernt, qsizetype eingefuegt);
    /// A position between the CR and the LF of a pair counts behind the pair.
    [[nodiscard]] qsizetype ganz(qsizetype pos) const;
    [[nodiscard]] qsizetype caretZeile() const;
    [[nodiscard]] Stelle stelleBei(QPoint punkt) const;
    [[nodiscard]] Stelle schritt(Schritt s) const;
    void bewege(Schritt s, bool auswaehlen);
    void setzeCaret(Stelle s, bool auswaehlen);
    void loesche(bool vorwaerts, bool wort);
    void richteBalkenEin();
    void zeigeCaret();
    void auswahlFuerX11();
    void caretBewegt();
    void rueckeLuecke();
    /// Whether the buffer's gap or the line index's stands this far from the caret, in characters.
    [[nodiscard]] bool lueckenFern(qsizetype ab) const;
    void blinkeNeu();
    [[nodiscard]] int zeilenHoehe() const;
    [[nodiscard]] int sichtbareZeilen() const;
    /// The shown characters of a line, laid out; `vorschau` adds an input method's preedit text.
    void baue(QTextLayout& layout, qsizetype zeile, bool vorschau = false) const;
    [[nodiscard]] QPointF ursprung(qsizetype zeile) const;

    EmpfangsPuffer& m_puffer;
    ZeilenIndex m_index;
    /// The index follows the buffer; false while the box is hidden and has not been shown since
    /// the text was last replaced.
    bool m_aktuell = false;
    bool m_hinten = false;
    /// Where Up and Down keep the caret, in pixels from the line's start; negative: not set.
    qreal m_zielX = -1;
    QTimer m_sammelTakt;
    /// Brings the buffer's gap to the caret in steps while nothing else happens.
    QTimer m_lueckenTakt;
    QBasicTimer m_blinken;
    bool m_caretAn = true;
    QString m_vorschau;
    /// The characters an edit of the box's own is about to remove.
    QString m_weg;
    /// A press in the selection that may start a drag; the mouse selects while m_maus is set.
    bool m_ziehbar = false;
    bool m_maus = false;
    QPoint m_druckPunkt;
    /// Set when a drag that started here was dropped here.
    bool m_hierhin = false;
    /// Where dragged text would land, while a drag is over the box; negative: none.
    qsizetype m_ziel = -1;
};

}  // namespace warmex
