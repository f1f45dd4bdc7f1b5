// A receive buffer of 64 MB while the receive buffer window is shown: every character stays
// exact, the window follows each chunk without redrawing the whole text, and the memory stays
// within what the buffer and the line index of its text box need. Cycle times are printed, not
// asserted.
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

#include "app/widgets/form1.h"
#include "kern/empfangspuffer.h"
#include "kern/simulation.h"
#include "kern/zustand.h"
#include "link/widgets/form4.h"
#include "link/widgets/pufferansicht.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;

namespace {

/// Resident memory of this process in bytes.
qint64 rss()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& zeile : f.readAll().split('\n')) {
        if (zeile.startsWith("VmRSS:"))
            return zeile.mid(6).trimmed().split(' ').front().toLongLong() * 1024;
    }
    return 0;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitizer = true;
#else
constexpr bool Sanitizer = false;
#endif
#else
constexpr bool Sanitizer = false;
#endif

/// Hands `text` to the buffer in chunks of `stueck` characters, as the line does; the milliseconds taken.
qint64 empfange(EmpfangsPuffer& puffer, const QString& text, qsizetype stueck)
{
    QElapsedTimer uhr;
    uhr.start();
    for (qsizetype i = 0; i < text.size(); i += stueck)
        puffer.einfuegen(QStringView(text).mid(i, std::min(stueck, text.size() - i)));
    return uhr.elapsed();
}

}  // namespace

TEST(GrosserPuffer, VierundsechzigMegabyteBeiOffenemFenster)
{
    TestProgramm t;
    Form1 form(t.betrieb());
    form.Timer1_Timer();  // the start-up request goes to the closed line
    form.Command16_Click();
    Form4& fenster = form.form4();
    auto* box = fenster.findChild<PufferAnsicht*>(QStringLiteral("TextRecv"));
    ASSERT_NE(box, nullptr);
    EmpfangsPuffer& puffer = t.puffer();
    puffer.leeren();

    // Answers as the controller sends them, with some line noise: lone CR and LF.
    const QString block
        = simAntwortText(u"V") + simAntwortText(u"P") + QStringLiteral("Stoerung\rmehr\n") + simAntwortText(u"A");
    const qsizetype ziel = qsizetype(64) * 1024 * 1024;
    QString erwartet;
    erwartet.reserve(ziel + block.size());
    while (erwartet.size() < ziel)
        erwartet += block;
    const qint64 rssVorher = rss();

    // An odd chunk size also cuts CR LF pairs apart.
    const qsizetype stueck = 4093;
    QElapsedTimer uhr;
    const qint64 msEmpfang = empfange(puffer, erwartet, stueck);
    uhr.start();
    ASSERT_TRUE(puffer.text() == erwartet);
    const qint64 paare = erwartet.count(QStringLiteral("\r\n"));
    EXPECT_EQ(box->index().anzeigeLaenge(puffer.text()), erwartet.size() - paare);

    qint64 msZyklus[3] = {};
    for (qint64& ms : msZyklus) {
        uhr.restart();
        form.Timer1_Timer();
        ms = uhr.elapsed();
    }
    EXPECT_TRUE(puffer.text() == erwartet) << "a shown buffer is never emptied by the cycle";
    EXPECT_EQ(t.z().VWert[2], "-264");

    // The user types in the middle of it, then at the end.
    const qsizetype mitte = box->zumPuffer(box->index().anzeigeLaenge(puffer.text()) / 2);
    puffer.setzeAuswahl(mitte, mitte);
    uhr.restart();
    QTest::keyClicks(box, QStringLiteral("Hallo"));
    QTest::keyClick(box, Qt::Key_Return);
    const qint64 msTippen = uhr.elapsed();
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("Ende"));
    erwartet.insert(mitte, QStringLiteral("Hallo\r\n"));
    erwartet += QStringLiteral("Ende");
    EXPECT_TRUE(puffer.text() == erwartet);
    EXPECT_EQ(puffer.position(), erwartet.size());
    uhr.restart();
    form.Timer1_Timer();
    const qint64 msZyklusNachTippen = uhr.elapsed();

    const qint64 rssNachher = rss();
    const qint64 pufferBytes = erwartet.size() * qint64(sizeof(QChar));
    std::printf("64 MB in %lld chunks: %lld ms to receive; cycles %lld, %lld, %lld ms, after typing %lld ms; "
                "typing 6 keys in the middle %lld ms; memory +%lld MB for a %lld MB buffer\n",
                static_cast<long long>(erwartet.size() / stueck), static_cast<long long>(msEmpfang),
                static_cast<long long>(msZyklus[0]), static_cast<long long>(msZyklus[1]),
                static_cast<long long>(msZyklus[2]), static_cast<long long>(msZyklusNachTippen),
                static_cast<long long>(msTippen), static_cast<long long>((rssNachher - rssVorher) >> 20),
                static_cast<long long>(pufferBytes >> 20));
    // The buffer and the start of each line; no further copy of the text: at most 4 bytes for
    // each character received.
    if (!Sanitizer) {
        EXPECT_LT(rssNachher - rssVorher, 2 * pufferBytes);
    }

    fenster.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_TRUE(puffer.text().isEmpty());
    EXPECT_EQ(box->zeilen(), 1);
    EXPECT_EQ(box->anzeigeText(), "");
}

