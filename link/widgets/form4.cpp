#include "link/widgets/form4.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <climits>
#include <functional>
#include <limits>

#include "common/widgets/vbcontrols.h"
#include "kern/anfrage.h"
#include "kern/empfangspuffer.h"
#include "kern/kontext.h"
#include "kern/simulation.h"
#include "kern/umgebung.h"
#include "kern/zustand.h"
#include "link/fsscom.h"

namespace warmex {

namespace {

/// Whether the user does something with the box: before that, the box must show the buffer as
/// it is, so that keys, clicks and drops find the text where the user sees it.
bool istBedienung(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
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

/// The text box of the buffer. Pasted or dropped text goes into the buffer as it is, so that its
/// line ends stay exactly what they were; the box then shows it like any other change.
class PufferAnsicht final : public QPlainTextEdit {
public:
    PufferAnsicht(QWidget* parent, std::function<void()> nachholen,
                  std::function<void(const QString&, const QTextCursor&)> einfuegen,
                  std::function<QString(const QTextCursor&)> auswahl, std::function<bool(int)> istUmbruch)
        : QPlainTextEdit(parent),
          m_nachholen(std::move(nachholen)),
          m_einfuegen(std::move(einfuegen)),
          m_auswahl(std::move(auswahl)),
          m_istUmbruch(std::move(istUmbruch))
    {}

protected:
    bool event(QEvent* e) override
    {
        if (istBedienung(e))
            m_nachholen();
        return QPlainTextEdit::event(e);
    }

    bool viewportEvent(QEvent* e) override
    {
        if (istBedienung(e))
            m_nachholen();
        return QPlainTextEdit::viewportEvent(e);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        // A display break is no character: Backspace and Delete step over it and take the
        // character on its other side, and text typed at the end of a broken line goes on in
        // the next, where the buffer puts it.
        const QTextCursor c = textCursor();
        if (!c.hasSelection() && !isReadOnly() && !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
            if (e->key() == Qt::Key_Backspace) {
                if (c.position() > 0 && m_istUmbruch(c.position() - 1))
                    moveCursor(QTextCursor::Left);
            } else if (e->key() == Qt::Key_Delete || !e->text().isEmpty()) {
                if (m_istUmbruch(c.position()))
                    moveCursor(QTextCursor::Right);
            }
        }
        QPlainTextEdit::keyPressEvent(e);
    }

    QMimeData* createMimeDataFromSelection() const override
    {
        // Copied or dragged text is the buffer's own, each line end as it came, not the box's
        // single kind of break.
        m_nachholen();
        auto* daten = new QMimeData;
        daten->setText(m_auswahl(textCursor()));
        return daten;
    }

    void insertFromMimeData(const QMimeData* quelle) override
    {
        // A middle-button paste moves the caret without telling anyone first; the text goes
        // where the caret stands now.
        m_nachholen();
        if (quelle->hasText() && !isReadOnly())
            m_einfuegen(quelle->text(), textCursor());
    }

    void dropEvent(QDropEvent* e) override
    {
        // The box's own drop inserts inside an open edit block, so the buffer would see its own
        // echo as the user's typing. Do the same steps one by one instead.
        const QMimeData* quelle = e->mimeData();
        if (isReadOnly() || !quelle || !quelle->hasText()) {
            QPlainTextEdit::dropEvent(e);
            return;
        }
        QTextCursor ziel = cursorForPosition(e->position().toPoint());
        if (e->dropAction() == Qt::MoveAction && e->source() == viewport())
            textCursor().removeSelectedText();  // moving text within the box; `ziel` follows
        QDragLeaveEvent ende;  // ends the drop marker the box paints while dragging
        QPlainTextEdit::dragLeaveEvent(&ende);
        m_einfuegen(quelle->text(), ziel);
        e->acceptProposedAction();
    }

private:
    /// Shows what arrived on the line and waits for the box.
    std::function<void()> m_nachholen;
    /// Inserts text into the buffer at a place of the box (replacing its selection).
    std::function<void(const QString&, const QTextCursor&)> m_einfuegen;
    /// The buffer's characters under a selection of the box.
    std::function<QString(const QTextCursor&)> m_auswahl;
    std::function<bool(int)> m_istUmbruch;
};

/// How many characters two texts share at their start and, after that, at their end.
std::pair<qsizetype, qsizetype> gleicheRaender(QStringView a, QStringView b)
{
    const qsizetype gemeinsam = std::min(a.size(), b.size());
    qsizetype vorn = 0;
    while (vorn < gemeinsam && a[vorn] == b[vorn])
        ++vorn;
    qsizetype hinten = 0;
    while (hinten < gemeinsam - vorn && a[a.size() - 1 - hinten] == b[b.size() - 1 - hinten])
        ++hinten;
    return {vorn, hinten};
}

/// Document positions are int; a buffer beyond that could not be shown anyway.
int alsInt(qsizetype p) { return int(std::clamp<qsizetype>(p, 0, INT_MAX)); }

}  // namespace

Form4::Form4(Kontext& kontext, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), k(kontext)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Receive Buffer"));
    setWindowIcon(warmexIcon());
    // "<<< Zurück" unloads the window; the main window loads a fresh one on its next access.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(sansFont(8.25));
    resize(tw(8880), tw(6930));

