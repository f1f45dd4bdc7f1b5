#include "link/widgets/pufferansicht.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <algorithm>
#include <limits>
#include <utility>

#include "kern/empfangspuffer.h"

namespace warmex {

namespace {

/// Room between the frame and the text, as a text box leaves it.
constexpr int Rand = 4;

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
        return static_cast<const QMouseEvent*>(e)->buttons() != Qt::NoButton;
    default:
        return false;
    }
}

bool istWortzeichen(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

/// A line break the user types or pastes through an assistive tool is a CR LF.
QString mitCrLf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    text.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

/// What screen readers and UI automation see of the box: its text as shown, each break one
/// character, and the caret and selection in those positions; what they type goes into the
/// buffer.
class PufferZugang final : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit PufferZugang(PufferAnsicht* ansicht) : QAccessibleWidget(ansicht, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return a()->anzeigeText();
        return QAccessibleWidget::text(t);
    }

    // QAccessibleTextInterface
    void selection(int nummer, int* anfang, int* ende) const override
    {
        *anfang = *ende = 0;
        const EmpfangsPuffer& p = a()->puffer();
        if (nummer != 0 || p.anker() == p.position())
            return;
        *anfang = int(a()->zurAnzeige(std::min(p.anker(), p.position())));
        *ende = int(a()->zurAnzeige(std::max(p.anker(), p.position())));
    }
    int selectionCount() const override { return a()->puffer().anker() != a()->puffer().position() ? 1 : 0; }
    void addSelection(int anfang, int ende) override { setSelection(0, anfang, ende); }
    void removeSelection(int nummer) override
    {
        if (nummer == 0)
            setzeAuswahl(a()->puffer().position(), a()->puffer().position());
    }
    void setSelection(int nummer, int anfang, int ende) override
    {
        if (nummer == 0)
            setzeAuswahl(a()->zumPuffer(anfang), a()->zumPuffer(ende));
    }
    int cursorPosition() const override { return int(a()->zurAnzeige(a()->puffer().position())); }
    void setCursorPosition(int position) override
    {
        const qsizetype p = a()->zumPuffer(position);
        setzeAuswahl(p, p);
    }
    QString text(int anfang, int ende) const override
    {
        return a()->index().anzeigeText(a()->puffer().teile(), anfang, ende);
    }
    int characterCount() const override { return int(a()->index().anzeigeLaenge(a()->puffer().teile())); }
    QRect characterRect(int stelle) const override
    {
        const QRect r = a()->zeichenRechteck(a()->zumPuffer(stelle));
        return QRect(a()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& punkt) const override
    {
        return int(a()->zurAnzeige(a()->positionBei(a()->viewport()->mapFromGlobal(punkt))));
    }
    void scrollToSubstring(int anfang, int ende) override { setSelection(0, anfang, ende); }
    QString attributes(int stelle, int* anfang, int* ende) const override
    {
        *anfang = stelle;
        *ende = stelle + 1;
        return {};
    }

    // QAccessibleEditableTextInterface
    void deleteText(int anfang, int ende) override { replaceText(anfang, ende, QString()); }
    void insertText(int stelle, const QString& text) override { replaceText(stelle, stelle, text); }
    void replaceText(int anfang, int ende, const QString& text) override
    {
        const qsizetype von = a()->zumPuffer(anfang);
        const qsizetype bis = std::max(von, a()->zumPuffer(ende));
        a()->puffer().ersetzen(von, bis - von, mitCrLf(text));
    }

private:
    [[nodiscard]] PufferAnsicht* a() const { return static_cast<PufferAnsicht*>(widget()); }
    void setzeAuswahl(qsizetype anker, qsizetype position)
    {
        a()->puffer().setzeAuswahl(anker, position);
        a()->folge();
        a()->viewport()->update();
    }
};

QAccessibleInterface* zugangFuer(const QString& klasse, QObject* objekt)
{
    if (klasse == QLatin1StringView("warmex::PufferAnsicht") && objekt && objekt->isWidgetType())
        return new PufferZugang(static_cast<PufferAnsicht*>(objekt));
    return nullptr;
}

}  // namespace

