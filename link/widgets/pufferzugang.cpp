/*
 * Lets assistive tools read and edit the text box of the receive buffer. The offsets they pass and
 * get count characters of the shown text, while buffer, caret and selection work in buffer
 * offsets, so calls translate at this border. The interface holds no copy of text or caret: it
 * asks the view and its buffer at every call. Edits end in replaceText and selection changes in
 * setzeAuswahl, while the factory at the end creates the interface for a widget.
 */
#include "link/widgets/pufferzugang.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <algorithm>

#include "kern/empfangspuffer.h"
#include "link/widgets/pufferansicht.h"

namespace warmex {

namespace {

/// A line break the user types or pastes through an assistive tool is a CR LF.
QString mitCrLf(QString text)
{
    // Pairs shrink to one LF first; a lone-CR replacement before that would turn CR LF into two
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    text.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
    // Every break is a single LF by now, so none gets a second CR.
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
        // The two text interfaces are separate bases at different addresses, so the pointer must
        // be cast to the wanted one before it becomes a void*.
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
        // There is no selection but number 0, and an empty one is reported as 0, 0. The anchor
        // lies behind the caret after a backward selection, hence min and max below.
        if (nummer != 0 || p.anker() == p.position())
            return;
        *anfang = int(a()->zurAnzeige(std::min(p.anker(), p.position())));
        *ende = int(a()->zurAnzeige(std::max(p.anker(), p.position())));
    }
    int selectionCount() const override { return a()->puffer().anker() != a()->puffer().position() ? 1 : 0; }
    // The buffer has one anchor and one caret, so adding a selection replaces the present one.
    void addSelection(int anfang, int ende) override { setSelection(0, anfang, ende); }
    void removeSelection(int nummer) override
    {
        // Collapses the selection onto the caret, which stays where it is.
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
        // The range is in shown positions already and must not go through zumPuffer.
        return a()->index().anzeigeText(a()->puffer().teile(), anfang, ende);
    }
    // "ab\r\ncd" has 6 characters in the buffer but counts 5 here.
    int characterCount() const override { return int(a()->index().anzeigeLaenge(a()->puffer().teile())); }
    QRect characterRect(int stelle) const override
    {
        // The view works in viewport coordinates, accessibility in screen coordinates;
        // offsetAtPoint goes the opposite way.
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
        // Both ends are mapped before the buffer changes. In "ab\r\ncd" the shown range 2 to 3
        // becomes 2 to 4 by the index's mapping, so deleting one break takes CR and LF together. A
        // display break has no character, so both its ends map to one offset and nothing is
        // removed. An end before the start gives an empty range at the start.
        const qsizetype von = a()->zumPuffer(anfang);
        const qsizetype bis = std::max(von, a()->zumPuffer(ende));
        a()->puffer().ersetzen(von, bis - von, mitCrLf(text));
    }

private:
    [[nodiscard]] PufferAnsicht* a() const { return static_cast<PufferAnsicht*>(widget()); }
    // Takes buffer offsets, not shown ones; equal values leave a bare caret.
    void setzeAuswahl(qsizetype anker, qsizetype position)
    {
        a()->puffer().setzeAuswahl(anker, position);
        a()->folge();
        a()->viewport()->update();
    }
};

}  // namespace

QAccessibleInterface* pufferZugangFuer(const QString& klasse, QObject* objekt)
{
    // Qt asks with the class name from the meta-object, namespace included, and goes on to the
    // base class after a nullptr. Qt's accessibility cache takes ownership of the interface
    // returned.
    if (klasse == QLatin1StringView("warmex::PufferAnsicht") && objekt && objekt->isWidgetType())
        return new PufferZugang(static_cast<PufferAnsicht*>(objekt));
    return nullptr;
}

}  // namespace warmex