    TextRecv = new PufferAnsicht(
        this, [this] { zeigeEmpfangenes(); },
        [this](const QString& text, const QTextCursor& stelle) {
            k.puffer.setzeAuswahl(m_abbild.zumPuffer(stelle.anchor()), m_abbild.zumPuffer(stelle.position()));
            k.puffer.einfuegen(text);
        },
        [this](const QTextCursor& auswahl) {
            const qsizetype von = m_abbild.zumPuffer(auswahl.selectionStart());
            return k.puffer.text().mid(von, m_abbild.zumPuffer(auswahl.selectionEnd()) - von);
        },
        [this](int q) { return m_abbild.istUmbruch(q); });
    TextRecv->setObjectName(QStringLiteral("TextRecv"));
    platziere(TextRecv, 240, 360, 8415, 5535);
    TextRecv->setFont(systemFont(9.75, true));
    QPalette pal = TextRecv->palette();
    pal.setColor(QPalette::Base, vbFarbe(Knopfflaeche));
    TextRecv->setPalette(pal);
    TextRecv->setLineWrapMode(QPlainTextEdit::NoWrap);
    TextRecv->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextRecv->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextRecv->setTabChangesFocus(true);
    // The buffer is the record of what arrived; an undo history would double a large one.
    TextRecv->setUndoRedoEnabled(false);

    auto knopf = [this](VbKnopf*& ziel, const char* name, const QString& text, int x, int y, int w, int h,
                        void (Form4::*klick)()) {
        ziel = new VbKnopf(QString::fromLatin1(name), text, false, this);
        platziere(ziel, x, y, w, h);
        connect(ziel, &QPushButton::clicked, this, klick);
    };
    knopf(Command3, "Command3", QStringLiteral("Laden von der Warmex"), 240, 5880, 4095, 375, &Form4::Command3_Click);
    knopf(Command1, "Command1", QStringLiteral("Lösche Empfangsbuffer"), 4320, 5880, 4335, 375, &Form4::Command1_Click);
    knopf(Command4, "Command4", QStringLiteral("Variable"), 240, 6240, 1335, 375, &Form4::Command4_Click);
    knopf(Command5, "Command5", QStringLiteral("Parameter"), 1560, 6240, 1455, 375, &Form4::Command5_Click);
    knopf(Command6, "Command6", QStringLiteral("Archiv"), 3000, 6240, 1335, 375, &Form4::Command6_Click);
    knopf(Command2, "Command2", QStringLiteral("<<< Zurück"), 7320, 6360, 1335, 375, &Form4::Command2_Click);