PufferAnsicht::PufferAnsicht(EmpfangsPuffer& puffer, QWidget* parent) : QAbstractScrollArea(parent), m_puffer(puffer)
{
    static const bool angemeldet = [] {
        QAccessible::installFactory(zugangFuer);
        return true;
    }();
    Q_UNUSED(angemeldet);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(1);
    m_sammelTakt.setSingleShot(true);
    connect(&m_sammelTakt, &QTimer::timeout, this, &PufferAnsicht::folge);
    connect(&m_lueckenTakt, &QTimer::timeout, this, &PufferAnsicht::rueckeLuecke);
    connect(&m_puffer, &EmpfangsPuffer::geaendert, this, &PufferAnsicht::pufferGeaendert);
    connect(&m_puffer, &EmpfangsPuffer::neuGesetzt, this, &PufferAnsicht::pufferNeu);
    pufferNeu();
}

PufferAnsicht::~PufferAnsicht() = default;

// --- following the buffer ---------------------------------------------------------------------

void PufferAnsicht::pufferNeu()
{
    // A hidden box is brought up to date when it is shown: a fresh one, loaded by the cycle
    // after "<<< Zurück", would otherwise index a large buffer only to see it emptied.
    m_sammelTakt.stop();
    m_aktuell = isVisible();
    m_hinten = false;
    m_zielX = -1;
    m_index.neu(m_aktuell ? m_puffer.teile() : Textteile());
    if (!m_aktuell)
        return;
    richteBalkenEin();
    zeigeCaret();
    viewport()->update();
}

void PufferAnsicht::pufferGeaendert(qsizetype von, qsizetype entfernt, qsizetype eingefuegt, bool empfangen)
{
    if (!m_aktuell)
        return;
    const qsizetype zeilenVorher = m_index.zeilen();
    m_index.aendern(m_puffer.teile(), von, entfernt, eingefuegt);
    m_hinten = false;
    m_zielX = -1;
    // Text from the line can come in thousands of chunks a second; it is painted, and the caret
    // moved into view, once for all that came within Sammelzeit. Every other change at once.
    if (empfangen) {
        if (!m_sammelTakt.isActive())
            m_sammelTakt.start(Sammelzeit);
        return;
    }
    meldeAenderung(von, entfernt, eingefuegt);
    // Only the lines the change touched are painted again; with lines gained or lost, also all
    // below them.
    const qsizetype oben = verticalScrollBar()->value();
    const qsizetype erste = std::max<qsizetype>(m_index.zeileVon(von) - 1, 0);
    const bool gleichViele = m_index.zeilen() == zeilenVorher;
    const qsizetype letzte = gleichViele ? m_index.zeileVon(von + eingefuegt) + 1 : oben + sichtbareZeilen();
    if (erste < oben && !gleichViele) {
        viewport()->update();
    } else if (letzte >= oben && erste <= oben + sichtbareZeilen()) {
        const int y = int(std::max<qsizetype>(qsizetype(ursprung(erste).y()), 0));
        const int bis = int(std::min<qsizetype>(qsizetype(ursprung(letzte + 1).y()), viewport()->height()));
        viewport()->update(0, y, viewport()->width(), bis - y);
    }
    folge();
}

