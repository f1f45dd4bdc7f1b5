// PufferAnsicht: keys, input methods, mouse, drag and drop, focus and the blinking caret.

#include "link/widgets/pufferansicht.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <algorithm>

#include "kern/empfangspuffer.h"

namespace warmex {

namespace {

/// Whether the user types: before that, the caret is brought into view behind what arrived, as
/// the key acts from there.
bool istTippen(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

/// Whether the user points into the box: a click or a drop acts on the lines as they were last
/// painted, so the box is not scrolled first; only the scroll bars learn how long the text is.
bool istZeigen(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
        return true;
    case QEvent::MouseMove:
        // Mere hovering is no pointing; the buttons tell it from dragging.
        return static_cast<const QMouseEvent*>(e)->buttons() != Qt::NoButton;
    default:
        return false;
    }
}

}  // namespace

bool PufferAnsicht::event(QEvent* e)
{
    // Arrived text may still wait for the timer. A key needs the caret brought behind it, a click
    // must not move the lines, so the two are treated differently before the handler runs.
    if (m_sammelTakt.isActive()) {
        if (istTippen(e))
            folge();
        else if (istZeigen(e))
            richteBalkenEin();
    }
    if (e->type() == QEvent::ShortcutOverride) {
        // The box's own keys are not taken by shortcuts of the window.
        auto* taste = static_cast<QKeyEvent*>(e);
        // Shift and the keypad flag do not make a shortcut, so Shift+A counts as typing; Ctrl+S
        // keeps its modifier, matches none of these and stays with the window.
        const Qt::KeyboardModifiers mod = taste->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (taste == QKeySequence::Copy || taste == QKeySequence::Paste || taste == QKeySequence::Cut
            || taste == QKeySequence::SelectAll || taste == QKeySequence::Delete
            || (mod == Qt::NoModifier
                && (!taste->text().isEmpty() || taste->key() == Qt::Key_Home || taste->key() == Qt::Key_End
                    || taste->key() == Qt::Key_Left || taste->key() == Qt::Key_Right
                    || taste->key() == Qt::Key_Backspace))) {
            // Accepting this event makes Qt send the key to the box as an ordinary key press
            // instead of triggering a shortcut.
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

bool PufferAnsicht::viewportEvent(QEvent* e)
{
    // Qt hands mouse and drag events of the viewport in here and not to event(), so the ranges are
    // set here too, before the base class passes them to the handlers.
    if (m_sammelTakt.isActive() && istZeigen(e))
        richteBalkenEin();
    return QAbstractScrollArea::viewportEvent(e);
}

void PufferAnsicht::keyPressEvent(QKeyEvent* e)
{
    struct Bewegung {
        QKeySequence::StandardKey gehen;
        QKeySequence::StandardKey waehlen;
        Schritt schritt;
    };
    // Each row pairs a movement with its selecting twin. Start and end of block lead to the same
    // steps as start and end of line.
    static const Bewegung bewegungen[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Schritt::Rechts},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Schritt::Links},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Schritt::WortRechts},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, Schritt::WortLinks},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Schritt::Runter},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Schritt::Hoch},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Schritt::SeiteRunter},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Schritt::SeiteHoch},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Schritt::ZeilenAnfang},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Schritt::ZeilenEnde},
        {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock, Schritt::ZeilenAnfang},
        {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock, Schritt::ZeilenEnde},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Schritt::Anfang},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Schritt::Ende},
    };
    for (const Bewegung& b : bewegungen) {
        if (e == b.gehen || e == b.waehlen) {
            bewege(b.schritt, e == b.waehlen);
            e->accept();
            return;
        }
    }
    // The editing keys are tested before the text of the key is looked at, because Backspace,
    // Return and Ctrl+C carry control characters, which the test below would refuse.
    if (e == QKeySequence::SelectAll)
        waehleAlles();
    else if (e == QKeySequence::Copy)
        kopiere();
    else if (e == QKeySequence::Cut)
        schneideAus();
    else if (e == QKeySequence::Paste)
        fuegeEin();
    else if (e == QKeySequence::Delete)
        loesche(true, false);
    else if (e == QKeySequence::DeleteEndOfWord)
        loesche(true, true);
    else if (e == QKeySequence::DeleteStartOfWord)
        loesche(false, true);
    else if (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        loesche(false, false);
    else if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
             && !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        tippe(QStringLiteral("\r\n"));
    else {
        const QString text = e->text();
        // AltGr can arrive as Ctrl with Alt, as on Windows, and then produces characters such as
        // @; Ctrl without Alt is a command and is not typed.
        const bool steuer = (e->modifiers() & Qt::ControlModifier) && !(e->modifiers() & Qt::AltModifier);
        // Every character must be printable; halves of a surrogate pair lie above the space and
        // pass, so characters beyond U+FFFF can be typed.
        const bool druckbar = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
            return c >= u' ' && c != QChar(0x7F);
        });
        if (steuer || !druckbar) {
            e->ignore();  // Tab and Escape go on to the window
            return;
        }
        tippe(text);
    }
    e->accept();
}