TEST(GrosserPuffer, RauschenOhneZeilenende)
{
    // Noise without a single line end: the window shows it in display lines, so each chunk
    // costs the same however long the buffer's line has grown.
    TestProgramm t;
    Form1 form(t.betrieb());
    form.Command16_Click();
    EmpfangsPuffer& puffer = t.puffer();
    puffer.leeren();
    QString erwartet;
    for (int i = 0; erwartet.size() < 16 * 1024 * 1024; ++i)
        erwartet += QChar(u'!' + i % 90);
    const qsizetype stueck = 4093;
    QElapsedTimer uhr;
    const qint64 msEmpfang = empfange(puffer, erwartet, stueck);
    uhr.start();
    ASSERT_TRUE(puffer.text() == erwartet);
    uhr.restart();
    form.Timer1_Timer();
    const qint64 msZyklus = uhr.elapsed();
    auto* box = form.form4().findChild<PufferAnsicht*>(QStringLiteral("TextRecv"));
    EXPECT_EQ(box->zeilen(), (erwartet.size() + 1023) / 1024);
    std::printf("16 MB without line end in %lld chunks: %lld ms to receive, one cycle %lld ms\n",
                static_cast<long long>(erwartet.size() / stueck), static_cast<long long>(msEmpfang),
                static_cast<long long>(msZyklus));
}

TEST(GrosserPuffer, LueckeWandertZumKlickVorDerTaste)
{
    // A click in the middle of a large buffer: the buffer's gap is brought there in steps while
    // the window is idle, so that the first key typed there does not move half the text. The
    // click itself moves nothing, and the text stays as it was.
    TestProgramm t;
    Form1 form(t.betrieb());
    form.Command16_Click();
    auto* box = form.form4().findChild<PufferAnsicht*>(QStringLiteral("TextRecv"));
    EmpfangsPuffer& puffer = t.puffer();
    QString text;
    while (text.size() < 8 * PufferAnsicht::Lueckenschritt)
        text += simAntwortText(u"V");
    puffer.setText(text);
    QCoreApplication::processEvents();
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum() / 2);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->viewport()->rect().center());
    const qsizetype stelle = puffer.position();
    ASSERT_GT(stelle, 3 * PufferAnsicht::Lueckenschritt);
    EXPECT_GT(puffer.lueckenAbstand(), PufferAnsicht::Lueckenschritt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return puffer.lueckenAbstand() == 0; }, 5000));
    const Textteile teile = puffer.teile();
    EXPECT_EQ(teile.vorn.size(), stelle);
    EXPECT_TRUE(teile.vorn.toString() + teile.hinten.toString() == text);
    QTest::keyClick(box, Qt::Key_X);
    EXPECT_TRUE(puffer.text() == text.insert(stelle, u'x'));
}