void PufferAnsicht::meldeAenderung(qsizetype von, qsizetype entfernt, qsizetype eingefuegt)
{
    // Screen readers say what was typed or deleted; the removed characters are known for the
    // box's own edits.
    const QString weg = std::exchange(m_weg, QString());
    if (!QAccessible::isActive())
        return;
    auto gezeigt
        = [](QString s) { return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'); };
    const int stelle = int(zurAnzeige(von));
    if (entfernt > 0 && weg.size() == entfernt) {
        QAccessibleTextRemoveEvent ereignis(this, stelle, gezeigt(weg));
        QAccessible::updateAccessibility(&ereignis);
    }
    if (eingefuegt > 0) {
        QAccessibleTextInsertEvent ereignis(this, stelle, gezeigt(m_puffer.teile().mid(von, eingefuegt)));
        QAccessible::updateAccessibility(&ereignis);
    }
}

void PufferAnsicht::folge()
{
    const bool empfangen = m_sammelTakt.isActive();
    m_sammelTakt.stop();
    if (!m_aktuell)
        return;
    if (empfangen)
        viewport()->update();
    richteBalkenEin();
    zeigeCaret();
    caretBewegt();
}

void PufferAnsicht::showEvent(QShowEvent* e)
{
    if (!m_aktuell)
        pufferNeu();
    QAbstractScrollArea::showEvent(e);
}

// --- geometry ---------------------------------------------------------------------------------

int PufferAnsicht::zeilenHoehe() const { return std::max(1, fontMetrics().lineSpacing()); }

int PufferAnsicht::sichtbareZeilen() const { return std::max(1, (viewport()->height() - Rand) / zeilenHoehe()); }

QPointF PufferAnsicht::ursprung(qsizetype zeile) const
{
    return QPointF(Rand - horizontalScrollBar()->value(),
                   Rand + double(zeile - verticalScrollBar()->value()) * zeilenHoehe());
}

void PufferAnsicht::baue(QTextLayout& layout, qsizetype zeile, bool vorschau) const
{
    const Textteile text = m_puffer.teile();
    const qsizetype a = m_index.anfang(zeile);
    QString s = text.mid(a, m_index.inhaltsEnde(text, zeile) - a);
    // Characters a layout would take for breaks of its own are shown as replacement marks.
    for (QChar& c : s) {
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1))
            c = QChar::ReplacementCharacter;
    }
    layout.setText(s);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(80);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    if (vorschau && !m_vorschau.isEmpty())
        layout.setPreeditArea(int(ganz(m_puffer.position()) - a), m_vorschau);
    layout.beginLayout();
    QTextLine zeile1 = layout.createLine();
    if (zeile1.isValid())
        zeile1.setLineWidth(1e6);
    layout.endLayout();
}

void PufferAnsicht::richteBalkenEin()
{
    QScrollBar* v = verticalScrollBar();
    const int sichtbar = sichtbareZeilen();
    v->setPageStep(sichtbar);
    v->setRange(0, int(std::clamp<qsizetype>(m_index.zeilen() - sichtbar, 0, INT_MAX)));
    QScrollBar* h = horizontalScrollBar();
    const int zeichen = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('x')));
    const qsizetype breite = m_index.breiteste() * zeichen + 2 * Rand + 1;
    h->setSingleStep(zeichen);
    h->setPageStep(viewport()->width());
    h->setRange(0, int(std::clamp<qsizetype>(breite - viewport()->width(), 0, INT_MAX)));
}

qsizetype PufferAnsicht::ganz(qsizetype pos) const
{
    const Textteile t = m_puffer.teile();
    pos = std::clamp<qsizetype>(pos, 0, t.size());
    return pos > 0 && pos < t.size() && t[pos - 1] == u'\r' && t[pos] == u'\n' ? pos + 1 : pos;
}

qsizetype PufferAnsicht::caretZeile() const
{
    const qsizetype p = ganz(m_puffer.position());
    const qsizetype k = m_index.zeileVon(p);
    if (m_hinten && k > 0 && m_index.anfang(k) == p && m_index.nachUmbruch(m_puffer.teile(), k))
        return k - 1;
    return k;
}

QRect PufferAnsicht::zeichenRechteck(qsizetype pos) const
{
    pos = ganz(pos);
    const qsizetype k = m_index.zeileVon(pos);
    QTextLayout layout;
    baue(layout, k);
    const QPointF o = ursprung(k);
    const qreal x = layout.lineAt(0).cursorToX(int(pos - m_index.anfang(k)));
    return QRect(int(o.x() + x), int(o.y()), 1, zeilenHoehe());
}

PufferAnsicht::Stelle PufferAnsicht::stelleBei(QPoint punkt) const
{
    const qsizetype k = std::clamp<qsizetype>(verticalScrollBar()->value() + (punkt.y() - Rand) / zeilenHoehe(), 0,
                                              m_index.zeilen() - 1);
    QTextLayout layout;
    baue(layout, k);
    const QPointF o = ursprung(k);
    const int spalte = layout.lineAt(0).xToCursor(punkt.x() - o.x());
    const qsizetype pos = m_index.anfang(k) + spalte;
    const bool hinten = k + 1 < m_index.zeilen() && pos == m_index.anfang(k + 1);
    return {pos, hinten};
}

