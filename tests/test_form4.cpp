// The receive buffer window: its buttons, where arriving text goes, and the text box as an
// exact view of the buffer (CR LF, lone CR and lone LF all kept as they are).
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "app/widgets/form1.h"
#include "common/widgets/vbcontrols.h"
#include "kern/empfangspuffer.h"
#include "kern/simulation.h"
#include "kern/zustand.h"
#include "link/empfangslog.h"
#include "link/fsscom.h"
#include "link/widgets/form4.h"
#include "link/widgets/pufferansicht.h"
#include "tests/echteanzeige.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;

namespace {

const QString Zeile = QStringLiteral("01.07.11;08:04:41;V001;44;AI00 Temperatur Wohnen\r\n");

struct Fenster {
    Fenster() : form(t.betrieb()) {}

    TestProgramm t;
    Form1 form;

    Form4& f4() { return form.form4(); }
    PufferAnsicht* box() { return steuerelement<PufferAnsicht>(&f4(), QStringLiteral("TextRecv")); }
    void klick(const char* name)
    {
        QTest::mouseClick(steuerelement<VbKnopf>(&f4(), QString::fromLatin1(name)), Qt::LeftButton);
    }
    /// Shows the window as "Recv Buffer" does.
    void zeige()
    {
        form.Command16_Click();
        box()->setFocus();
    }
    /// What the box shows, line breaks as "\n".
    QString ansicht() { return box()->anzeigeText(); }
    /// Caret and selection anchor as the box shows them, each line end one position.
    qsizetype caret() { return box()->zurAnzeige(t.puffer().position()); }
    qsizetype anker() { return box()->zurAnzeige(t.puffer().anker()); }
    void taste(Qt::Key key, Qt::KeyboardModifiers mod = Qt::NoModifier, int mal = 1)
    {
        for (int i = 0; i < mal; ++i)
            QTest::keyClick(box(), key, mod);
    }
};

}  // namespace

TEST(Form4, FensterUndAnfangstext)
{
    Fenster f;
    Form4& w = f.f4();
    EXPECT_FALSE(w.isVisible()) << "loaded hidden with the main window";
    EXPECT_EQ(w.windowTitle(), "Receive Buffer");
    EXPECT_FALSE(w.windowFlags()
                 & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint));
    EXPECT_EQ(w.size(), QSize(tw(8880), tw(6930)));
    EXPECT_EQ(f.t.puffer().text(), " ");
    w.show();
    EXPECT_EQ(f.ansicht(), " ");
    w.hide();

    struct G {
        const char* name;
        const char* text;
        int x, y, b, h;
    };
    const G g[] = {{"TextRecv", nullptr, 240, 360, 8415, 5535},
                   {"Command3", "Laden von der Warmex", 240, 5880, 4095, 375},
                   {"Command1", "Lösche Empfangsbuffer", 4320, 5880, 4335, 375},
                   {"Command4", "Variable", 240, 6240, 1335, 375},
                   {"Command5", "Parameter", 1560, 6240, 1455, 375},
                   {"Command6", "Archiv", 3000, 6240, 1335, 375},
                   {"Command2", "<<< Zurück", 7320, 6360, 1335, 375}};
    for (const G& e : g) {
        auto* c = w.findChild<QWidget*>(QString::fromLatin1(e.name));
        ASSERT_NE(c, nullptr) << e.name;
        EXPECT_EQ(c->geometry(), QRect(tw(e.x), tw(e.y), tw(e.b), tw(e.h))) << e.name;
        if (e.text) {
            EXPECT_EQ(qobject_cast<QPushButton*>(c)->text(), QString::fromUtf8(e.text));
        }
    }
    PufferAnsicht* box = f.box();
    EXPECT_FALSE(box->nurLesen());
    EXPECT_EQ(box->palette().color(QPalette::Base), vbFarbe(Knopfflaeche));
    EXPECT_TRUE(box->font().bold());
    EXPECT_TRUE(QFontInfo(box->font()).fixedPitch());
    EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    f.t.z().SimModus = 1;
    f.zeige();
    f.klick("Command4");
    // Some record lines, a selection on the third and the caret at its end.
    f.taste(Qt::Key_Down, Qt::NoModifier, 2);
    f.taste(Qt::Key_Right, Qt::ShiftModifier, 17);
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    speichereBild(&w, QStringLiteral("form4"));
}

TEST(Form4, FensterBleibenUeberDemHauptfenster)
{
    // The receive buffer window, also one loaded afresh after "<<< Zurück", and the settings
    // dialog belong to the main window, so a desktop keeps them in front of it.
    Fenster f;
    f.form.show();
    f.zeige();
    ASSERT_NE(f.f4().windowHandle(), nullptr);
    EXPECT_EQ(f.f4().windowHandle()->transientParent(), f.form.windowHandle());
    f.klick("Command2");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.zeige();
    EXPECT_EQ(f.f4().windowHandle()->transientParent(), f.form.windowHandle());

    bool gesehen = false;
    QTimer::singleShot(0, &f.form, [&] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowHandle()->transientParent(), f.form.windowHandle());
        gesehen = true;
        QTest::keyClick(d, Qt::Key_Escape);
    });
    f.form.Command15_Click();
    EXPECT_TRUE(gesehen);
}

