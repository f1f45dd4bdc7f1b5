/*
 * Builds and runs the main window: the controls, the drawing of the heating plant and the reaction
 * to clicks. Timer1 drives Betrieb::schritt() once a second, and the signal Betrieb::sekunde
 * brings the result back to zeige(), which refills the whole display from Zustand. Click handlers
 * change Zustand and recolour their controls at once, but those colours last only until the next
 * zeigeWerte(), which goes by the values received. The button "Ende", a stop signal and closing
 * the window all pass through Betrieb::schliesse() before the application quits.
 */
#include "app/widgets/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>

#include "app/widgets/fensterknoepfe.h"
#include "common/widgets/vbcontrols.h"
#include "kern/empfangspuffer.h"
#include "kern/kontext.h"
#include "kern/lokalmodi.h"
#include "kern/satztabelle.h"
#include "kern/umgebung.h"
#include "kern/werte.h"
#include "kern/widgets/meldung.h"
#include "kern/zustand.h"
#include "link/fsscom.h"
#include "link/geraetehinweis.h"
#include "link/widgets/form4.h"
#include "link/widgets/fsspara.h"
#include "views/widgets/fensterplatzieren.h"
#include "views/widgets/form2.h"
#include "views/widgets/form5.h"
#include "views/widgets/frmabout.h"
#include "year/widgets/form6.h"
#include "year/widgets/form7.h"
#ifdef WARMEX_HAVE_VERLAUF
#include "verlauf/widgets/verlaufsfenster.h"
#endif