qsizetype PufferAnsicht::positionBei(QPoint punkt) const { return stelleBei(punkt).pos; }

void PufferAnsicht::zeigeCaret()
{
    const qsizetype k = caretZeile();
    QScrollBar* v = verticalScrollBar();
    if (k < v->value())
        v->setValue(int(k));
    else if (k >= v->value() + sichtbareZeilen())
        v->setValue(int(k - sichtbareZeilen() + 1));
    QTextLayout layout;
    baue(layout, k, true);
    const qsizetype p = ganz(m_puffer.position());
    const int x = int(layout.lineAt(0).cursorToX(int(std::min(p - m_index.anfang(k), qsizetype(layout.text().size())))
                                                 + m_vorschau.size()));
    QScrollBar* h = horizontalScrollBar();
    const int breite = viewport()->width() - 2 * Rand;
    if (x < h->value())
        h->setValue(std::max(0, x - breite / 4));
    else if (x > h->value() + breite)
        h->setValue(x - breite * 3 / 4);
}

// --- the text as shown ------------------------------------------------------------------------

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
    const qsizetype von = std::min(m_puffer.anker(), m_puffer.position());
    const qsizetype bis = std::max(m_puffer.anker(), m_puffer.position());
    return m_puffer.teile().mid(von, bis - von);
}

// --- painting ---------------------------------------------------------------------------------

void PufferAnsicht::paintEvent(QPaintEvent* e)
{
    QPainter maler(viewport());
    maler.fillRect(e->rect(), palette().brush(QPalette::Base));
    maler.setPen(palette().color(QPalette::Text));
    if (!m_aktuell)
        return;
    const Textteile text = m_puffer.teile();
    const qsizetype auswahlVon = ganz(std::min(m_puffer.anker(), m_puffer.position()));
    const qsizetype auswahlBis = ganz(std::max(m_puffer.anker(), m_puffer.position()));
    const qsizetype caret = caretZeile();
    const qsizetype ziel = m_ziel >= 0 ? m_index.zeileVon(m_ziel) : -1;
    QTextCharFormat markiert;
    markiert.setBackground(palette().brush(QPalette::Highlight));
    markiert.setForeground(palette().brush(QPalette::HighlightedText));
    // Only the lines in the region asked for: a key repaints its own line.
    const qsizetype oben = verticalScrollBar()->value();
    const qsizetype erste = oben + std::max(0, (e->rect().top() - Rand) / zeilenHoehe());
    const qsizetype letzte = std::min(
        {m_index.zeilen(), oben + sichtbareZeilen() + 1, oben + (e->rect().bottom() - Rand) / zeilenHoehe() + 1});
    for (qsizetype k = erste; k < letzte; ++k) {
        QTextLayout layout;
        baue(layout, k, k == caret);
        const qsizetype a = m_index.anfang(k);
        const qsizetype inhalt = m_index.inhaltsEnde(text, k);
        const QPointF o = ursprung(k);
        QList<QTextLayout::FormatRange> auswahl;
        if (auswahlVon < auswahlBis && auswahlVon <= inhalt && auswahlBis > a) {
            const qsizetype s = std::max(auswahlVon, a);
            const qsizetype e = std::min(auswahlBis, inhalt);
            if (e > s)
                auswahl.append({int(s - a), int(e - s), markiert});
            // A selected line end shows as a little room behind the line.
            if (auswahlBis > inhalt && inhalt < m_index.ende(k)) {
                const qreal x = layout.lineAt(0).cursorToX(int(inhalt - a));
                maler.fillRect(QRectF(o.x() + x, o.y(), fontMetrics().horizontalAdvance(u' '), zeilenHoehe()),
                               palette().brush(QPalette::Highlight));
            }
        }
        layout.draw(&maler, o, auswahl);
        if (k == caret && hasFocus() && m_caretAn) {
            const qsizetype p = ganz(m_puffer.position());
            layout.drawCursor(&maler, o, int(std::min(p - a, inhalt - a)) + int(m_vorschau.size()), 1);
        }
        if (k == ziel)
            layout.drawCursor(&maler, o, int(std::min(m_ziel - a, inhalt - a)), 1);
    }
}

