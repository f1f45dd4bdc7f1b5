/*
 * Builds the window that shows the receive buffer and ties its six buttons to actions on the
 * shared context. The window holds no text itself: the text box is bound to the context's buffer
 * and follows it through the buffer's signals. Requests therefore only have to go out; whatever
 * reaches the buffer shows up without any further call from here.
 */
#include "link/widgets/form4.h"

#include "common/widgets/vbcontrols.h"
#include "kern/anfrage.h"
#include "kern/empfangspuffer.h"
#include "kern/kontext.h"
#include "kern/simulation.h"
#include "kern/zustand.h"
#include "link/fsscom.h"
#include "link/widgets/pufferansicht.h"

namespace warmex {

Form4::Form4(Kontext& kontext, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_kontext(kontext)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Receive Buffer"));
    setWindowIcon(warmexIcon());
    // "<<< Zurück" unloads the window; the main window loads a fresh one on its next access.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(sansFont(8.25));
    resize(tw(8880), tw(6930));

    // The view keeps a reference to the buffer, so the context must outlive this window.
    TextRecv = new PufferAnsicht(m_kontext.puffer, this);
    TextRecv->setObjectName(QStringLiteral("TextRecv"));
    platziere(TextRecv, 240, 360, 8415, 5535);
    TextRecv->setFont(systemFont(9.75, true));
    QPalette pal = TextRecv->palette();
    pal.setColor(QPalette::Base, vbFarbe(Knopfflaeche));
    TextRecv->setPalette(pal);
    TextRecv->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextRecv->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto knopf = [this](VbKnopf*& ziel, const char* name, const QString& text, int x, int y, int w, int h,
                        void (Form4::*klick)()) {
        // `ziel` refers to the member pointer itself, so each call fills one of Command1 to
        // Command6; the window, as parent, deletes the button.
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
}

Form4::~Form4() = default;

// Does not wait for the batch timer: folge() stops it and shows at once what could otherwise take
// up to 50 ms to appear.
void Form4::zeigeEmpfangenes() { TextRecv->folge(); }

void Form4::Command1_Click() { m_kontext.puffer.leeren(); }

// Because of WA_DeleteOnClose this also ends the object's life, so a pointer kept to the window
// must not be used afterwards.
void Form4::Command2_Click() { close(); }

void Form4::Command3_Click()
{
    // Unlike "Variable", this one always puts the letter on the line, and in simulation also
    // produces the simulated answer.
    m_kontext.com.ComSende(u"V");
    // SimModus becomes 1 when the option at index 1, "Simulation", is checked in the port settings
    // dialog.
    if (m_kontext.zustand.SimModus == 1)
        SimAntwort(m_kontext.puffer, u"V");
}

void Form4::Command4_Click() { SendeAnfrage(m_kontext, u"V"); }
void Form4::Command5_Click() { SendeAnfrage(m_kontext, u"P"); }
void Form4::Command6_Click() { SendeAnfrage(m_kontext, u"A"); }

}  // namespace warmex