void PufferAnsicht::inputMethodEvent(QInputMethodEvent* e)
{
    if (!e->commitString().isEmpty() || e->replacementLength() > 0) {
        if (e->replacementLength() > 0) {
            // The start is relative to the caret and may be negative: with the caret at 10, start
            // -3 and length 3 select 7 to 10, which tippe then replaces, or removes if the commit
            // string is empty.
            const qsizetype von = ganz(m_puffer.position()) + e->replacementStart();
            m_puffer.setzeAuswahl(von, von + e->replacementLength());
        }
        tippe(e->commitString());
    }
    // The preview is not put in the buffer; it is kept aside and laid out at the caret. It is
    // stored after the commit, whose text comes before it, and an empty one ends the composition.
    m_vorschau = e->preeditString();
    zeigeCaret();
    viewport()->update();
    e->accept();
}

QVariant PufferAnsicht::inputMethodQuery(Qt::InputMethodQuery frage) const
{
    // The input method is told about the caret's line, not the whole buffer, which may be large.
    // Cursor, anchor and surrounding text are measured from the line's start: a caret at 112 in a
    // line starting at 100 is reported as 12.
    const Textteile t = m_puffer.teile();
    const qsizetype p = ganz(m_puffer.position());
    const qsizetype k = m_index.zeileVon(p);
    const qsizetype a = m_index.anfang(k);
    switch (frage) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return QRect(zeichenRechteck(p).translated(viewport()->pos()));
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return int(p - a);
    case Qt::ImAnchorPosition:
        // An anchor in another line is pulled to the nearer end of this one, as the surrounding
        // text reaches no further.
        return int(std::clamp(ganz(m_puffer.anker()), a, m_index.inhaltsEnde(t, k)) - a);
    case Qt::ImSurroundingText:
        return t.mid(a, m_index.inhaltsEnde(t, k) - a);
    case Qt::ImCurrentSelection:
        return auswahlText();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImAbsolutePosition:
        return int(zurAnzeige(p));
    default:
        return QAbstractScrollArea::inputMethodQuery(frage);
    }
}

void PufferAnsicht::mousePressEvent(QMouseEvent* e)
{
    const QPoint punkt = e->position().toPoint();
    if (e->button() != Qt::LeftButton)
        return;
    const Stelle s = stelleBei(punkt);
    const qsizetype von = std::min(m_puffer.anker(), m_puffer.position());
    const qsizetype bis = std::max(m_puffer.anker(), m_puffer.position());
    // The upper end is exclusive: with 5 to 9 selected, a press at 5 to 8 keeps the selection for
    // a drag, a press at 9 sets the caret.
    if (!(e->modifiers() & Qt::ShiftModifier) && von < bis && s.pos >= von && s.pos < bis) {
        m_ziehbar = true;  // a press in the selection may start a drag
        m_druckPunkt = punkt;
        return;
    }
    m_maus = true;
    m_zielX = -1;
    setzeCaret(s, e->modifiers() & Qt::ShiftModifier);
}

void PufferAnsicht::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint punkt = e->position().toPoint();
    if (m_ziehbar && (e->buttons() & Qt::LeftButton)) {
        // Below this distance the press remains a click, which the release turns into a caret
        // move.
        if ((punkt - m_druckPunkt).manhattanLength() < QApplication::startDragDistance())
            return;
        // Cleared before the drag, as exec returns after the drag has ended and the release need
        // not arrive here.
        m_ziehbar = false;
        // exec handles events while it waits, so the state before it is kept for the comparison.
        const qsizetype anker = m_puffer.anker();
        const qsizetype position = m_puffer.position();
        const QString gezogen = auswahlText();
        // The drag takes ownership of the data, and Qt deletes the drag itself, so neither is
        // deleted here.
        auto* daten = new QMimeData;
        daten->setText(gezogen);
        auto* zug = new QDrag(this);
        zug->setMimeData(daten);
        m_hierhin = false;
        const Qt::DropAction aktion = zug->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        // Moved elsewhere: the text leaves the box, unless the buffer changed there meanwhile.
        if (aktion == Qt::MoveAction && !m_hierhin && m_puffer.anker() == anker && m_puffer.position() == position
            && auswahlText() == gezogen)
            loescheAuswahl();
        return;
    }
    if (m_maus && (e->buttons() & Qt::LeftButton))
        setzeCaret(stelleBei(punkt), true);
}

void PufferAnsicht::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint punkt = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        if (m_ziehbar)
            setzeCaret(stelleBei(punkt), false);  // a click into the selection without a drag
        m_ziehbar = false;
        m_maus = false;
        auswahlFuerX11();
        return;
    }
    if (e->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        // The X selection goes where the middle button was released.
        const QString text = QApplication::clipboard()->text(QClipboard::Selection);
        if (!text.isEmpty()) {
            // This collapses the selection, so the text is inserted and replaces nothing.
            setzeCaret(stelleBei(punkt), false);
            tippe(text);
        }
    }
}