void PufferAnsicht::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    richteBalkenEin();
}

void PufferAnsicht::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        richteBalkenEin();
        viewport()->update();
    }
}

void PufferAnsicht::scrollContentsBy(int, int) { viewport()->update(); }

// --- caret and selection ----------------------------------------------------------------------

void PufferAnsicht::setzeCaret(Stelle s, bool auswaehlen)
{
    const qsizetype anker = auswaehlen ? m_puffer.anker() : s.pos;
    m_puffer.setzeAuswahl(anker, s.pos);
    m_hinten = s.hinten;
    blinkeNeu();
    zeigeCaret();
    viewport()->update();
    caretBewegt();
}

void PufferAnsicht::caretBewegt()
{
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent ereignis(this, int(zurAnzeige(m_puffer.position())));
        QAccessible::updateAccessibility(&ereignis);
    }
    if (lueckenFern(Lueckenschritt / 16) && isVisible())
        m_lueckenTakt.start();
}

bool PufferAnsicht::lueckenFern(qsizetype ab) const
{
    const qsizetype stelle = std::min(m_puffer.anker(), m_puffer.position());
    return m_puffer.lueckenAbstand() >= ab || m_index.lueckenAbstand(stelle) * Zeilenanteil >= ab;
}

void PufferAnsicht::rueckeLuecke()
{
    // The first key typed at a new place in a large buffer would move half of it, and half of
    // the line index, at once; moved a step at a time between other events, both gaps are there
    // before the key.
    if (isVisible()) {
        m_puffer.rueckeLueckeVor(Lueckenschritt);
        m_index.rueckeLueckeVor(std::min(m_puffer.anker(), m_puffer.position()), Lueckenschritt / Zeilenanteil);
    }
    if (!isVisible() || !lueckenFern(1))
        m_lueckenTakt.stop();
}

void PufferAnsicht::auswahlFuerX11()
{
    QClipboard* ablage = QApplication::clipboard();
    if (ablage->supportsSelection() && m_puffer.anker() != m_puffer.position())
        ablage->setText(auswahlText(), QClipboard::Selection);
}

PufferAnsicht::Stelle PufferAnsicht::schritt(Schritt s) const
{
    const Textteile t = m_puffer.teile();
    const qsizetype n = t.size();
    const qsizetype p = ganz(m_puffer.position());
    const qsizetype k = caretZeile();
    const qsizetype a = m_index.anfang(k);
    const qsizetype inhalt = m_index.inhaltsEnde(t, k);
    const bool umbruchDanach = k + 1 < m_index.zeilen() && m_index.nachUmbruch(t, k + 1);
    switch (s) {
    case Schritt::Links:
        if (p > a) {
            const bool paar = p - 2 >= a && t[p - 1].isLowSurrogate() && t[p - 2].isHighSurrogate();
            return {p - (paar ? 2 : 1), false};
        }
        if (k == 0)
            return {0, false};
        return {m_index.inhaltsEnde(t, k - 1), m_index.nachUmbruch(t, k)};
    case Schritt::Rechts:
        if (p < inhalt) {
            const bool paar = p + 1 < inhalt && t[p].isHighSurrogate() && t[p + 1].isLowSurrogate();
            const qsizetype neu = p + (paar ? 2 : 1);
            return {neu, neu == inhalt && umbruchDanach};
        }
        if (k + 1 >= m_index.zeilen())
            return {n, false};
        return {m_index.anfang(k + 1), false};
    case Schritt::WortLinks: {
        qsizetype i = p;
        while (i > 0 && !istWortzeichen(t[i - 1]))
            --i;
        while (i > 0 && istWortzeichen(t[i - 1]))
            --i;
        return {ganz(i), false};
    }
    case Schritt::WortRechts: {
        qsizetype i = p;
        while (i < n && istWortzeichen(t[i]))
            ++i;
        while (i < n && !istWortzeichen(t[i]))
            ++i;
        return {ganz(i), false};
    }
    case Schritt::ZeilenAnfang:
        return {a, false};
    case Schritt::ZeilenEnde:
        return {inhalt, umbruchDanach};
    case Schritt::Anfang:
        return {0, false};
    case Schritt::Ende:
        return {n, false};
    case Schritt::Hoch:
    case Schritt::Runter:
    case Schritt::SeiteHoch:
    case Schritt::SeiteRunter: {
        const qsizetype weite = s == Schritt::Hoch || s == Schritt::Runter ? 1 : sichtbareZeilen();
        const qsizetype ziel = s == Schritt::Hoch || s == Schritt::SeiteHoch ? k - weite : k + weite;
        if (ziel < 0)
            return {0, false};
        if (ziel >= m_index.zeilen())
            return {n, false};
        QTextLayout hier;
        baue(hier, k);
        const qreal x = m_zielX >= 0 ? m_zielX : hier.lineAt(0).cursorToX(int(std::min(p, inhalt) - a));
        QTextLayout dort;
        baue(dort, ziel);
        const qsizetype pos = m_index.anfang(ziel) + dort.lineAt(0).xToCursor(x);
        return {pos, ziel + 1 < m_index.zeilen() && pos == m_index.anfang(ziel + 1)};
    }
    }
    return {p, false};
}

