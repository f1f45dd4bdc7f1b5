// PufferAnsicht: construction and following the buffer; its other parts are in pufferansicht_*.cpp,
// what assistive tools see of it in pufferzugang.cpp.

#include "link/widgets/pufferansicht.h"

#include <QAccessible>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "kern/empfangspuffer.h"
#include "link/widgets/pufferzugang.h"

namespace warmex {

PufferAnsicht::PufferAnsicht(EmpfangsPuffer& puffer, QWidget* parent) : QAbstractScrollArea(parent), m_puffer(puffer)
{
    static const bool angemeldet = [] {
        QAccessible::installFactory(pufferZugangFuer);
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

}  // namespace warmex