void PufferAnsicht::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const Textteile t = m_puffer.teile();
    const qsizetype p = stelleBei(e->position().toPoint()).pos;
    qsizetype von = p;
    qsizetype bis = p;
    // Grows from the click over word characters both ways; with none on either side the range
    // stays empty and the caret is merely placed.
    while (von > 0 && istWortzeichen(t[von - 1]))
        --von;
    while (bis < t.size() && istWortzeichen(t[bis]))
        ++bis;
    m_puffer.setzeAuswahl(von, bis);
    // Keeps the anchor just set and does the scrolling, repainting and accessibility notice.
    setzeCaret({bis, false}, true);
    auswahlFuerX11();
}

void PufferAnsicht::contextMenuEvent(QContextMenuEvent* e)
{
    // The menu of a text box, without an undo history: the buffer is the record of what
    // arrived, and an undo history would double a large one.
    QMenu menue(this);
    const bool auswahl = m_puffer.anker() != m_puffer.position();
    menue.addAction(tr("&Undo"))->setEnabled(false);
    menue.addAction(tr("&Redo"))->setEnabled(false);
    menue.addSeparator();
    menue.addAction(tr("Cu&t"), QKeySequence::Cut, this, &PufferAnsicht::schneideAus)->setEnabled(auswahl);
    menue.addAction(tr("&Copy"), QKeySequence::Copy, this, &PufferAnsicht::kopiere)->setEnabled(auswahl);
    const QMimeData* ablage = QApplication::clipboard()->mimeData();
    menue.addAction(tr("&Paste"), QKeySequence::Paste, this, &PufferAnsicht::fuegeEin)
        ->setEnabled(ablage && ablage->hasText());
    menue.addAction(tr("Delete"), this, &PufferAnsicht::loescheAuswahl)->setEnabled(auswahl);
    menue.addSeparator();
    menue.addAction(tr("Select All"), QKeySequence::SelectAll, this, &PufferAnsicht::waehleAlles)
        ->setEnabled(m_puffer.laenge() > 0);
    menue.exec(e->globalPos());
}

void PufferAnsicht::dragEnterEvent(QDragEnterEvent* e) { dragMoveEvent(e); }

void PufferAnsicht::dragMoveEvent(QDragMoveEvent* e)
{
    if (!e->mimeData() || !e->mimeData()->hasText()) {
        e->ignore();
        return;
    }
    // A second caret is painted here to show where the text would land; -1 means none.
    m_ziel = positionBei(e->position().toPoint());
    viewport()->update();
    e->acceptProposedAction();
}

void PufferAnsicht::dragLeaveEvent(QDragLeaveEvent*)
{
    m_ziel = -1;
    viewport()->update();
}

void PufferAnsicht::dropEvent(QDropEvent* e)
{
    m_ziel = -1;
    const QMimeData* daten = e->mimeData();
    if (!daten || !daten->hasText()) {
        e->ignore();
        return;
    }
    // Snapped so that the dropped text does not split a CR LF pair.
    qsizetype ziel = ganz(positionBei(e->position().toPoint()));
    if (e->dropAction() == Qt::MoveAction && (e->source() == this || e->source() == viewport())) {
        // Moving text within the box: it leaves its place first, and the place it goes to
        // follows.
        m_hierhin = true;
        const qsizetype von = std::min(m_puffer.anker(), m_puffer.position());
        const qsizetype bis = std::max(m_puffer.anker(), m_puffer.position());
        // Dropped onto itself, ends included, the text stays. m_hierhin is already set, so
        // mouseMoveEvent does not remove it after the drag.
        if (ziel >= von && ziel <= bis) {
            e->acceptProposedAction();
            viewport()->update();
            return;
        }
        m_puffer.ersetzen(von, bis - von, {});
        // Places behind the removed text move up: with 2 to 5 taken out, a target of 9 becomes 6.
        if (ziel > bis)
            ziel -= bis - von;
    }
    // An empty selection at the target makes this an insertion; otherwise a selection elsewhere
    // would be replaced.
    m_puffer.setzeAuswahl(ziel, ziel);
    m_puffer.einfuegen(daten->text());
    setFocus(Qt::MouseFocusReason);
    e->acceptProposedAction();
}

void PufferAnsicht::focusInEvent(QFocusEvent* e)
{
    blinkeNeu();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(e);
}

void PufferAnsicht::focusOutEvent(QFocusEvent* e)
{
    // Without focus paintEvent draws no caret, so blinking would cause useless repaints.
    m_blinken.stop();
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(e);
}

void PufferAnsicht::blinkeNeu()
{
    // The caret shows at once and then stays for a full half period. The flash time covers on and
    // off, so 1000 ms gives a 500 ms timer; zero or less leaves the caret steady.
    m_caretAn = true;
    const int zeit = QApplication::cursorFlashTime();
    if (hasFocus() && zeit > 0)
        m_blinken.start(zeit / 2, this);
    else
        m_blinken.stop();
}

void PufferAnsicht::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != m_blinken.timerId()) {
        QAbstractScrollArea::timerEvent(e);
        return;
    }
    m_caretAn = !m_caretAn;
    viewport()->update();
}

}  // namespace warmex