void PufferAnsicht::bewege(Schritt s, bool auswaehlen)
{
    const bool senkrecht
        = s == Schritt::Hoch || s == Schritt::Runter || s == Schritt::SeiteHoch || s == Schritt::SeiteRunter;
    qreal zielX = -1;
    if (senkrecht) {
        if (m_zielX < 0) {
            QTextLayout hier;
            const qsizetype k = caretZeile();
            baue(hier, k);
            const qsizetype p = ganz(m_puffer.position());
            m_zielX = hier.lineAt(0).cursorToX(
                int(std::min(p, m_index.inhaltsEnde(m_puffer.teile(), k)) - m_index.anfang(k)));
        }
        zielX = m_zielX;
    }
    const qsizetype anker = m_puffer.anker();
    const qsizetype position = m_puffer.position();
    Stelle ziel;
    if (!auswaehlen && anker != position && (s == Schritt::Links || s == Schritt::Rechts))
        ziel = {s == Schritt::Links ? std::min(anker, position) : std::max(anker, position), false};
    else
        ziel = schritt(s);
    setzeCaret(ziel, auswaehlen);
    m_zielX = zielX;
    if (auswaehlen)
        auswahlFuerX11();
}

// --- editing ----------------------------------------------------------------------------------

void PufferAnsicht::tippe(const QString& text)
{
    m_puffer.setzeAuswahl(ganz(m_puffer.anker()), ganz(m_puffer.position()));
    if (text.isEmpty() && m_puffer.anker() == m_puffer.position())
        return;
    m_weg = auswahlText();
    m_puffer.einfuegen(text);
    blinkeNeu();
}

void PufferAnsicht::loesche(bool vorwaerts, bool wort)
{
    const Textteile t = m_puffer.teile();
    if (m_puffer.anker() != m_puffer.position()) {
        tippe(QString());
        return;
    }
    const qsizetype p = ganz(m_puffer.position());
    qsizetype von = p;
    qsizetype bis = p;
    if (wort) {
        const Stelle s = schritt(vorwaerts ? Schritt::WortRechts : Schritt::WortLinks);
        (vorwaerts ? bis : von) = s.pos;
    } else if (vorwaerts) {
        if (p >= t.size())
            return;
        const qsizetype k = m_index.zeileVon(p);
        // At a line's end Delete takes the whole line end; a display break is no character, so
        // there it takes the character behind it.
        if (p == m_index.inhaltsEnde(t, k) && k + 1 < m_index.zeilen() && m_index.anfang(k + 1) > p)
            bis = m_index.anfang(k + 1);
        else
            bis = p + (p + 1 < t.size() && t[p].isHighSurrogate() && t[p + 1].isLowSurrogate() ? 2 : 1);
    } else {
        if (p == 0)
            return;
        const qsizetype k = m_index.zeileVon(p);
        if (p == m_index.anfang(k) && k > 0 && m_index.inhaltsEnde(t, k - 1) < p)
            von = m_index.inhaltsEnde(t, k - 1);
        else
            von = p - (p >= 2 && t[p - 1].isLowSurrogate() && t[p - 2].isHighSurrogate() ? 2 : 1);
    }
    if (bis <= von)
        return;
    m_weg = t.mid(von, bis - von);
    m_puffer.ersetzen(von, bis - von, {});
    blinkeNeu();
}