namespace warmex {

namespace {

// Setting a text box's text puts its caret at the start, so a text too wide for the box shows
// its beginning (QLineEdit would scroll to the end and hide the sign of "-264").
void setzeText(QLineEdit* box, const QString& text)
{
    box->setText(text);
    box->setCursorPosition(0);
}

}  // namespace

// The order of the steps matters: controls first, because every later step writes to them, then
// the signal connections, then the line, and the timer last, so that no cycle runs on a half-built
// window.
Form1::Form1(Betrieb& betrieb, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_betrieb(betrieb),
      m_kontext(betrieb.kontext()),
      m_aktivierung(new Aktivierung(this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Warmex "));
    setWindowIcon(warmexIcon());
    setFont(sansFont(13.5, true));
    setFixedSize(tw(10020), tw(10575));
    baueFenster();
    zeichneAnlage();

    // Load.
    m_form4 = new Form4(m_kontext, this);
    m_kontext.puffer.setText(QString::fromUtf16(Form4::Anfangstext));
    setWindowTitle(QStringLiteral("Warmex V250611"));
    m_kontext.zustand.ZeitKnopfSichtbar = 0;
    // The failure as the line reports it, below it the device, which the first line lacks, and
    // what the user can do about it; the log gets the same in its own English lines.
    connect(&m_kontext.com, &Schnittstelle::fehler, this, [this](const QString& meldung) {
        // The handler reads the device and the hints only when the failure arrives, so they fit
        // the device in use at that moment, not the one set when the window was built.
        const GeraeteHinweis hinweis = geraeteHinweis(m_kontext.umgebung, m_kontext.com.geraet());
        QStringList zeilen{meldung, QStringLiteral("Gerät: ") + m_kontext.com.geraet()};
        zeilen << hinweisText(hinweis);
        // The same first line as without a window; the line is opened only while loading, before
        // the timer exists, and closed only later.
        QStringList log{(Timer1 ? QStringLiteral("cannot close serial line %1: %2")
                                : QStringLiteral("cannot open serial line %1: %2"))
                            .arg(m_kontext.com.geraet(), meldung)};
        log << hinweisProtokoll(hinweis);
        zeigeFehlerUndEnde(m_kontext.umgebung, zeilen.join(u'\n'), log);
    });
    connect(&m_betrieb, &Betrieb::leitungGeaendert, this, &Form1::setzeKopplungText);
    connect(&m_betrieb, &Betrieb::sekunde, this, &Form1::zeige);
    // Opened only after the connections above are made; a failure reported while opening would
    // otherwise reach no handler and the user would see nothing.
    m_betrieb.oeffneLeitung();
    setzeKopplungText();
    // Neutral contents replace the control names that baueFenster() put into these boxes, until
    // the first cycle delivers real ones.
    Text12->setText(QStringLiteral("00"));
    Text13->setText(QStringLiteral("00"));
    Text1->clear();
    Text16->clear();
    Text6->setText(QStringLiteral("00"));
    Text7->setText(QStringLiteral("00"));

    // From here on Timer1 is set, which the error handler above takes as the sign that a failure
    // comes from closing the line and not from opening it.
    Timer1 = new VbTimer(QStringLiteral("Timer1"), 1000, m_kontext.umgebung.zeitgeberLaufen, this);
    connect(Timer1, &VbTimer::Timer, this, &Form1::Timer1_Timer);
    Timer1->setEnabled(true);
}

Form1::~Form1() = default;

// The way to reach the receive buffer window from the timer and from Command16. Since the timer
// asks every second, a discarded window is replaced at the next tick, though it stays hidden until
// it is shown.
Form4& Form1::form4()
{
    // The window may have been discarded; a fresh one takes the same buffer.
    if (!m_form4)
        m_form4 = new Form4(m_kontext, this);
    return *m_form4;
}

// Creates the controls the program later reads or changes, each at fixed coordinates and with the
// window as its parent, which also deletes it. The object names are more than decoration:
// Fernsteuerung::status() uses them as the keys of its JSON object, so renaming a control changes
// that output. Many of the texts given here are placeholders that the first updates replace.
void Form1::baueFenster()
{
    // A control with a font of its own is bold only where that font says so; the rest take
    // the window's 13.5 bold.
    const QFont f825 = sansFont(8.25);
    const QFont f975 = sansFont(9.75);
    const QFont f975fett = sansFont(9.75, true);
    const QFont f12 = sansFont(12);
    // Takes the member by reference and fills it, so every button must be created here before the
    // table of clicks below reads its pointer.
    auto knopf = [&](VbKnopf*& ziel, const char* name, const QString& text, bool grafisch, int x, int y, int w, int h,
                     const QFont& font) {
        ziel = new VbKnopf(QString::fromLatin1(name), text, grafisch, this);
        ziel->setFont(font);
        platziere(ziel, x, y, w, h);
    };

    knopf(Command3, "Command3", QStringLiteral("Notbetrieb"), true, 120, 120, 1215, 375, f825);
    knopf(Command4, "Command4", QStringLiteral("Sommerbetrieb"), true, 120, 600, 1215, 375, f825);
    knopf(Command2, "Command2", QStringLiteral("Winterbetrieb"), true, 120, 1080, 1215, 375, f825);
    Text7 = vbText(this, QStringLiteral("Text7"), QStringLiteral("Text7"), 6120, 120, 615, 480, {}, true);
    Text6 = vbText(this, QStringLiteral("Text6"), QStringLiteral("Text6"), 6120, 720, 615, 465, {}, true);

    knopf(Command13, "Command13", QStringLiteral("Tag"), true, 3480, 2280, 615, 375, f825);
    Text9 = vbText(this, QStringLiteral("Text9"), QStringLiteral("Text3"), 4200, 2280, 1095, 405, f12);
    Shape5 = new VbForm(QStringLiteral("Shape5"), VbForm::Art::Kreis, Menueleiste, this);
    platziere(Shape5, 5400, 2280, 495, 495);
    knopf(Command14, "Command14", QStringLiteral("Nacht"), true, 3480, 2760, 615, 375, f825);
    Command14->setBackColor(Gruen);
    Text8 = vbText(this, QStringLiteral("Text8"), QStringLiteral("Text2"), 4200, 2760, 1095, 390, f12);
    Label12 = vbLabel(this, QStringLiteral("Label12"), QStringLiteral("Wasser Nachtabsenkung"), 3600, 1800, 2655, 495,
                      f975fett);
    // The caption is a placeholder. zeigeWerte() replaces it as soon as the value of record V 12
    // has an entry in the table of captions; until then it stays as it is here.
    knopf(Command19, "Command19", QStringLiteral("Command19"), false, 3480, 3240, 2775, 375, f975);
    Label14 = vbLabel(this, QStringLiteral("Label14"), QStringLiteral("Label14"), 3480, 3600, 2775, 255, f975);

    knopf(Command18, "Command18", QStringLiteral("Tag"), true, 6840, 2280, 615, 375, f825);
    Text15 = vbText(this, QStringLiteral("Text15"), QStringLiteral("Text3"), 7560, 2280, 1095, 405, f12);
    Shape9 = new VbForm(QStringLiteral("Shape9"), VbForm::Art::Kreis, Menueleiste, this);
    platziere(Shape9, 8760, 2280, 495, 495);
    knopf(Command17, "Command17", QStringLiteral("Nacht"), true, 6840, 2760, 615, 375, f825);
    Command17->setBackColor(Gruen);
    Text14 = vbText(this, QStringLiteral("Text14"), QStringLiteral("Text2"), 7560, 2760, 1095, 390, f12);
    Label2 = vbLabel(this, QStringLiteral("Label2"), QStringLiteral("Warmex Nachtabsenkung"), 6960, 1800, 2895, 495,
                     f975fett);
    // Starts with the same caption as Command19 although it is a button of its own; record V 16
    // supplies its text later.
    knopf(Command20, "Command20", QStringLiteral("Command19"), false, 6840, 3240, 2775, 375, f975);
    Label18 = vbLabel(this, QStringLiteral("Label18"), QStringLiteral("Label14"), 6840, 3600, 2775, 255, f975);

    Text12 = vbText(this, QStringLiteral("Text12"), QStringLiteral("Text12"), 1920, 4440, 495, 345, f975);
    Text4 = vbText(this, QStringLiteral("Text4"), QStringLiteral("Text4"), 1920, 5160, 495, 360, f975);
    Text5 = vbText(this, QStringLiteral("Text5"), QStringLiteral("Text4"), 1920, 5520, 495, 360, f975);
    Shape3 = new VbForm(QStringLiteral("Shape3"), VbForm::Art::Kreis, Weiss, this);
    platziere(Shape3, 480, 4680, 1215, 735);
    knopf(Command9, "Command9", QStringLiteral("Ein"), true, 840, 5880, 495, 375, f825);
    Command9->setBackColor(Gruen);
    knopf(Command10, "Command10", QStringLiteral("Aus"), false, 840, 6240, 495, 375, f825);

    Text13 = vbText(this, QStringLiteral("Text13"), QStringLiteral("Text13"), 4320, 4440, 615, 360, f975);
    Shape2 = new VbForm(QStringLiteral("Shape2"), VbForm::Art::Kreis, Menueleiste, this);
    platziere(Shape2, 4080, 6600, 1215, 735);
    knopf(Command6, "Command6", QStringLiteral("Ein"), true, 4440, 7680, 495, 375, f825);
    Command6->setBackColor(Gruen);
    knopf(Command5, "Command5", QStringLiteral("Aus"), false, 4440, 8040, 495, 375, f825);

    Shape4 = new VbForm(QStringLiteral("Shape4"), VbForm::Art::Kreis, Menueleiste, this);
    platziere(Shape4, 7680, 4680, 1215, 735);
    knopf(Command7, "Command7", QStringLiteral("Ein"), true, 8160, 5880, 495, 375, f825);
    Command7->setBackColor(Gruen);
    knopf(Command8, "Command8", QStringLiteral("Aus"), false, 8160, 6240, 495, 375, f825);

    Text2 = vbText(this, QStringLiteral("Text2"), QString(), 240, 8520, 1335, 420, {}, true);
    Text3 = vbText(this, QStringLiteral("Text3"), QString(), 240, 9000, 1335, 420, {}, true);
    knopf(Command16, "Command16", QStringLiteral("Recv Buffer"), true, 3720, 8640, 1935, 360, f825);
    knopf(Command15, "Command15", QStringLiteral("Kopplung"), false, 3720, 9000, 1935, 375, f825);
    knopf(KnopfVerlauf, "KnopfVerlauf", QStringLiteral("Verlauf"), false, 5880, 8640, 1935, 360, f825);
#ifndef WARMEX_HAVE_VERLAUF
    // Only hidden, not left out, so the connection at the end of this method has a valid button in
    // every build.
    KnopfVerlauf->setVisible(false);  // built without Qt Charts
#endif
    Text16 = vbText(this, QStringLiteral("Text16"), QStringLiteral("Text1"), 8400, 8520, 1335, 420, {}, true);
    Text1 = vbText(this, QStringLiteral("Text1"), QStringLiteral("Text1"), 8400, 9000, 1335, 420, {}, true);

    Picture1 = new VbBild(QStringLiteral("Picture1"), this);
    platziere(Picture1, 120, 9720, 615, 615);
    Picture1->setAlignment(Qt::AlignCenter);
    Picture1->setPixmap(warmexIcon().pixmap(tw(495), tw(495)));

    knopf(Command21, "Command21", QStringLiteral("Jahresübersicht"), false, 840, 9960, 1935, 360, f975);
    knopf(Command22, "Command22", QStringLiteral("Monatsübersicht"), false, 2880, 9960, 1815, 375, f975);
    knopf(Command11, "Command11", QStringLiteral("Archiv"), false, 5640, 9960, 1215, 375, f975);
    knopf(Command12, "Command12", QStringLiteral("Parameter"), false, 6960, 9960, 1215, 375, f975);
    knopf(Command1, "Command1", QStringLiteral("Ende"), false, 8640, 9960, 1215, 375, f975);
    // Without the yearly archive both overview buttons stay hidden, but they exist and are
    // connected all the same.
    Command21->setVisible(m_kontext.umgebung.jahresArchiv);
    Command22->setVisible(m_kontext.umgebung.jahresArchiv);

    // One row per button and its handler. Command17 to Command20 are not listed: they show a
    // state, and a click on them starts nothing here.
    const std::pair<VbKnopf*, void (Form1::*)()> klicks[] = {
        {Command1, &Form1::Command1_Click},   {Command2, &Form1::Command2_Click},
        {Command3, &Form1::Command3_Click},   {Command4, &Form1::Command4_Click},
        {Command5, &Form1::Command5_Click},   {Command6, &Form1::Command6_Click},
        {Command7, &Form1::Command7_Click},   {Command8, &Form1::Command8_Click},
        {Command9, &Form1::Command9_Click},   {Command10, &Form1::Command10_Click},
        {Command11, &Form1::Command11_Click}, {Command12, &Form1::Command12_Click},
        {Command13, &Form1::Command13_Click}, {Command14, &Form1::Command14_Click},
        {Command15, &Form1::Command15_Click}, {Command16, &Form1::Command16_Click},
        {Command21, &Form1::Command21_Click}, {Command22, &Form1::Command22_Click},
    };
    for (const auto& [knopf, slot] : klicks)
        connect(knopf, &QPushButton::clicked, this, slot);
    connect(Picture1, &VbBild::Click, this, &Form1::Picture1_Click);
    connect(KnopfVerlauf, &QPushButton::clicked, this, &Form1::KnopfVerlauf_Click);
}

// Draws the fixed picture of the plant around the controls. Qt stacks siblings in the order of
// their creation, so everything made here lies above what baueFenster() made before; that is why
// the end of this method raises the live controls again.
void Form1::zeichneAnlage()
{
    const QFont f975 = sansFont(9.75);
    const QFont f825 = sansFont(8.25);
    const QFont m12 = sansFont(12, true);
    vbLabel(this, QStringLiteral("LabelAussen"), QStringLiteral("Aussentemperatur"), 3240, 120);
    vbLabel(this, QStringLiteral("LabelRaum"), QStringLiteral("Raumtemperatur"), 3240, 720);
    vbLabel(this, QStringLiteral("LabelHeizkoerper"), QStringLiteral("Heizkörper"), 1440, 2160, 0, 0, f975);
    vbLabel(this, QStringLiteral("LabelVorlauf"), QStringLiteral("Vorlauftemperatur"), 1440, 4080, 0, 0, f975);
    vbLabel(this, QStringLiteral("LabelWarmwasser"), QStringLiteral("Warmwassertemperatur"), 3600, 4080, 0, 0, f975);
    const std::pair<int, int> grad[] = {{5040, 4440}, {2520, 4450}, {2520, 5175}, {2520, 5550}};
    // All four labels share one name. That does not disturb the window, but in the JSON of
    // Fernsteuerung::status() equal names fall together into one entry.
    for (const auto& [x, y] : grad)
        vbLabel(this, QStringLiteral("LabelGrad"), QStringLiteral("°C"), x, y, 0, 0, f975);

    // Tank and radiators first, so that pipes and labels lie on top of them.
    auto* tank = new VbForm(QStringLiteral("Shape1"), VbForm::Art::Rechteck, 0x00808000, this);
    platziere(tank, 3600, 4800, 2175, 1695);
    // The upper edges of the three radiators. The pipe ends in the table below depend on them:
    // half the height of 375 is about 187, so the radiator at 2520 is met at 2707, and those at
    // 3000 and 3480 at 3187 and 3667. Whoever moves a radiator must move its pipes too.
    const int heizkoerperY[] = {2520, 3000, 3480};
    for (int i = 0; i < 3; ++i) {
        auto* hk = new VbForm(QStringLiteral("Shape%1").arg(6 + i), VbForm::Art::Rechteck, Weiss, this);
        platziere(hk, 1920, heizkoerperY[i], 975, 375);
    }

    // Pipes: burner flow to the radiators through the heating pump, the return back to the
    // burner, and the hot-water circuit through the pump into the tank. 48 lines in all. They
    // keep clear of the labels' text.
    struct L {
        int x1, y1, x2, y2;
    };
    const L rohre[] = {
        {1087, 4680, 1087, 3900}, {1087, 3900, 1680, 3900}, {1680, 3900, 1680, 2707}, {1680, 2707, 1920, 2707},
        {1680, 3187, 1920, 3187}, {1680, 3667, 1920, 3667}, {2895, 2707, 3240, 2707}, {2895, 3187, 3240, 3187},
        {2895, 3667, 3240, 3667}, {3240, 2707, 3240, 3960}, {3240, 3960, 8287, 3960}, {8287, 3960, 8287, 4680},
        {1455, 5047, 1860, 5047}, {1860, 5047, 1860, 6967}, {1860, 6967, 4320, 6967}, {5055, 6967, 9360, 6967},
        {9360, 6967, 9360, 5047}, {9360, 5047, 8655, 5047}, {4687, 6600, 4687, 6495}, {3900, 5880, 5475, 5640},
        {5475, 5640, 3900, 5400}, {3900, 5400, 5475, 5160}, {5475, 5160, 6000, 5160}, {6000, 5160, 6000, 6240},
        {6000, 6240, 7560, 6240}, {7560, 6240, 7560, 5700}, {7560, 5700, 7950, 5250},
    };
    // One counter runs through three groups, so the names stay distinct: 27 pipes are Rohr1 to
    // Rohr27, 18 fins Rippe28 to Rippe45 and the triangle Dreieck46 to Dreieck48.
    int nr = 0;
    for (const L& l : rohre)
        new VbLinie(QStringLiteral("Rohr%1").arg(++nr), l.x1, l.y1, l.x2, l.y2, 0x00000000, this, 2);
    // Radiator fins: six per radiator.
    for (int y : heizkoerperY)
        for (int i = 1; i <= 6; ++i)
            new VbLinie(QStringLiteral("Rippe%1").arg(++nr), 1920 + i * 139, y + 40, 1920 + i * 139, y + 335,
                        0x00000000, this);
    // Triangle on the burner.
    const L dreieck[] = {{8047, 5340, 8527, 5340}, {8527, 5340, 8287, 5180}, {8287, 5180, 8047, 5340}};
    for (const L& l : dreieck)
        new VbLinie(QStringLiteral("Dreieck%1").arg(++nr), l.x1, l.y1, l.x2, l.y2, 0x00000000, this);

    // The flame beside the burner, in two strokes of three lines each, the upper one red and the
    // lower one orange. The lines are kept in m_flamme because zeigeWerte() shows them only while
    // the burner runs.
    const L flamme[] = {{6240, 5160, 6840, 4800}, {6840, 4800, 6720, 5160}, {6720, 5160, 7440, 4920},
                        {6240, 5400, 6600, 5280}, {6600, 5280, 6600, 5400}, {6600, 5400, 7440, 5280}};
    for (int i = 0; i < 6; ++i) {
        const L& l = flamme[i];
        m_flamme[i]
            = new VbLinie(QStringLiteral("Line%1").arg(26 + i), l.x1, l.y1, l.x2, l.y2, i < 3 ? Rot : Orange, this, 2);
    }

    // The motor signs lie in the circles of the two pumps and the burner. They let mouse events
    // through, so the label does not catch what is meant for the circle below it.
    const std::pair<int, int> m[] = {{960, 4920}, {4560, 6840}, {8160, 4920}};
    for (const auto& [x, y] : m)
        vbLabel(this, QStringLiteral("LabelM"), QStringLiteral("M"), x, y, 0, 0, m12)
            ->setAttribute(Qt::WA_TransparentForMouseEvents);
    vbLabel(this, QStringLiteral("LabelHeizpumpe"), QStringLiteral("Warmexspumpe"), 600, 5520, 0, 0, f825);
    vbLabel(this, QStringLiteral("LabelWasserpumpe"), QStringLiteral("Wasserpumpe"), 4200, 7440, 0, 0, f825);
    vbLabel(this, QStringLiteral("LabelBrenner"), QStringLiteral("Brenner"), 8040, 5520, 0, 0, f825);
    vbLabel(this, QStringLiteral("LabelTank"), QStringLiteral("Warmex"), 4080, 6000);
    vbLabel(this, QStringLiteral("LabelRegler"), QStringLiteral("Warmex"), 240, 8160, 0, 0, m12);
    vbLabel(this, QStringLiteral("LabelPC"), QStringLiteral("PC"), 8520, 8040, 0, 0, m12);

    // Live controls stay above the drawing.
    for (QWidget* w : {static_cast<QWidget*>(Shape2), static_cast<QWidget*>(Shape3), static_cast<QWidget*>(Shape4),
                       static_cast<QWidget*>(Text12), static_cast<QWidget*>(Text13), static_cast<QWidget*>(Text4),
                       static_cast<QWidget*>(Text5)})
        w->raise();
    // After the circles, since each raise() puts a widget on top of all its siblings: done
    // earlier, the circles would cover the signs. The search by name finds all three labels.
    for (QLabel* l : findChildren<QLabel*>(QStringLiteral("LabelM")))
        l->raise();
    for (QLabel* l : findChildren<QLabel*>(QStringLiteral("LabelTank")))
        l->raise();
    // The triangle lies within the burner's circle, which has just been raised, so its lines have
    // to follow.
    for (VbLinie* l : findChildren<VbLinie*>())
        if (l->objectName().startsWith(QStringLiteral("Dreieck")))
            l->raise();
}

// Brings caption, colour and tip of the "Kopplung" button in line with the current state. It runs
// after the line is opened, on each reported change of the line and after the port dialog. It sets
// all three each time, so nothing of an earlier state is left behind.
void Form1::setzeKopplungText()
{
    // The simulation takes precedence: the line behind it may be lost, yet the button then shows
    // neither the warning colour nor a tip.
    const bool simulation = m_kontext.zustand.SimModus != 0;
    Command15->setText(simulation ? QStringLiteral("Simulation")
                                  : QStringLiteral("Kopplung ") + m_kontext.zustand.PortEinstellung);
    // A lost line shows on the button in a warning colour, with the device and since when; the
    // caption stays as it is.
    const bool verloren = !simulation && m_kontext.com.istVerloren();
    QPalette pal = Command15->palette();
    // Without a loss the application's own button colour is put back, which removes an earlier
    // warning.
    pal.setColor(QPalette::Button,
                 verloren ? vbFarbe(Orange) : QApplication::palette(Command15).color(QPalette::Button));
    Command15->setPalette(pal);
    // A plain palette colour may not be painted by the style, so the background is filled as well,
    // but only while the warning lasts.
    Command15->setAutoFillBackground(verloren);
    const QString grund = m_kontext.com.verlorenGrund();
    Command15->setToolTip(
        verloren ? QStringLiteral("Verbindung zu %1 unterbrochen seit %2")
                           .arg(m_kontext.com.herkunft(),
                                m_kontext.com.verlorenSeit().toString(QStringLiteral("dd.MM.yy hh:mm:ss")))
                       + (grund.isEmpty() ? QString() : u'\n' + grund)
        // A line shared by another Warmex says which one.
        : simulation || m_kontext.com.herkunft() == m_kontext.com.geraet() ? QString()
                                                                           : m_kontext.com.herkunft());
}

// The result is dropped because zeige() receives its values through the signal Betrieb::sekunde.
// The step is told whether the receive buffer window can be seen.
void Form1::Timer1_Timer() { (void)m_betrieb.schritt(form4().isVisible()); }

void Form1::zeige(const ZyklusErgebnis& e)
{
    setzeText(Text1, e.jetzt.toString(QStringLiteral("hh:mm:ss")));
    setzeText(Text16, e.jetzt.toString(QStringLiteral("dd.MM.yy")));
    Command16->setBackColor(e.empfang ? Gruen : Knopfflaeche);
    // Date and time of the controller come only with some cycles. Without them the boxes keep the
    // last ones, while the PC's clock above moves on every time.
    if (e.reglerDatum)
        setzeText(Text2, *e.reglerDatum);
    if (e.reglerZeit)
        setzeText(Text3, *e.reglerZeit);
    zeigeWerte();
}

// Translates the stored values into the display. V and P are indexed by record number, so V[12]
// belongs to record V 12. States are compared as text with "1", so an empty or unexpected value
// counts as off. Nothing is written to Zustand here, and the method can be called at any time once
// the controls exist.
void Form1::zeigeWerte()
{
    const Zustand& z = m_kontext.zustand;
    const auto& V = z.VWert;
    // The numbers run against the layout: V[1] is the room temperature in the lower box, V[2] the
    // outside temperature in the upper one, as the labels beside them say.
    setzeText(Text6, V[1]);
    setzeText(Text7, V[2]);
    setzeText(Text13, V[3]);
    setzeText(Text12, V[4]);

    const bool wasserpumpe = V[6] == u"1";
    Shape2->setFillColor(wasserpumpe ? Gruen : Weiss);
    Command6->setBackColor(wasserpumpe ? Gruen : Knopfflaeche);
    const bool brenner = V[5] == u"1";
    Shape4->setFillColor(brenner ? Gruen : Weiss);
    Command7->setBackColor(brenner ? Gruen : Knopfflaeche);
    // The burner's flame is visible exactly while its circle is green.
    for (VbLinie* l : m_flamme)
        l->setVisible(brenner);
    const bool heizpumpe = V[7] == u"1";
    Shape3->setFillColor(heizpumpe ? Gruen : Weiss);
    Command9->setBackColor(heizpumpe ? Gruen : Knopfflaeche);
    Command3->setBackColor(V[11] == u"1" ? Gruen : Knopfflaeche);
    // A mode shows the caption of "1" for exactly that value and the caption of "0" for any other.
    const auto betriebsText = [](const Satz& satz, bool eins) {
        // The result is used directly, so the record handed in must have captions for both "1" and
        // "0" in its table.
        return QString::fromUtf16(findeBeschriftung(satz, eins ? u"1" : u"0")->text);
    };
    const bool wasserTag = V[9] == u"1";
    Shape5->setFillColor(wasserTag ? Gruen : Weiss);
    // Day and night are a pair in which exactly one button is green. Any value other than "1"
    // lights the night button.
    Command14->setBackColor(wasserTag ? Knopfflaeche : Gruen);
    Command13->setBackColor(wasserTag ? Gruen : Knopfflaeche);
    Label12->setText(betriebsText(satz(u'V', 9), wasserTag));
    const bool heizenTag = V[10] == u"1";
    Shape9->setFillColor(heizenTag ? Gruen : Weiss);
    Command18->setBackColor(heizenTag ? Gruen : Knopfflaeche);
    Command17->setBackColor(heizenTag ? Knopfflaeche : Gruen);
    Label2->setText(betriebsText(satz(u'V', 10), heizenTag));
    // Here "0" is the value that counts: only it lights "Winterbetrieb", and anything else, an
    // empty text included, lights "Sommerbetrieb".
    const bool winter = V[8] == u"0";
    Command2->setBackColor(winter ? Gruen : Knopfflaeche);
    Command4->setBackColor(winter ? Knopfflaeche : Gruen);

    // A step shows its caption and its time, which stands in the record after it.
    const auto zeigeSchritt = [&V](const Satz& satz, VbKnopf* knopf, QLabel* label) {
        // A value outside the table leaves the captions as they were.
        if (const Beschriftung* b = findeBeschriftung(satz, V[satz.nr()])) {
            knopf->setText(QString::fromUtf16(b->text));
            // For record V 12 the time is taken from V[13], for V 16 from V[17]. A step without a
            // time empties the label, so the time of the step before does not remain.
            label->setText(b->zeit ? QString::fromUtf16(b->zeit) + V[satz.nr() + 1] : QString());
        }
    };
    zeigeSchritt(satz(u'V', 12), Command19, Label14);

    const auto& P = z.PWert;
    // The parameters go through anzeigeText(), which turns the raw value into display text
    // according to its record; the measured values above are shown as they came.
    const auto zeigeParameter
        = [&P](QLineEdit* box, const Satz& satz) { setzeText(box, anzeigeText(satz, P[satz.nr()])); };
    zeigeParameter(Text9, satz(u'P', 1));
    zeigeParameter(Text8, satz(u'P', 2));
    zeigeParameter(Text15, satz(u'P', 8));
    zeigeParameter(Text14, satz(u'P', 9));

    zeigeSchritt(satz(u'V', 16), Command20, Label18);

    // The two boxes below the flow temperature, with V[15] above V[14].
    setzeText(Text4, V[15]);
    setzeText(Text5, V[14]);
}

// Handles two events ahead of the base class, which then still receives every event, so Qt's own
// treatment of showing and activating goes on as usual.
bool Form1::event(QEvent* e)
{
    // Before each mapping: the window is closed only with "Ende".
    if (e->type() == QEvent::Show)
        ohneFensterknoepfe(*this);
    if (e->type() == QEvent::WindowActivate && m_aktivierung->ausDemProgramm())
        Form_Activate();
    return QWidget::event(e);
}

void Form1::Form_Activate() { FensterPlatzieren(1, QString()); }

// Covers a close that does not come from "Ende", for instance one sent by the desktop. In Qt 6
// quit() itself closes the open windows, so this can also run after Command1_Click(), and
// Betrieb::schliesse() must go on bearing a second call.
void Form1::closeEvent(QCloseEvent* e)
{
    m_betrieb.schliesse();
    e->accept();
    QCoreApplication::quit();
}

// Opens a secondary window or brings the existing one to the front. The QPointer turns null when
// the window is deleted, so a fresh one is made then, while a merely hidden one is shown again
// with its contents. Each window type needs a constructor taking the context and a parent.
template <typename F>
void Form1::zeigeFenster(QPointer<F>& fenster)
{
    if (!fenster)
        fenster = new F(m_kontext, this);
    fenster->show();
    fenster->raise();
    fenster->activateWindow();
}

void Form1::Command1_Click()
{
    // No day is lost to the stop: what has arrived is scanned once more first.
    m_betrieb.schliesse();
    QCoreApplication::quit();
}

// The stop by a signal: takes in pending events, ends as the button does and then logs the reason.
// The log line comes last because it reports the line as closed.
void Form1::beende(const QString& grund)
{
    if (m_beendet)
        return;
    // Set before the events are processed, because a second stop signal can be delivered in there
    // and would otherwise start the whole ending again from within.
    m_beendet = true;
    // What the line delivered up to the signal is taken in first, so that an answer that has
    // just come is part of the last scan.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // User input was left out above, so no click can change anything between the signal and the
    // last scan.
    Command1_Click();
    m_kontext.umgebung.logbuch.schreibe(QStringLiteral("stopped by %1; serial line closed").arg(grund));
}

void Form1::Command2_Click()
{
    // WechsleBetrieb() returns -1 when the mode is on after the click. Only then do the other two
    // buttons lose their green; when the mode goes off, just this button changes. The three mode
    // buttons work alike and differ in the number passed: 1 here, 2 for "Notbetrieb" and 4 for
    // "Sommerbetrieb".
    if (WechsleBetrieb(m_kontext.zustand, 1) == -1) {
        Command2->setBackColor(Gruen);
        Command3->setBackColor(Menueleiste);
        Command4->setBackColor(Menueleiste);
    } else {
        Command2->setBackColor(Menueleiste);
    }
}

void Form1::Command3_Click()
{
    if (WechsleBetrieb(m_kontext.zustand, 2) == -1) {
        Command3->setBackColor(Gruen);
        Command2->setBackColor(Menueleiste);
        Command4->setBackColor(Menueleiste);
    } else {
        Command3->setBackColor(Menueleiste);
    }
}

void Form1::Command4_Click()
{
    if (WechsleBetrieb(m_kontext.zustand, 4) == -1) {
        Command4->setBackColor(Gruen);
        Command2->setBackColor(Menueleiste);
        Command3->setBackColor(Menueleiste);
    } else {
        Command4->setBackColor(Menueleiste);
    }
}

void Form1::Command13_Click()
{
    Zustand& z = m_kontext.zustand;
    // A toggle between 0 and -1, where -1 means on: 0 becomes -1, and every other value becomes 0.
    z.WasserTagEin = z.WasserTagEin == 0 ? -1 : 0;
    Shape5->setFillColor(z.WasserTagEin == -1 ? Gruen : Menueleiste);
}

// "Tag" and "Nacht" share one toggle, so either button switches to the other state, whichever is
// active.
void Form1::Command14_Click() { Command13_Click(); }

void Form1::Command7_Click()
{
    // Acts only while WinterEin is -1; in any other state the click has no effect and the circle
    // keeps its colour. The colour follows the value BrennerSchalten() returns, not the click, so
    // a refused start does not show green.
    if (m_kontext.zustand.WinterEin == -1)
        Shape4->setFillColor(BrennerSchalten(m_kontext.zustand, -1) == -1 ? Gruen : Menueleiste);
}

void Form1::Command8_Click()
{
    if (m_kontext.zustand.WinterEin == -1) {
        BrennerSchalten(m_kontext.zustand, 0);
        Shape4->setFillColor(Menueleiste);
    }
}

void Form1::Command9_Click()
{
    // The same condition and the same use of the returned value as for the burner, here for the
    // heating pump.
    if (m_kontext.zustand.WinterEin == -1)
        Shape3->setFillColor(HeizpumpeSchalten(m_kontext.zustand, -1) == -1 ? Gruen : Menueleiste);
}

void Form1::Command10_Click()
{
    if (m_kontext.zustand.WinterEin == -1) {
        HeizpumpeSchalten(m_kontext.zustand, 0);
        Shape3->setFillColor(Menueleiste);
    }
}

void Form1::Command6_Click()
{
    if (m_kontext.zustand.WinterEin == -1)
        Shape2->setFillColor(WasserpumpeSchalten(m_kontext.zustand, -1) == -1 ? Gruen : Menueleiste);
}

void Form1::Command5_Click()
{
    // Switching the water pump off does not ask for WinterEin, unlike switching it on and unlike
    // the "Aus" buttons of burner and heating pump.
    WasserpumpeSchalten(m_kontext.zustand, 0);
    Shape2->setFillColor(Menueleiste);
}

void Form1::Command11_Click() { zeigeFenster(m_form2); }
void Form1::Command12_Click() { zeigeFenster(m_form5); }
void Form1::Command21_Click() { zeigeFenster(m_form6); }
void Form1::Command22_Click() { zeigeFenster(m_form7); }
void Form1::Picture1_Click() { zeigeFenster(m_about); }

void Form1::KnopfVerlauf_Click()
{
#ifdef WARMEX_HAVE_VERLAUF
    if (!m_verlaufsfenster) {
        // zeigeFenster() does not fit here, since this window needs other arguments and a
        // connection. That connection is made once per new window, so each written line reaches it
        // once, however often the button is clicked.
        auto* fenster = new Verlaufsfenster(m_betrieb.verlauf().ordner(), m_kontext.zustand.PWert,
                                            m_kontext.umgebung.uhr->jetzt().date(), this);
        connect(&m_betrieb.verlauf(), &Verlaufsschreiber::zeileGeschrieben, fenster, &Verlaufsfenster::neueZeile);
        m_verlaufsfenster = fenster;
    }
    m_verlaufsfenster->show();
    m_verlaufsfenster->raise();
    m_verlaufsfenster->activateWindow();
#endif
}

void Form1::Command15_Click()
{
    fSSpara dialog(m_kontext, this);
    // The dialog runs an event loop of its own, so Timer1 and the cycles go on while it is open,
    // and Zustand may have changed by the time it returns.
    dialog.exec();
    // Started in the simulation, the program never opened the line: the controller chosen now
    // gets it, so that no request goes out on a closed line.
    Schnittstelle& com = m_kontext.com;
    // All four conditions are needed: started in the simulation, now out of it, and a line neither
    // open nor lost. A line that was opened before and then lost is thus not opened a second time
    // from here.
    if (m_kontext.umgebung.simulation && m_kontext.zustand.SimModus == 0 && !com.istOffen() && !com.istVerloren())
        com.oeffneNachSimulation();
    // Called in any case, as the dialog may have changed the mode or the setting without any
    // change of the line itself.
    setzeKopplungText();
}

void Form1::Command16_Click()
{
    // Goes through form4() and not through zeigeFenster(), so that timer and button share the same
    // window.
    Form4& f = form4();
    f.show();
    f.raise();
    f.activateWindow();
}

}  // namespace warmex