    m_sammelTakt.setSingleShot(true);
    connect(&m_sammelTakt, &QTimer::timeout, this, &Form4::sammeltakt);
    connect(TextRecv->document(), &QTextDocument::contentsChange, this, &Form4::ansichtGeaendert);
    connect(TextRecv, &QPlainTextEdit::cursorPositionChanged, this, &Form4::auswahlGeaendert);
    connect(TextRecv, &QPlainTextEdit::selectionChanged, this, &Form4::auswahlGeaendert);
    connect(&k.puffer, &EmpfangsPuffer::neuGesetzt, this, &Form4::zeigePuffer);
    connect(&k.puffer, &EmpfangsPuffer::geaendert, this, &Form4::pufferGeaendert);
    zeigePuffer();
}

Form4::~Form4() = default;

void Form4::zeigeEmpfangenes()
{
    m_sammelTakt.stop();
    zeigeAusstehendes(std::numeric_limits<qsizetype>::max());
}

void Form4::sammeltakt()
{
    zeigeAusstehendes(Scheibe);
    // A flood that came faster than the box takes it goes in by slices, with the events that
    // wait in between, instead of holding up the window for one large insertion.
    if (m_ausstehend)
        m_sammelTakt.start(0);
}

void Form4::zeigeAusstehendes(qsizetype hoechstens)
{
    if (!m_ausstehend)
        return;
    Ausstehend& a = *m_ausstehend;
    const QString& text = k.puffer.text();
    // Only text that ends the buffer can go in by parts: the map then sees the buffer as it
    // stands up to the end of the part.
    const qsizetype bis = a.bis == text.size() && a.bis - a.von > hoechstens ? a.von + hoechstens : a.bis;
    const QStringView sicht = QStringView(text).first(bis < a.bis ? bis : text.size());
    const PufferAbbild::Aenderung ae = m_abbild.aendern(sicht, a.von, a.alt, bis - a.von);
    ersetzeInAnsicht(ae.ansichtVon, ae.ansichtBis, m_abbild.ansichtsText(sicht, ae.pufferVon, ae.pufferBis));
    if (bis < a.bis) {
        a = Ausstehend{bis, a.bis, 0};
        QTextCursor c = TextRecv->textCursor();
        c.movePosition(QTextCursor::End);
        m_schreibt = true;
        TextRecv->setTextCursor(c);
        m_schreibt = false;
        return;
    }
    m_ausstehend.reset();
    zeigeAuswahl();
}

void Form4::sammle(qsizetype von, qsizetype entfernt, qsizetype eingefuegt)
{
    if (!m_ausstehend) {
        m_ausstehend = Ausstehend{von, von + eingefuegt, entfernt};
        return;
    }
    // One range that covers both: what lies between them is unchanged and counts on both sides.
    Ausstehend& a = *m_ausstehend;
    const qsizetype anfang = std::min(a.von, von);
    const qsizetype ende = std::max(a.bis, von + entfernt);
    a.alt += (a.von - anfang) + (ende - a.bis);
    a.von = anfang;
    a.bis = ende - entfernt + eingefuegt;
}

qsizetype Form4::nachAusstehendem(qsizetype altPos) const
{
    if (!m_ausstehend || altPos <= m_ausstehend->von)
        return altPos;
    const Ausstehend& a = *m_ausstehend;
    if (altPos >= a.von + a.alt)
        return altPos - a.alt + (a.bis - a.von);
    return a.bis;  // inside text that has been replaced since: behind what replaced it
}

void Form4::Command1_Click() { k.puffer.leeren(); }

void Form4::Command2_Click() { close(); }

void Form4::Command3_Click()
{
    // Unlike "Variable", this one always puts the letter on the line, and in simulation also
    // produces the simulated answer.
    k.com.ComSende(u"V");
    if (k.zustand.SimModus == 1)
        SimAntwort(k.puffer, u"V");
}

void Form4::Command4_Click() { SendeAnfrage(k, u"V"); }
void Form4::Command5_Click() { SendeAnfrage(k, u"P"); }
void Form4::Command6_Click() { SendeAnfrage(k, u"A"); }

void Form4::showEvent(QShowEvent* e)
{
    if (!m_aktuell)
        zeigePuffer();
    QWidget::showEvent(e);
}

void Form4::zeigePuffer()
{
    // A hidden window is brought up to date when it is shown: a fresh one, loaded by the cycle
    // after "<<< Zurück", would otherwise lay out a large buffer only to see it emptied.
    m_sammelTakt.stop();
    m_ausstehend.reset();
    m_aktuell = isVisible();
    const QString& text = k.puffer.text();
    m_abbild.neu(m_aktuell ? QStringView(text) : QStringView());
    m_schreibt = true;
    TextRecv->setPlainText(m_aktuell ? m_abbild.ansichtsText(text, 0, text.size()) : QString());
    m_schreibt = false;
    if (m_aktuell)
        zeigeAuswahl();
}

void Form4::pufferGeaendert(qsizetype von, qsizetype entfernt, qsizetype eingefuegt, bool empfangen)
{
    if (!m_aktuell)
        return;
    if (!m_eingabe) {
        // Text from the line can come far faster than a text box lays it out chunk by chunk;
        // it waits and goes in together. Every other change is shown at once, with whatever
        // still waits.
        sammle(von, entfernt, eingefuegt);
        if (!empfangen)
            zeigeEmpfangenes();
        else if (!m_sammelTakt.isActive() && k.umgebung.zeitgeberLaufen)
            m_sammelTakt.start(Sammelzeit);
        return;
    }
    // The user's edit is in the document already; mend what it did around itself, and no more,
    // so that the user's caret stays where it is.
    const QString& text = k.puffer.text();
    m_abbild.aendern(text, von, entfernt, eingefuegt);
    const Eingabe& e = *m_eingabe;
    const QString soll = m_abbild.ansichtsText(text, e.pufferVon, e.pufferBis + eingefuegt - entfernt);
    const qsizetype bis = e.ansichtBis + e.ansichtDazu;
    const QString ist = ansichtsStueck(e.ansichtVon, bis);
    if (ist != soll) {
        const auto [vorn, hinten] = gleicheRaender(ist, soll);
        ersetzeInAnsicht(e.ansichtVon + vorn, bis - hinten, soll.mid(vorn, soll.size() - vorn - hinten));
    }
}

void Form4::ansichtGeaendert(int position, int entfernt, int hinzu)
{
    if (m_schreibt || !m_aktuell)
        return;
    if (m_ausstehend) {
        // An edit that reached the box while text from the line still waited, without one of
        // the box's own events (a call from code): the map describes the buffer as it was, so
        // the edit goes where that text stands now, and the box shows the buffer afresh.
        const qsizetype laenge = TextRecv->document()->characterCount() - 1;
        const qsizetype von = nachAusstehendem(m_abbild.zumPuffer(position));
        const qsizetype bis = std::max(von, nachAusstehendem(m_abbild.zumPuffer(position + std::max(entfernt, 0))));
        QString eingabe = ansichtsStueck(position, position + std::clamp<qsizetype>(hinzu, 0, laenge - position));
        eingabe.replace(QChar::LineSeparator, u'\n').replace(u'\n', QStringLiteral("\r\n"));
        m_ausstehend.reset();
        m_aktuell = false;
        k.puffer.ersetzen(von, bis - von, eingabe);
        zeigePuffer();
        return;
    }
    const QString& text = k.puffer.text();
    // The document sometimes reports its final block end, or text whose format alone changed,
    // as part of an edit: clamp to the text and keep only what really differs, so that the
    // characters around an edit stay exactly as they were in the buffer.
    const qsizetype laenge = TextRecv->document()->characterCount() - 1;
    const qsizetype altLaenge = laenge - hinzu + entfernt;
    const qsizetype neuAnzahl = std::clamp<qsizetype>(hinzu, 0, laenge - position);
    const qsizetype altAnzahl = std::clamp<qsizetype>(entfernt, 0, altLaenge - position);
    const QString neu = ansichtsStueck(position, position + neuAnzahl);

    // The old document text of the edited range, from the buffer: a range one character wider
    // on each side that starts and ends on whole buffer characters.
    Eingabe e;
    e.pufferVon = m_abbild.zumPufferVor(position);
    e.pufferVon = e.pufferVon > 0 ? m_abbild.zumPufferVor(m_abbild.zurAnsicht(e.pufferVon) - 1) : 0;
    e.pufferBis = m_abbild.zumPuffer(position + altAnzahl);
    e.pufferBis = e.pufferBis < text.size() ? m_abbild.zumPuffer(m_abbild.zurAnsicht(e.pufferBis) + 1) : text.size();
    e.ansichtVon = m_abbild.zurAnsicht(e.pufferVon);
    e.ansichtBis = m_abbild.ansichtsEnde(e.pufferBis);
    e.ansichtDazu = neuAnzahl - altAnzahl;
    const QString alt = m_abbild.ansichtsText(text, e.pufferVon, e.pufferBis).mid(position - e.ansichtVon, altAnzahl);

    const auto [vorn, hinten] = gleicheRaender(neu, alt);
    if (vorn == neu.size() && vorn == alt.size())
        return;

    // A line break typed into the box is a CR LF, as the controller ends its lines.
    QString eingabe = neu.mid(vorn, neu.size() - vorn - hinten);
    eingabe.replace(QChar::LineSeparator, u'\n').replace(u'\n', QStringLiteral("\r\n"));
    const qsizetype von = m_abbild.zumPuffer(position + vorn);
    const qsizetype bis = std::max(von, m_abbild.zumPuffer(position + altAnzahl - hinten));
    m_eingabe = e;
    k.puffer.ersetzen(von, bis - von, eingabe);
    m_eingabe.reset();
}

void Form4::auswahlGeaendert()
{
    if (m_schreibt || !m_aktuell)
        return;
    const QTextCursor c = TextRecv->textCursor();
    k.puffer.setzeAuswahl(nachAusstehendem(m_abbild.zumPuffer(c.anchor())),
                          nachAusstehendem(m_abbild.zumPuffer(c.position())));
}

void Form4::zeigeAuswahl()
{
    QTextCursor c = TextRecv->textCursor();
    c.setPosition(alsInt(m_abbild.zurAnsicht(k.puffer.anker())));
    c.setPosition(alsInt(m_abbild.zurAnsicht(k.puffer.position())), QTextCursor::KeepAnchor);
    m_schreibt = true;
    TextRecv->setTextCursor(c);
    m_schreibt = false;
}

QString Form4::ansichtsStueck(qsizetype von, qsizetype bis) const
{
    if (bis <= von)
        return {};
    QTextCursor c(TextRecv->document());
    c.setPosition(alsInt(von));
    c.setPosition(alsInt(bis), QTextCursor::KeepAnchor);
    QString s = c.selectedText();
    s.replace(QChar::ParagraphSeparator, u'\n');
    return s;
}

void Form4::ersetzeInAnsicht(qsizetype von, qsizetype bis, const QString& text)
{
    m_schreibt = true;
    QTextCursor c(TextRecv->document());
    c.setPosition(alsInt(von));
    if (bis > von) {
        c.setPosition(alsInt(bis), QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    if (!text.isEmpty())
        c.insertText(text);
    m_schreibt = false;
}

}  // namespace warmex