void PufferAnsicht::kopiere()
{
    if (m_puffer.anker() != m_puffer.position())
        QApplication::clipboard()->setText(auswahlText());
}

void PufferAnsicht::schneideAus()
{
    kopiere();
    loescheAuswahl();
}

void PufferAnsicht::fuegeEin()
{
    const QMimeData* daten = QApplication::clipboard()->mimeData();
    if (daten && daten->hasText())
        tippe(daten->text());
}

void PufferAnsicht::loescheAuswahl()
{
    if (m_puffer.anker() != m_puffer.position())
        tippe(QString());
}

void PufferAnsicht::waehleAlles()
{
    m_puffer.setzeAuswahl(0, m_puffer.teile().size());
    m_hinten = false;
    zeigeCaret();
    viewport()->update();
    caretBewegt();
    auswahlFuerX11();
}

// --- events -----------------------------------------------------------------------------------

bool PufferAnsicht::event(QEvent* e)
{
    if (m_sammelTakt.isActive()) {
        if (istTippen(e))
            folge();
        else if (istZeigen(e))
            richteBalkenEin();
    }
    if (e->type() == QEvent::ShortcutOverride) {
        // The box's own keys are not taken by shortcuts of the window.
        auto* taste = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mod = taste->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (taste == QKeySequence::Copy || taste == QKeySequence::Paste || taste == QKeySequence::Cut
            || taste == QKeySequence::SelectAll || taste == QKeySequence::Delete
            || (mod == Qt::NoModifier
                && (!taste->text().isEmpty() || taste->key() == Qt::Key_Home || taste->key() == Qt::Key_End
                    || taste->key() == Qt::Key_Left || taste->key() == Qt::Key_Right
                    || taste->key() == Qt::Key_Backspace))) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

bool PufferAnsicht::viewportEvent(QEvent* e)
{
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
        const bool steuer = (e->modifiers() & Qt::ControlModifier) && !(e->modifiers() & Qt::AltModifier);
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
            const qsizetype von = ganz(m_puffer.position()) + e->replacementStart();
            m_puffer.setzeAuswahl(von, von + e->replacementLength());
        }
        tippe(e->commitString());
    }
    m_vorschau = e->preeditString();
    zeigeCaret();
    viewport()->update();
    e->accept();
}

QVariant PufferAnsicht::inputMethodQuery(Qt::InputMethodQuery frage) const
{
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
        if ((punkt - m_druckPunkt).manhattanLength() < QApplication::startDragDistance())
            return;
        m_ziehbar = false;
        const qsizetype anker = m_puffer.anker();
        const qsizetype position = m_puffer.position();
        const QString gezogen = auswahlText();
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
    while (von > 0 && istWortzeichen(t[von - 1]))
        --von;
    while (bis < t.size() && istWortzeichen(t[bis]))
        ++bis;
    m_puffer.setzeAuswahl(von, bis);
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
    qsizetype ziel = ganz(positionBei(e->position().toPoint()));
    if (e->dropAction() == Qt::MoveAction && (e->source() == this || e->source() == viewport())) {
        // Moving text within the box: it leaves its place first, and the place it goes to
        // follows.
        m_hierhin = true;
        const qsizetype von = std::min(m_puffer.anker(), m_puffer.position());
        const qsizetype bis = std::max(m_puffer.anker(), m_puffer.position());
        if (ziel >= von && ziel <= bis) {
            e->acceptProposedAction();
            viewport()->update();
            return;
        }
        m_puffer.ersetzen(von, bis - von, {});
        if (ziel > bis)
            ziel -= bis - von;
    }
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
    m_blinken.stop();
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(e);
}

void PufferAnsicht::blinkeNeu()
{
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
