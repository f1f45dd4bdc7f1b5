/*
 * Builds the port settings dialog and turns clicks into changes of the program state. Choosing a
 * COM port copies its table entry into PortTab[0], the working copy, and then checks the options
 * that match it. Checking a baud, bit, parity or protocol option writes its value into that copy
 * and redraws the command string. EinstellenButton_Click writes the copy back to the chosen port,
 * while ZurueckButton_Click leaves the port's entry alone. SimModus is outside this scheme: a
 * protocol option sets it at once, whichever button closes the dialog.
 */
#include "link/widgets/fsspara.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "common/widgets/vbcontrols.h"
#include "kern/kontext.h"
#include "kern/umgebung.h"
#include "kern/widgets/meldung.h"
#include "kern/zustand.h"
#include "link/porteinstellung.h"

namespace warmex {

fSSpara::fSSpara(Kontext& kontext, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_kontext(kontext)
{
    setObjectName(QStringLiteral("fSSpara"));
    setWindowTitle(QStringLiteral("Einstellen der Schnittstellenparameter"));
    setWindowIcon(warmexIcon());
    setModal(true);
    setFont(sansFont(8.25, true));
    setFixedSize(tw(5580), tw(5370));
    move(tw(1800), tw(1500));
    // Must come before the load below, which needs the buttons, their entries in m_klicks and the
    // command string label.
    baueFenster();

    // Load.
    Zustand& z = m_kontext.zustand;
    // Slot 0 is the working copy and CommBox[0] stays null, so the port has to lie in 1 to 4: a
    // stored 0 becomes 1, a 7 becomes 4.
    WahlPort = std::clamp<std::int16_t>(z.AktPort, 1, 4);
    z.PortTab[0] = z.PortTab[WahlPort];
    // The button is still unchecked here, so checking it emits toggled, which runs CommBox_Click
    // and through it fills the other groups.
    waehle(CommBox[WahlPort]);
    zeigeKommandoString();
}

QRadioButton* fSSpara::option(QWidget* container, const QString& name, const QString& text, int x, int y,
                              std::function<void()> klick)
{
    auto* b = new QRadioButton(text, container);
    b->setObjectName(name);
    b->move(tw(x), tw(y));
    b->resize(b->sizeHint());
    // Checking an option, by mouse, keyboard or from code, is its click.
    m_klicks[b] = std::move(klick);
    // toggled also fires, with false, for the button that loses its check. Without the test the
    // old option's action would run too and could overwrite the new value.
    connect(b, &QRadioButton::toggled, this, [this, b](bool an) {
        if (an)
            m_klicks[b]();
    });
    return b;
}

void fSSpara::baueFenster()
{
    // The click actions capture z by reference and run long after this method returns. That holds
    // because z names the Zustand in the context, not a local object; the context must outlive the
    // dialog.
    Zustand& z = m_kontext.zustand;
    auto rahmen = [this](const char* name, const QString& titel, int x, int y, int w, int h) {
        auto* g = new QGroupBox(titel, this);
        g->setObjectName(QString::fromUtf8(name));
        platziere(g, x, y, w, h);
        return g;
    };

    QGroupBox* frame1 = rahmen("Frame1", QStringLiteral("&Übertragungsgeschwindigkeit (Baud)"), 180, 120, 3930, 1065);
    const char* baudNamen[] = {"Baud300Box", "Baud1200Box", "Baud2400Box", "Baud4800Box", "Baud9600Box", "Baud1920Box"};
    const std::pair<int, int> baudOrte[] = {{180, 300}, {180, 660}, {1200, 300}, {1200, 660}, {2400, 300}, {2400, 660}};
    // Names, places and BaudWerte run in parallel, and ZeigeEinstellung uses the same index: i = 4
    // is Baud9600Box at (2400, 300) and writes 9600. A change of order has to be made in all of
    // them.
    for (std::size_t i = 0; i < m_baud.size(); ++i) {
        m_baud[i] = option(frame1, QString::fromLatin1(baudNamen[i]), QString::number(BaudWerte[i]), baudOrte[i].first,
                           baudOrte[i].second, [this, &z, i] {
                               z.PortTab[0].Baud = BaudWerte[i];
                               zeigeKommandoString();
                           });
    }

    QGroupBox* frame2 = rahmen("Frame2", QStringLiteral("&Stopbits"), 180, 1470, 1050, 1215);
    const char* stopNamen[] = {"Stop1Box", "Stop15Box", "Stop2Box"};
    const char* stopTexte[] = {"1", "1.5", "2"};
    QGroupBox* rahmen2 = rahmen("Rahmen2", QStringLiteral("&Datenbits"), 1455, 1485, 1035, 1215);
    const char* datenNamen[] = {"Daten6Box", "Daten7Box", "Daten8Box"};
    // Both groups have three options, so one loop fills them, in rows at y = 300, 570 and 840.
    for (std::size_t i = 0; i < 3; ++i) {
        const int y = 300 + int(i) * 270;
        m_stopBits[i] = option(frame2, QString::fromLatin1(stopNamen[i]), QString::fromLatin1(stopTexte[i]), 120, y,
                               [this, &z, i] {
                                   z.PortTab[0].StopBits = StopBitWerte[i];
                                   zeigeKommandoString();
                               });
        m_datenBits[i] = option(rahmen2, QString::fromLatin1(datenNamen[i]), QString::number(DatenBitWerte[i]), 120, y,
                                [this, &z, i] {
                                    z.PortTab[0].DatenBits = DatenBitWerte[i];
                                    zeigeKommandoString();
                                });
    }

    QGroupBox* frame3 = rahmen("Frame3", QStringLiteral("&Parität"), 2640, 1500, 1455, 1215);
    // Laid out as Gerade, Ungerade, Keine; kept in the order of ParitaetWerte (N, E, O).
    const struct {
        const char* name;
        const char* text;
        int y;
    } paritaet[] = {{"ParitätKeineBox", "Keine", 840},
                    {"ParitätGeradeBox", "Gerade", 300},
                    {"ParitätUngeradeBox", "Ungerade", 570}};
    for (std::size_t i = 0; i < 3; ++i) {
        m_paritaet[i] = option(frame3, QString::fromUtf8(paritaet[i].name), QString::fromLatin1(paritaet[i].text), 120,
                               paritaet[i].y, [this, &z, i] {
                                   z.PortTab[0].Paritaet = QString(QChar(ParitaetWerte[i]));
                                   zeigeKommandoString();
                               });
    }
    // Keep the tab order top to bottom.
    setTabOrder(m_paritaet[1], m_paritaet[2]);
    setTabOrder(m_paritaet[2], m_paritaet[0]);

    QGroupBox* comm3Box = rahmen("Comm3Box", QStringLiteral("&COM"), 4230, 120, 1185, 2610);
    // Index and port number are the same here, so CommBox_Click can use the index directly for
    // PortTab.
    for (int i = 1; i <= 4; ++i) {
        CommBox[i] = option(comm3Box, QStringLiteral("CommBox%1").arg(i), QStringLiteral("COM%1").arg(i), 120,
                            390 + (i - 1) * 600, [this, i] { CommBox_Click(i); });
        CommBox[i]->setToolTip(m_kontext.umgebung.portGeraete[i]);
    }

    vbLabel(this, QStringLiteral("Label2"), QStringLiteral("Kommandostring:"), 240, 2880);
    KommandoStringBox = vbLabel(this, QStringLiteral("KommandoStringBox"), QStringLiteral(" "), 1920, 2880, 3420, 255);
    KommandoStringBox->setFrameStyle(QFrame::Box | QFrame::Plain);
    KommandoStringBox->setLineWidth(1);

    // The protocol options sit on the form itself, over the frame, and form a group of their own.
    // Left to Qt's automatic exclusion, the two did not exclude each other (a click left the
    // other protocol checked); a group of their own does.
    rahmen("Frame4", QStringLiteral("Protokoll"), 240, 3240, 5175, 1335);
    auto* protokolle = new QButtonGroup(this);
    protokolle->setExclusive(true);
    // The matched protocol index goes straight into this array, so types without a visible option
    // still need a button that can be checked.
    for (int i = 0; i < int(Protokoll.size()); ++i) {
        const QString text = i == 0   ? QStringLiteral("AT MEGA 2561        ")
                             : i == 1 ? QStringLiteral("Simulation")
                                      : QString();
        // This also runs when a port is chosen, because ZeigeEinstellung selects the matching
        // protocol. Opening the dialog or changing the port can therefore already set SimModus to
        // that entry's type.
        Protokoll[i] = option(this, QStringLiteral("Protokoll%1").arg(i), text, 360, 3480 + i * 240, [this, &z, i] {
            z.PortTab[0].ProtokollTyp = std::int16_t(i);
            zeigeKommandoString();
            z.SimModus = std::int16_t(i);
        });
        protokolle->addButton(Protokoll[i], i);
        Protokoll[i]->setVisible(i < 2);
        Protokoll[i]->raise();
    }

    auto* einstellen = new QPushButton(QStringLiteral("Ü&bernahme"), this);
    einstellen->setObjectName(QStringLiteral("EinstellenButton"));
    platziere(einstellen, 240, 4800, 1815, 495);
    einstellen->setDefault(true);
    connect(einstellen, &QPushButton::clicked, this, &fSSpara::EinstellenButton_Click);
    auto* zurueck = new QPushButton(QStringLiteral("&Zurück"), this);
    zurueck->setObjectName(QStringLiteral("ZurückButton"));
    platziere(zurueck, 3600, 4800, 1815, 495);
    connect(zurueck, &QPushButton::clicked, this, &fSSpara::ZurueckButton_Click);
}

// setChecked on a button that is already checked emits no toggled, so the action is called
// directly. When two ports share a protocol, SimModus is thus still set on a change of port. The
// button must come from option(): one without an entry in m_klicks would get an empty function,
// and calling that throws.
void fSSpara::waehle(QRadioButton* o)
{
    if (o->isChecked())
        m_klicks[o]();
    else
        o->setChecked(true);
}

// Replaces the working copy, so edits not yet applied are dropped: set COM1 to 4800, click COM2,
// then COM1 again, and the stored rate is back.
void fSSpara::CommBox_Click(int index)
{
    WahlPort = std::int16_t(index);
    m_kontext.zustand.PortTab[0] = m_kontext.zustand.PortTab[WahlPort];
    ZeigeEinstellung();
}

void fSSpara::ZeigeEinstellung()
{
    // The qualifier is needed because the method of the same name hides the free function. The
    // result is taken before any option is selected, so the click actions below cannot change it.
    const EinstellungsWahl w = warmex::ZeigeEinstellung(m_kontext.zustand.PortTab[0]);
    // Each group is shown up to the first value the dialog does not offer.
    for (auto [gruppe, index] : {std::pair{m_baud.data(), w.baud}, std::pair{m_datenBits.data(), w.datenBits},
                                 std::pair{m_stopBits.data(), w.stopBits}, std::pair{m_paritaet.data(), w.paritaet},
                                 std::pair{Protokoll.data(), w.protokoll}}) {
        if (index < 0)
            break;
        waehle(gruppe[index]);
    }
    if (!w.fehler.isEmpty()) {
        // The check stops at the first group without a match.
        const PortEintrag& e = m_kontext.zustand.PortTab[0];
        // Tests the groups in the order of the check, so the first negative index names the
        // culprit. With 9600 baud and 5 data bits, baud is 4 and datenBits is -1, which gives
        // "number of data bits 5".
        const QString was = w.baud < 0        ? QStringLiteral("baud rate %1").arg(e.Baud)
                            : w.datenBits < 0 ? QStringLiteral("number of data bits %1").arg(e.DatenBits)
                            : w.stopBits < 0  ? QStringLiteral("number of stop bits %1").arg(e.StopBits)
                            : w.paritaet < 0  ? QStringLiteral("parity \"%1\"").arg(e.Paritaet)
                                              : QStringLiteral("protocol %1").arg(e.ProtokollTyp);
        zeigeFehlerUndEnde(m_kontext.umgebung, w.fehler, {QStringLiteral("port settings: unknown %1").arg(was)},
                           QStringLiteral("Laufzeitfehler"));
    }
}

// Reads the working copy, so an action has to store its value before calling this.
void fSSpara::zeigeKommandoString() { KommandoStringBox->setText(BildeKommandoString(m_kontext.zustand.PortTab[0])); }

// Makes the working copy permanent: the settings text without the protocol name, the current port
// and that port's table entry. The entries of the other ports stay as they are.
void fSSpara::EinstellenButton_Click()
{
    Zustand& z = m_kontext.zustand;
    z.PortEinstellung = BildeEinstellung(z.PortTab[0]);
    z.AktPort = WahlPort;
    z.PortTab[WahlPort] = z.PortTab[0];
    accept();
}

// PortTab[0] keeps the abandoned edits, but the next dialog's load overwrites them with the
// current port's entry.
void fSSpara::ZurueckButton_Click() { reject(); }

}  // namespace warmex