TEST(Form4, KnoepfeInDerSimulation)
{
    Fenster f;
    f.t.z().SimModus = 1;
    f.zeige();
    struct Fall {
        const char* knopf;
        QString puffer;
    };
    const Fall faelle[] = {{"Command5", simAntwortText(u"P")}, {"Command4", simAntwortText(u"V")},
                           {"Command6", simAntwortText(u"A")}, {"Command1", QString()},
                           {"Command3", simAntwortText(u"V")}, {"Command1", QString()}};
    for (const Fall& fall : faelle) {
        f.klick(fall.knopf);
        EXPECT_EQ(f.t.puffer().text(), fall.puffer) << fall.knopf;
        EXPECT_EQ(f.ansicht(), QString(fall.puffer).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
            << fall.knopf;
        EXPECT_EQ(f.caret(), 0) << fall.knopf;
    }

    // Without the simulation the buttons only send; nobody answers here.
    f.t.z().SimModus = 0;
    f.t.puffer().setText(Zeile);
    for (const char* knopf : {"Command3", "Command4", "Command5", "Command6"})
        f.klick(knopf);
    EXPECT_EQ(f.t.puffer().text(), Zeile);
}

TEST(Form4, EinfuegestelleFolgtDemCursor)
{
    Fenster f;
    f.zeige();
    EmpfangsPuffer& p = f.t.puffer();
    p.leeren();
    p.einfuegen(u"L1\r\nL2\r\n");
    EXPECT_EQ(f.caret(), 6) << "the caret follows the text as it arrives";

    // Caret placed by the user at the start of the second line.
    f.taste(Qt::Key_Home, Qt::ControlModifier);
    f.taste(Qt::Key_Down);
    EXPECT_EQ(p.position(), 4);
    p.einfuegen(u"X");
    EXPECT_EQ(p.text(), "L1\r\nXL2\r\n");
    EXPECT_EQ(f.caret(), 4);

    // A selection is replaced.
    f.taste(Qt::Key_Right, Qt::ShiftModifier, 2);
    EXPECT_EQ(f.box()->auswahlText(), "L2");
    p.einfuegen(u"YY\r\n");
    EXPECT_EQ(p.text(), "L1\r\nXYY\r\n\r\n");
    EXPECT_EQ(f.caret(), f.anker());

    // After "Lösche Empfangsbuffer" the next chunk stands at the start.
    f.klick("Command1");
    EXPECT_EQ(f.ansicht(), "");
    p.einfuegen(u"Z");
    EXPECT_EQ(p.text(), "Z");

    // The simulated answer leaves the caret at the start, so the next chunk goes in front.
    SimAntwort(p, u"V");
    EXPECT_EQ(f.caret(), 0);
    p.einfuegen(u"Q");
    EXPECT_EQ(p.text(), u'Q' + simAntwortText(u"V"));
}

TEST(Form4, GetipptesWirdGelesen)
{
    Fenster f;
    f.zeige();
    f.t.puffer().leeren();
    QTest::keyClicks(f.box(), QStringLiteral("01.07.11;08:04:41;V001;44;AI00 Temperatur Wohnen"));
    f.taste(Qt::Key_Return);
    QTest::keyClicks(f.box(), QStringLiteral("01.07.11;08:04:41;V002;-26;x"));
    f.taste(Qt::Key_Enter);
    EXPECT_EQ(f.t.puffer().text(), Zeile + QStringLiteral("01.07.11;08:04:41;V002;-26;x\r\n"));
    EXPECT_EQ(f.t.puffer().position(), f.t.puffer().text().size());
    f.form.Timer1_Timer();
    EXPECT_EQ(f.t.z().VWert[1], "44");
    EXPECT_EQ(f.t.z().VWert[2], "-26");
}

TEST(Form4, ZeilenendenBleibenExakt)
{
    Fenster f;
    f.zeige();
    EmpfangsPuffer& p = f.t.puffer();
    p.setText(QStringLiteral("a\r\nb\rc\nd"));
    EXPECT_EQ(f.box()->zeilen(), 4) << "CR LF, lone CR and lone LF each show as one break";
    EXPECT_EQ(f.ansicht(), "a\nb\nc\nd");

    // Typing at the end of "b" keeps the lone CR behind it.
    f.taste(Qt::Key_Down);
    f.taste(Qt::Key_End);
    QTest::keyClicks(f.box(), QStringLiteral("2"));
    EXPECT_EQ(p.text(), "a\r\nb2\rc\nd");
    // Delete at the end of "a" takes the whole CR LF; Backspace before "c" the lone CR.
    f.taste(Qt::Key_Home, Qt::ControlModifier);
    f.taste(Qt::Key_End);
    f.taste(Qt::Key_Delete);
    EXPECT_EQ(p.text(), "ab2\rc\nd");
    f.taste(Qt::Key_Down);
    f.taste(Qt::Key_Home);
    f.taste(Qt::Key_Backspace);
    EXPECT_EQ(p.text(), "ab2c\nd");
    EXPECT_EQ(f.ansicht(), "ab2c\nd");
    EXPECT_EQ(p.position(), 3);

    // A CR and an LF that arrive apart are one break once they meet.
    p.setText(QStringLiteral("x"));
    p.setzeAuswahl(1, 1);
    p.einfuegen(u"\r");
    EXPECT_EQ(f.box()->zeilen(), 2);
    p.einfuegen(u"\n");
    EXPECT_EQ(f.box()->zeilen(), 2);
    p.einfuegen(u"\n");
    EXPECT_EQ(p.text(), "x\r\n\n");
    EXPECT_EQ(f.ansicht(), "x\n\n");

    // Deleting what stood between a lone CR and a lone LF joins them.
    p.setText(QStringLiteral("x\ry\nz"));
    f.taste(Qt::Key_Down);
    f.taste(Qt::Key_Delete);
    EXPECT_EQ(p.text(), "x\r\nz");
    EXPECT_EQ(f.ansicht(), "x\nz");
    QTest::keyClicks(f.box(), QStringLiteral("!"));
    EXPECT_EQ(p.text(), "x\r\n!z");

    // Pasted text keeps its own line ends; characters the document would take as breaks keep
    // their place.
    p.setText(QString::fromUtf16(u"a\u2029b"));
    EXPECT_EQ(f.box()->zeilen(), 1);
    f.taste(Qt::Key_End);
    QApplication::clipboard()->setText(QStringLiteral("m\rn\no"));
    f.box()->fuegeEin();
    EXPECT_EQ(p.text(), QString::fromUtf16(u"a\u2029bm\rn\no"));
    QTest::keyClicks(f.box(), QStringLiteral("."));
    EXPECT_EQ(p.text(), QString::fromUtf16(u"a\u2029bm\rn\no."));

    // Copied text keeps the buffer's own line ends, so pasting it back repeats it exactly.
    p.setText(QStringLiteral("a\r\nb\rc\nd"));
    f.taste(Qt::Key_A, Qt::ControlModifier);
    f.taste(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "a\r\nb\rc\nd");
    f.taste(Qt::Key_End, Qt::ControlModifier);
    f.taste(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(p.text(), "a\r\nb\rc\nda\r\nb\rc\nd");

    // Select all and delete empties the buffer.
    f.taste(Qt::Key_A, Qt::ControlModifier);
    f.taste(Qt::Key_Delete);
    EXPECT_EQ(p.text(), "");
}

TEST(Form4, FallenGelassenerTextStehtEinmalAnSeinerStelle)
{
    // Text dragged into the box lands where it is dropped, once, in the buffer and in the box.
    Fenster f;
    f.zeige();
    EmpfangsPuffer& p = f.t.puffer();
    p.setText(QStringLiteral("aaaa\r\nbbbb\r\ncccc"));
    QTest::qWait(20);  // laid out, so that a point finds its character
    // The start of the third line.
    const QPoint punkt = f.box()->zeichenRechteck(f.box()->zumPuffer(10)).center() + QPoint(1, 0);
    QMimeData text;
    text.setText(QStringLiteral("X\rY"));
    QDragEnterEvent hinein(punkt, Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(f.box()->viewport(), &hinein);
    QDropEvent fallen(QPointF(punkt), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(f.box()->viewport(), &fallen);
    EXPECT_EQ(p.text(), "aaaa\r\nbbbb\r\nX\rYcccc");
    EXPECT_EQ(f.ansicht(), "aaaa\nbbbb\nX\nYcccc");
    EXPECT_EQ(p.position(), 15);
}

TEST(Form4, LangeZeileOhneEnde)
{
    Fenster f;
    f.zeige();
    EmpfangsPuffer& p = f.t.puffer();
    p.leeren();
    const QString stueck(700, u'x');
    for (int i = 0; i < 3; ++i)
        p.einfuegen(stueck);
    EXPECT_EQ(p.text(), QString(2100, u'x'));
    EXPECT_EQ(f.box()->zeilen(), 3) << "shown in lines of at most 1024 characters";
    EXPECT_EQ(f.ansicht().remove(u'\n'), p.text());
    f.taste(Qt::Key_A, Qt::ControlModifier);
    f.taste(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text() == p.text()) << "a copy holds no display breaks";

    // Backspace right behind a display break takes the character before it, Delete right
    // before one the character behind it; the breaks themselves are no characters.
    QString soll = p.text();
    f.taste(Qt::Key_Home, Qt::ControlModifier);
    f.taste(Qt::Key_Down);
    f.taste(Qt::Key_Home);
    EXPECT_EQ(p.position(), 1024);
    f.taste(Qt::Key_Backspace);
    f.taste(Qt::Key_Backspace);
    QTest::keyClicks(f.box(), QStringLiteral("ab"));
    soll.replace(1022, 2, QStringLiteral("ab"));
    EXPECT_TRUE(p.text() == soll);
    EXPECT_EQ(f.ansicht().remove(u'\n'), p.text());

    f.taste(Qt::Key_End, Qt::ControlModifier);
    f.taste(Qt::Key_Up);
    f.taste(Qt::Key_End);
    const qsizetype vorUmbruch = p.position();
    f.taste(Qt::Key_Delete);
    soll.remove(vorUmbruch, 1);
    EXPECT_TRUE(p.text() == soll);
    EXPECT_EQ(p.position(), vorUmbruch);
    EXPECT_EQ(f.ansicht().remove(u'\n'), p.text());

    f.taste(Qt::Key_Return);
    soll.insert(vorUmbruch, QStringLiteral("\r\n"));
    EXPECT_TRUE(p.text() == soll);
    EXPECT_EQ(f.ansicht().remove(u'\n'), QString(soll).remove(QStringLiteral("\r\n")));
}

TEST(Form4, SichtbaresFensterSammeltUndSchreibtArchivJedenZyklus)
{
    Fenster f;
    f.t.z().SimModus = 1;
    f.form.Timer1_Timer();  // the start-up request for P
    f.zeige();
    f.klick("Command6");
    f.form.Timer1_Timer();
    const QStringList dateien = QDir(f.t.archiv()).entryList(QDir::Files);
    ASSERT_EQ(dateien.size(), 1);
    const QString datei = QDir(f.t.archiv()).filePath(dateien.front());
    ASSERT_TRUE(QFile::exists(datei));
    QFile::remove(datei);
    f.t.puffer().einfuegen(Zeile);  // lands at the start, where the simulated answer left the caret
    f.form.Timer1_Timer();
    EXPECT_TRUE(QFile::exists(datei)) << "the archive answer is still in the buffer and is written again";
    EXPECT_EQ(f.t.puffer().text(), Zeile + simAntwortText(u"A"));
    EXPECT_EQ(f.t.z().VWert[1], "44");
}

TEST(Form4, SchliessenUndWiederOeffnenBehaeltDenPuffer)
{
    Fenster f;
    f.zeige();
    EmpfangsPuffer& p = f.t.puffer();
    p.setText(QStringLiteral("a\rb\r\nc"));
    f.taste(Qt::Key_Down);
    const qsizetype stelle = p.position();
    QPointer<Form4> alt = &f.f4();
    f.klick("Command2");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alt.isNull()) << "\"<<< Zurück\" unloads the window";
    EXPECT_EQ(p.text(), "a\rb\r\nc");

    p.einfuegen(u"-");  // arrives while the window is closed, at the caret the user left
    EXPECT_EQ(p.text(), "a\r-b\r\nc");
    Form4& neu = f.f4();
    EXPECT_FALSE(neu.isVisible());
    f.zeige();
    EXPECT_EQ(f.ansicht(), "a\n-b\nc");
    EXPECT_EQ(f.caret(), stelle + 1);
    f.form.Timer1_Timer();
    EXPECT_EQ(p.text(), "a\r-b\r\nc");
}

namespace {

/// What the program sent to the controller: everything within a short wait.
QByteArray gesendet(PseudoTerminal& pty)
{
    QCoreApplication::processEvents();
    return pty.lies(100);
}

}  // namespace

TEST(Form4, AnfragenAufDerLeitung)
{
    Fenster f;
    ASSERT_TRUE(f.t.k().com.istOffen());
    PseudoTerminal& regler = *f.t.leitung;
    f.zeige();
    f.form.Timer1_Timer();
    EXPECT_EQ(gesendet(regler), "P") << "the start-up request";
    f.t.puffer().leeren();

    f.klick("Command4");
    EXPECT_EQ(gesendet(regler), "V");
    ASSERT_TRUE(regler.schreibe(Zeile.toLatin1()));
    QTRY_COMPARE_WITH_TIMEOUT(f.t.puffer().text(), Zeile, 2000);
    f.form.Timer1_Timer();
    f.form.Timer1_Timer();
    EXPECT_EQ(f.t.puffer().text(), Zeile) << "a shown buffer stays over the cycles";
    f.klick("Command3");
    EXPECT_EQ(gesendet(regler), "V");

    f.t.z().SimModus = 1;
    f.klick("Command5");
    EXPECT_EQ(gesendet(regler), "") << "in simulation \"Parameter\" sends nothing";
    EXPECT_EQ(f.t.puffer().text(), simAntwortText(u"P"));
    f.klick("Command3");
    EXPECT_EQ(gesendet(regler), "V") << "\"Laden von der Warmex\" sends V in every mode";
    EXPECT_EQ(f.t.puffer().text(), simAntwortText(u"V"));
}

TEST(Form4, SimulationUebernommenVerwirftDenEmpfang)
{
    Fenster f;
    ASSERT_TRUE(f.t.k().com.istOffen());
    PseudoTerminal& regler = *f.t.leitung;
    f.zeige();
    f.t.puffer().leeren();
    QTimer::singleShot(0, &f.form, [] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        QTest::mouseClick(d->findChild<QWidget*>(QStringLiteral("Protokoll1")), Qt::LeftButton, {}, QPoint(6, 6));
        QTest::mouseClick(d->findChild<QWidget*>(QStringLiteral("EinstellenButton")), Qt::LeftButton);
    });
    f.form.Command15_Click();
    ASSERT_EQ(f.t.z().PortTab[f.t.z().AktPort].ProtokollTyp, 1);

    ASSERT_TRUE(regler.schreibe(Zeile.toLatin1()));
    QTest::qWait(300);
    EXPECT_EQ(f.t.puffer().text(), "") << "with the entry set to Simulation, what arrives is dropped";
    f.klick("Command4");
    EXPECT_EQ(gesendet(regler), "");
    EXPECT_EQ(f.t.puffer().text(), simAntwortText(u"V"));
}

TEST(Form4, ZufaelligesTippenUndEmpfangenBleibtStimmig)
{
    // Typing, deleting, moving and selecting in the box while chunks arrive at the caret: the box
    // always shows exactly the buffer, each line end as one break, and both carets agree.
    Fenster f;
    f.zeige();
    EmpfangsPuffer& p = f.t.puffer();
    p.leeren();
    QRandomGenerator z(qEnvironmentVariableIntValue("WARMEX_SAAT") + 4711);
    const auto zufall = [&](int laenge) { return zufallsText(z, laenge); };
    const Qt::Key tasten[] = {Qt::Key_Left, Qt::Key_Right,     Qt::Key_Up,     Qt::Key_Down,  Qt::Key_Home,
                              Qt::Key_End,  Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return};
    const int schritte
        = qEnvironmentVariableIntValue("WARMEX_SCHRITTE") > 0 ? qEnvironmentVariableIntValue("WARMEX_SCHRITTE") : 2000;
    for (int schritt = 0; schritt < schritte; ++schritt) {
        switch (z.bounded(4)) {
        case 0:
            p.einfuegen(zufall(z.bounded(1, 6)));
            break;
        case 1:
            QTest::keyClicks(f.box(), QStringLiteral("xy").left(z.bounded(1, 3)));
            break;
        case 2: {
            const Qt::KeyboardModifiers mod = z.bounded(3) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
            f.taste(tasten[z.bounded(int(std::size(tasten)))], mod);
            break;
        }
        default:
            QApplication::clipboard()->setText(zufall(z.bounded(1, 4)));
            f.box()->fuegeEin();
            break;
        }
        QString soll = p.text();
        soll.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        ASSERT_EQ(f.ansicht(), soll) << "step " << schritt;
        const qsizetype anfang = std::min(p.anker(), p.position());
        ASSERT_EQ(anfang, std::min(f.anker(), f.caret()) + p.text().left(anfang).count(QStringLiteral("\r\n")))
            << "step " << schritt;
    }
}

namespace {

/// The buffer as the box shows it: every line end one break.
QString gezeigt(const QString& puffer)
{
    return QString(puffer).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

}  // namespace

TEST(Form4, EmpfangenesStehtVorDerEingabe)
{
    // Text from the line stands in the box as it arrives, and the caret is moved into view in
    // batches; whatever the batch still owes when the user types, pastes, clicks or selects is
    // done first, and the user's edit lands where the caret then stands, behind the arrived
    // text. Arrivals come at random moments between real key and mouse events.
    Fenster f;
    f.zeige();
    EmpfangsPuffer& p = f.t.puffer();
    p.leeren();
    QRandomGenerator z(qEnvironmentVariableIntValue("WARMEX_SAAT") + 815);
    const auto zufall = [&](int laenge) { return zufallsText(z, laenge); };
    // Where typed or pasted text goes: over the buffer's selection, unless its caret stands
    // between the CR and the LF of a pair, which the box shows behind the break.
    auto ueberDerAuswahl = [&](const QString& neu) -> std::optional<QString> {
        const qsizetype von = std::min(p.anker(), p.position());
        const qsizetype bis = std::max(p.anker(), p.position());
        const QString& t = p.text();
        auto imPaar = [&](qsizetype i) { return i > 0 && i < t.size() && t[i - 1] == u'\r' && t[i] == u'\n'; };
        if (imPaar(von) || imPaar(bis))
            return std::nullopt;
        return QString(t).replace(von, bis - von, neu);
    };
    const Qt::Key tasten[] = {Qt::Key_Left, Qt::Key_Right,     Qt::Key_Up,     Qt::Key_Down,  Qt::Key_Home,
                              Qt::Key_End,  Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return};
    int empfangen = 0;
    for (int schritt = 0; schritt < 1500; ++schritt) {
        SCOPED_TRACE(schritt);
        std::optional<QString> erwartet;
        switch (z.bounded(8)) {
        case 0:
        case 1: {
            EmpfangsLog(f.t.z(), f.t.uhr, p, zufall(z.bounded(1, 6)));
            ASSERT_EQ(f.ansicht(), gezeigt(p.text())) << "text from the line stands in the box at once";
            ++empfangen;
            continue;
        }
        case 2:
            erwartet = ueberDerAuswahl(QStringLiteral("x"));
            f.taste(Qt::Key_X);
            break;
        case 3: {
            const QString text = zufall(z.bounded(1, 4));
            QApplication::clipboard()->setText(text);
            erwartet = ueberDerAuswahl(text);
            f.taste(Qt::Key_V, Qt::ControlModifier);
            break;
        }
        case 4:
            f.taste(tasten[z.bounded(int(std::size(tasten)))], z.bounded(3) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
            break;
        case 5: {
            const QRect r = f.box()->viewport()->rect();
            QTest::mouseClick(f.box()->viewport(), Qt::LeftButton, {},
                              QPoint(z.bounded(r.width()), z.bounded(std::min(r.height(), 120))));
            break;
        }
        case 6: {
            // Another writer changes the buffer somewhere.
            const int n = int(p.text().size()) + 1;
            p.setzeAuswahl(z.bounded(n), z.bounded(n));
            p.einfuegen(zufall(z.bounded(0, 4)));
            break;
        }
        default:
            f.f4().zeigeEmpfangenes();  // the batch timer
            ASSERT_EQ(f.caret() + p.text().left(p.position()).count(QStringLiteral("\r\n")), p.position())
                << "the caret stands behind what arrived";
            break;
        }
        if (erwartet) {
            ASSERT_EQ(p.text(), *erwartet);
        }
        ASSERT_EQ(f.ansicht(), gezeigt(p.text()));
        const qsizetype anfang = std::min(p.anker(), p.position());
        ASSERT_EQ(anfang, std::min(f.anker(), f.caret()) + p.text().left(anfang).count(QStringLiteral("\r\n")));
    }
    EXPECT_GT(empfangen, 300);
}

TEST(Form4, EineFlutStehtGleichImFenster)
{
    Fenster f;
    f.zeige();
    EmpfangsPuffer& p = f.t.puffer();
    p.leeren();
    QString flut;
    while (flut.size() < (qsizetype(1) << 19))
        flut += simAntwortText(u"V") + simAntwortText(u"P");
    for (qsizetype i = 0; i < flut.size(); i += 4093)
        EmpfangsLog(f.t.z(), f.t.uhr, p, QStringView(flut).mid(i, 4093));
    ASSERT_TRUE(p.text() == flut);
    EXPECT_TRUE(f.ansicht() == gezeigt(flut)) << "CR LF pairs cut apart by the chunks are one break each";
    EXPECT_EQ(f.box()->zeilen(), flut.count(QStringLiteral("\r\n")) + 1);

    // The batch timer's tick brings the caret, behind all of it, into view.
    QScrollBar* balken = f.box()->verticalScrollBar();
    EXPECT_EQ(balken->value(), 0) << "not yet";
    f.f4().zeigeEmpfangenes();
    EXPECT_EQ(f.caret(), f.box()->index().anzeigeLaenge(p.text()));
    EXPECT_GT(balken->maximum(), 0);
    EXPECT_EQ(balken->value(), balken->maximum());
    speichereBild(&f.f4(), QStringLiteral("form4_flut"));

    // A key while the tick is still owed acts on all of it: the scroll bar knows the whole
    // length, and the caret goes where the key sends it.
    f.taste(Qt::Key_Home, Qt::ControlModifier);
    for (qsizetype i = 0; i < flut.size(); i += 4093)
        EmpfangsLog(f.t.z(), f.t.uhr, p, QStringView(flut).mid(i, 4093));
    const int vorher = balken->maximum();
    f.taste(Qt::Key_End, Qt::ControlModifier);
    EXPECT_GT(balken->maximum(), vorher);
    EXPECT_EQ(balken->value(), balken->maximum());
    f.taste(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(balken->value(), 0);
    QTest::keyClicks(f.box(), QStringLiteral("#"));
    EXPECT_TRUE(p.text() == u'#' + flut + flut);
    EXPECT_TRUE(f.ansicht() == gezeigt(p.text()));
}

TEST(Form4, TextFuerHilfsmittel)
{
    // Screen readers and UI automation read the text box, its caret, and type into it; what
    // they type goes into the buffer, between chunks from the line.
    Fenster f;
    f.zeige();
    EmpfangsPuffer& p = f.t.puffer();
    p.setText(QStringLiteral("a\r\nb\rc"));
    f.taste(Qt::Key_Down);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(f.box());
    ASSERT_NE(box, nullptr);
    QAccessibleTextInterface* text = box->textInterface();
    QAccessibleEditableTextInterface* eingabe = box->editableTextInterface();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(eingabe, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), "a\nb\nc");
    EXPECT_EQ(text->cursorPosition(), 2);

    eingabe->insertText(2, QStringLiteral("Z"));
    EXPECT_EQ(p.text(), "a\r\nZb\rc");
    EmpfangsLog(f.t.z(), f.t.uhr, p, u"12\r\n");
    EXPECT_EQ(p.text(), "a\r\nZ12\r\nb\rc");
    eingabe->insertText(0, QStringLiteral("Y"));
    EXPECT_EQ(p.text(), "Ya\r\nZ12\r\nb\rc");
    EXPECT_EQ(text->text(0, text->characterCount()), "Ya\nZ12\nb\nc");
    eingabe->deleteText(text->characterCount() - 1, text->characterCount());
    EXPECT_EQ(p.text(), "Ya\r\nZ12\r\nb\r");

    // The caret placed between chunks stands where the box shows it.
    p.setText(QStringLiteral("aaaa\r\nbbbb"));
    f.taste(Qt::Key_Right, Qt::NoModifier, 2);
    EmpfangsLog(f.t.z(), f.t.uhr, p, u"XY");
    EXPECT_EQ(text->text(0, text->characterCount()), "aaXYaa\nbbbb");
    text->setCursorPosition(9);
    EmpfangsLog(f.t.z(), f.t.uhr, p, u"Z");
    EXPECT_EQ(p.text(), "aaXYaa\r\nbbZbb");
}

namespace {

/// Opens the box's context menu with a right click at `punkt` and clicks the entry `eintrag`
/// ("&" left out); `imMenue` runs while the menu is open, before the click. Returns whether the
/// menu came up and had the entry enabled.
bool waehleImMenue(PufferAnsicht* box, QPoint punkt, const QString& eintrag, const std::function<void()>& imMenue)
{
    bool gewaehlt = false;
    QTimer::singleShot(0, box, [&] {
        auto* menue = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menue)
            return;
        QAction* ziel = nullptr;
        for (QAction* a : menue->actions()) {
            if (QString(a->text()).remove(u'&') == eintrag)
                ziel = a;
        }
        if (!ziel || !ziel->isEnabled()) {
            menue->close();
            return;
        }
        if (imMenue)
            imMenue();
        gewaehlt = true;
        QTest::mouseClick(menue, Qt::LeftButton, {}, menue->actionGeometry(ziel).center());
    });
    // Through the window, as the platform delivers a click, so that it makes the menu event.
    QWidget* fenster = box->window();
    QTest::mouseClick(fenster->windowHandle(), Qt::RightButton, {}, box->viewport()->mapTo(fenster, punkt));
    return gewaehlt;
}

}  // namespace

TEST(Form4, KontextmenueDesTextfelds)
{
    // The box's context menu acts on the buffer as its keys do, CR LF kept exactly. Text from
    // the line that came before the right click, or while the menu was open, stands before the
    // chosen entry acts, at the caret, and replaces a selection there as the logger does.
    Fenster f;
    f.zeige();
    EmpfangsPuffer& p = f.t.puffer();
    enum Empfang { Keiner, VorDemKlick, ImMenue };
    struct Fall {
        const char* eintrag;
        qsizetype anker, position;
        Empfang empfang;
        QString text;
        qsizetype ankerDanach, positionDanach;
        QString ablage;
    };
    const QString vorher = QStringLiteral("a\r\nbb\rcc");
    const QString ablage = QStringLiteral("X\nY");
    const Fall faelle[] = {
        {"Copy", 1, 5, Keiner, vorher, 1, 5, QStringLiteral("\r\nbb")},
        {"Cut", 5, 1, Keiner, QStringLiteral("a\rcc"), 1, 1, QStringLiteral("\r\nbb")},
        {"Paste", 3, 3, Keiner, QStringLiteral("a\r\nX\nYbb\rcc"), 6, 6, ablage},
        {"Delete", 3, 5, Keiner, QStringLiteral("a\r\n\rcc"), 3, 3, ablage},
        {"Select All", 4, 4, Keiner, vorher, 0, 8, ablage},
        {"Paste", 3, 3, VorDemKlick, QStringLiteral("a\r\n12\r\nX\nYbb\rcc"), 10, 10, ablage},
        {"Paste", 3, 3, ImMenue, QStringLiteral("a\r\n12\r\nX\nYbb\rcc"), 10, 10, ablage},
        {"Select All", 3, 5, VorDemKlick, QStringLiteral("a\r\n12\r\n\rcc"), 0, 10, ablage},
        {"Cut", 3, 5, ImMenue, QStringLiteral("a\r\n12\r\n\rcc"), 7, 7, ablage},
        {"Select All", 3, 3, ImMenue, QStringLiteral("a\r\n12\r\nbb\rcc"), 0, 12, ablage},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(std::string(fall.eintrag) + " " + std::to_string(int(fall.empfang)));
        p.setText(vorher);
        f.f4().zeigeEmpfangenes();
        p.setzeAuswahl(fall.anker, fall.position);
        QApplication::clipboard()->setText(ablage);
        auto empfange = [&] { EmpfangsLog(f.t.z(), f.t.uhr, p, u"12\r\n"); };
        if (fall.empfang == VorDemKlick)
            empfange();  // its batch is still owed to the box
        const QPoint punkt = f.box()->zeichenRechteck(7).center();
        ASSERT_TRUE(waehleImMenue(f.box(), punkt, QString::fromLatin1(fall.eintrag),
                                  fall.empfang == ImMenue ? std::function<void()>(empfange) : nullptr));
        EXPECT_EQ(p.text(), fall.text);
        EXPECT_EQ(p.anker(), fall.ankerDanach);
        EXPECT_EQ(p.position(), fall.positionDanach);
        EXPECT_EQ(QApplication::clipboard()->text(), fall.ablage);
        EXPECT_EQ(f.ansicht(), gezeigt(p.text()));
    }

    // Without a selection there is nothing to copy, cut or delete.
    p.setText(vorher);
    for (const char* eintrag : {"Copy", "Cut", "Delete"})
        EXPECT_FALSE(waehleImMenue(f.box(), QPoint(10, 10), QString::fromLatin1(eintrag), nullptr)) << eintrag;
    EXPECT_EQ(p.text(), vorher);
}

namespace {

/// What an input method sends: text being composed, or text it is done with (replacing
/// `laenge` characters from `ab` on, relative to the caret).
void eingabeMethode(QWidget* box, const QString& vorschau, const QString& fertig = {}, int ab = 0, int laenge = 0)
{
    QInputMethodEvent e(vorschau, {});
    if (!fertig.isEmpty() || laenge > 0)
        e.setCommitString(fertig, ab, laenge);
    QApplication::sendEvent(box, &e);
}

QVariant frage(QWidget* box, Qt::InputMethodQuery was)
{
    QInputMethodQueryEvent e(was);
    QApplication::sendEvent(box, &e);
    return e.value(was);
}

}  // namespace

TEST(Form4, EingabemethodeSetztZusammen)
{
    // Text being composed is shown at the caret but is not in the buffer; the finished text goes
    // in at the caret, over the selection, behind what arrived meanwhile, and the line ends
    // around it stay as they were.
    Fenster f;
    f.zeige();
    EmpfangsPuffer& p = f.t.puffer();
    const QString vorher = QStringLiteral("a\r\nbb\r\ncc");

    // The composed text looks exactly as the finished text will.
    p.setText(vorher);
    p.setzeAuswahl(5, 5);
    f.f4().zeigeEmpfangenes();
    eingabeMethode(f.box(), QStringLiteral("xy"));
    EXPECT_EQ(p.text(), vorher);
    EXPECT_EQ(p.position(), 5);
    const QImage zusammengesetzt = f.box()->viewport()->grab().toImage();
    eingabeMethode(f.box(), {}, QStringLiteral("xy"));
    EXPECT_EQ(p.text(), "a\r\nbbxy\r\ncc");
    EXPECT_EQ(p.position(), 7);
    EXPECT_TRUE(f.box()->viewport()->grab().toImage() == zusammengesetzt) << "shown where it goes in";

    struct Fall {
        qsizetype anker, position;
        bool empfang;  // "12" arrives while the text is composed
        QString fertig;
        int ab, laenge;
        QString text;
        qsizetype danach;
    };
    const Fall faelle[] = {
        {3, 3, false, QStringLiteral("ÄÖ"), 0, 0, QStringLiteral("a\r\nÄÖbb\r\ncc"), 5},
        {5, 5, false, QStringLiteral("Z"), 0, 0, QStringLiteral("a\r\nbbZ\r\ncc"), 6},
        {2, 2, false, QStringLiteral("Z"), 0, 0, QStringLiteral("a\r\nZbb\r\ncc"), 4},  // inside the pair
        {3, 5, false, QStringLiteral("Q"), 0, 0, QStringLiteral("a\r\nQ\r\ncc"), 4},
        {5, 5, false, QStringLiteral("XY"), -2, 2, QStringLiteral("a\r\nXY\r\ncc"), 5},
        {5, 5, true, QStringLiteral("K"), 0, 0, QStringLiteral("a\r\nbb12K\r\ncc"), 8},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.text.toStdString());
        p.setText(vorher);
        p.setzeAuswahl(fall.anker, fall.position);
        eingabeMethode(f.box(), QStringLiteral("~"));
        EXPECT_EQ(p.text(), vorher);
        if (fall.empfang)
            EmpfangsLog(f.t.z(), f.t.uhr, p, u"12");
        eingabeMethode(f.box(), {}, fall.fertig, fall.ab, fall.laenge);
        EXPECT_EQ(p.text(), fall.text);
        EXPECT_EQ(p.position(), fall.danach);
        EXPECT_EQ(p.anker(), fall.danach);
        EXPECT_EQ(f.ansicht(), gezeigt(p.text()));
    }

    // The input method learns the caret's line, the caret and the selection in it, and where
    // the caret stands on the screen.
    p.setText(vorher);
    struct Abfrage {
        qsizetype anker, position;
        QString zeile;
        int caretInZeile, ankerInZeile;
        QString auswahl;
    };
    const Abfrage abfragen[] = {
        {4, 4, QStringLiteral("bb"), 1, 1, {}},
        {3, 5, QStringLiteral("bb"), 2, 0, QStringLiteral("bb")},
        {2, 2, QStringLiteral("bb"), 0, 0, {}},  // inside the pair: behind it
        {9, 9, QStringLiteral("cc"), 2, 2, {}},
    };
    for (const Abfrage& a : abfragen) {
        SCOPED_TRACE(a.position);
        p.setzeAuswahl(a.anker, a.position);
        EXPECT_EQ(frage(f.box(), Qt::ImSurroundingText).toString(), a.zeile);
        EXPECT_EQ(frage(f.box(), Qt::ImCursorPosition).toInt(), a.caretInZeile);
        EXPECT_EQ(frage(f.box(), Qt::ImAnchorPosition).toInt(), a.ankerInZeile);
        EXPECT_EQ(frage(f.box(), Qt::ImCurrentSelection).toString(), a.auswahl);
    }
    auto rechteck = [&](qsizetype pos) {
        p.setzeAuswahl(pos, pos);
        return frage(f.box(), Qt::ImCursorRectangle).toRect();
    };
    const QRect zeile2 = rechteck(3);
    const qreal bb = QFontMetricsF(f.box()->font()).horizontalAdvance(QStringLiteral("bb"));
    EXPECT_TRUE(QRect(f.box()->viewport()->pos(), f.box()->viewport()->size()).contains(zeile2.topLeft()));
    EXPECT_EQ(zeile2.height(), QFontMetrics(f.box()->font()).lineSpacing());
    EXPECT_EQ(rechteck(5).top(), zeile2.top());
    EXPECT_NEAR(rechteck(5).left() - zeile2.left(), bb, 1.0);
    EXPECT_EQ(rechteck(7).topLeft(), zeile2.topLeft() + QPoint(0, zeile2.height()));
    EXPECT_EQ(rechteck(0).topLeft(), zeile2.topLeft() - QPoint(0, zeile2.height()));
}

TEST(Form4AufEchterAnzeige, MittlereTasteUndX11Auswahl)
{
    // On X11, text selected in the box becomes the X selection with the buffer's own line ends,
    // and the middle button inserts the X selection where it is released.
    AUF_ECHTER_ANZEIGE();
    Fenster f;
    f.zeige();
    EmpfangsPuffer& p = f.t.puffer();
    QClipboard* ablage = QApplication::clipboard();
    if (!ablage->supportsSelection())
        GTEST_SKIP() << "no X selection on this display";
    p.setText(QStringLiteral("aaaa\r\nbbbb\rcccc"));
    f.taste(Qt::Key_End);
    f.taste(Qt::Key_Right, Qt::ShiftModifier, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ablage->text(QClipboard::Selection) == "\r\nbb"; }, 2000))
        << ablage->text(QClipboard::Selection).toStdString();

    ablage->setText(QStringLiteral("X\nY"), QClipboard::Selection);
    QTest::qWait(50);
    // The start of the third line, shown position 10.
    const QPoint punkt = f.box()->zeichenRechteck(f.box()->zumPuffer(10)).center() + QPoint(1, 0);
    QTest::mouseClick(f.box()->viewport(), Qt::MiddleButton, {}, punkt);
    EXPECT_EQ(p.text(), "aaaa\r\nbbbb\rX\nYcccc");
    EXPECT_EQ(p.position(), 14);
}
