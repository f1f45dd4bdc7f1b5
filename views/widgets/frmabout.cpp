/*
 * Builds a small fixed-size window from the program's name and version in the shared state,
 * centres it on activation and starts the system's date and time settings on request. The
 * constructor does all the setup, and after that only events and the two buttons run code. Window
 * activations pass through event(), which lets Aktivierung decide which of them reach
 * Form_Activate. The settings button asks zeitEinstellung for a command and launches it as a
 * separate process.
 */
#include "views/widgets/frmabout.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

#include "common/widgets/vbcontrols.h"
#include "kern/kontext.h"
#include "kern/zustand.h"
#include "views/widgets/fensterplatzieren.h"
#include "views/zeiteinstellung.h"

namespace warmex {

frmAbout::frmAbout(Kontext& kontext, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_kontext(kontext),
      m_aktivierung(new Aktivierung(this))
{
    setObjectName(QStringLiteral("frmAbout"));
    // close() also deletes the object, so it must live on the heap and no pointer to it may be
    // used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(warmexIcon());
    setFont(sansFont(8.25));
    setFixedSize(tw(4965), tw(4590));

    auto* Picture1 = new VbBild(QStringLiteral("Picture1"), this);
    platziere(Picture1, 120, 120, 495, 495);
    Picture1->setAlignment(Qt::AlignCenter);
    Picture1->setPixmap(warmexIcon().pixmap(32, 32));
    Picture1->setCursor(Qt::ArrowCursor);

    // The captions are copied here once; a later change of the state does not reach an open box.
    const Zustand& z = m_kontext.zustand;
    vbLabel(this, QStringLiteral("Label11"), z.ProgName + QStringLiteral(" for 32 Bit Windows Development"), 840, 480,
            3975, 255);
    vbLabel(this, QStringLiteral("Label4"), z.ProgVersion, 840, 960, 2295, 255);

    auto* Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameStyle(QFrame::Box | QFrame::Sunken);
    platziere(Frame2, 120, 2760, 4695, 135);

    auto* Command11 = new VbKnopf(QStringLiteral("Command11"), QStringLiteral("System &Zeit ..."), false, this);
    platziere(Command11, 3360, 3480, 1455, 375);
    auto* Command1 = new VbKnopf(QStringLiteral("Command1"), QStringLiteral("&Ok"), false, this);
    platziere(Command1, 3360, 4080, 1455, 375);
    connect(Command11, &QPushButton::clicked, this, &frmAbout::Command11_Click);
    connect(Command1, &QPushButton::clicked, this, &frmAbout::Command1_Click);

    // Load.
    Command11->setVisible(z.ZeitKnopfSichtbar != 0);
    setWindowTitle(QStringLiteral("About ") + z.ProgName);
}

bool frmAbout::event(QEvent* e)
{
    // The type test comes first, so ausDemProgramm, which tracks activations, is asked for no
    // other event.
    if (e->type() == QEvent::WindowActivate && m_aktivierung->ausDemProgramm())
        Form_Activate();
    return QWidget::event(e);
}

// The empty title selects the active window, which is this box while its activation is being
// handled.
void frmAbout::Form_Activate() { FensterPlatzieren(1, QString()); }

void frmAbout::Command1_Click() { close(); }

void frmAbout::Command11_Click()
{
    // An unset variable arrives as an empty string, which prefers no desktop. findExecutable
    // returns an empty string for a missing program, just as zeitEinstellung expects.
    const auto befehl = zeitEinstellung(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                        [](const QString& name) { return QStandardPaths::findExecutable(name); });
    if (!befehl) {
        QMessageBox::information(
            this, windowTitle(),
            QStringLiteral("Auf diesem System wurde keine Einstellung für Datum und Uhrzeit gefunden."));
        return;
    }
    // The process is started detached, so it outlives this local object.
    QProcess p;
    p.setProgram(befehl->programm);
    p.setArguments(befehl->argumente);
#ifdef Q_OS_WIN
    p.setNativeArguments(befehl->windowsZeile);
#endif
    // Whether it starts is not looked at, as with any settings window the user closes himself.
    p.startDetached();
}

}  // namespace warmex
