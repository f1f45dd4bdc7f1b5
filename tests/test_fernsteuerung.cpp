// The control interface's "status": the main window's own texts, whichever other windows of the
// program exist beside it with controls of the same names.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

#include "app/widgets/fernsteuerung.h"
#include "app/widgets/form1.h"
#include "tests/prozesse.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;

namespace {

/// Names the main window shares with the receive buffer window, the daily archive viewer, the
/// parameter view or the About box, and what the main window shows under them.
const std::pair<const char*, const char*> hauptfensterTexte[] = {
    {"Command1", "Ende"},          {"Command2", "Winterbetrieb"}, {"Command3", "Notbetrieb"},
    {"Command4", "Sommerbetrieb"}, {"Command5", "Aus"},           {"Command6", "Ein"},
    {"Command11", "Archiv"},       {"Command12", "Parameter"},    {"Label2", "Warmex Nachtabsenkung"},
};

void pruefeHauptfensterTexte(const QJsonObject& status)
{
    for (const auto& [name, text] : hauptfensterTexte)
        EXPECT_EQ(status.value(QString::fromLatin1(name)).toString(), QString::fromUtf8(text)) << name;
}

}  // namespace

// warmex --control as scripts use it: the hidden receive buffer window exists from start-up on.
TEST(Fernsteuerung, StatusNenntNurDasHauptfenster)
{
    QTemporaryDir wurzel;
    QDir(wurzel.path()).mkpath(QStringLiteral("Archiv"));
    WarmexProzess warmex;
    ASSERT_TRUE(warmex.start({QStringLiteral("--simulation"), QStringLiteral("--data-dir"), wurzel.path()}));
    QJsonObject s;
    ASSERT_TRUE(warteBis([&] {
        s = warmex.status();
        return !s.isEmpty();
    })) << "no answer to status";
    pruefeHauptfensterTexte(s);
    EXPECT_EQ(s.value(QStringLiteral("Command16")).toString(), "Recv Buffer");
    EXPECT_EQ(s.value(QStringLiteral("Command15")).toString(), "Simulation");
}

TEST(Fernsteuerung, StatusBeiOffenenFenstern)
{
    TestProgramm t;
    Form1 form(t.betrieb());
    form.show();
    form.Command16_Click();
    form.Command11_Click();
    form.Command12_Click();
    form.Picture1_Click();
    const Fernsteuerung fern(t.k(), form);
    const QJsonObject s = QJsonDocument::fromJson(fern.status()).object();
    pruefeHauptfensterTexte(s);
    for (const char* fremd : {"Label1", "Label11", "TextRecv"})
        EXPECT_FALSE(s.contains(QString::fromLatin1(fremd))) << fremd << " belongs to another window";
}

// A command line is short: a longer one is dropped whole, with one line on standard error, and
// no part of it is carried out.
TEST(Fernsteuerung, UeberlangeZeileWirdGanzVerworfen)
{
    QTemporaryDir wurzel;
    QDir(wurzel.path()).mkpath(QStringLiteral("Archiv"));
    WarmexProzess warmex;
    ASSERT_TRUE(warmex.start({QStringLiteral("--simulation"), QStringLiteral("--data-dir"), wurzel.path()}));
    ASSERT_TRUE(warteBis([&] { return !warmex.status().isEmpty(); })) << "no answer to status";

    struct Fall {
        qsizetype laenge;  // of the line without its line end, "status" at its end
        bool ausgefuehrt;
    };
    for (const Fall& f : {Fall{4096, true}, Fall{4097, false}, Fall{5000, false}, Fall{20000, false}}) {
        SCOPED_TRACE(f.laenge);
        (void)warmex.p.readAllStandardOutput();
        (void)warmex.p.readAllStandardError();
        warmex.befehl(QByteArray(f.laenge - 6, ' ') + "status");
        // A status asked for afterwards marks where the answers to the long line would end.
        warmex.befehl("status");
        QByteArray aus;
        ASSERT_TRUE(warteBis([&] {
            aus += warmex.p.readAllStandardOutput();
            return aus.count('\n') >= (f.ausgefuehrt ? 2 : 1);
        })) << aus.constData();
        while (warmex.p.waitForReadyRead(300))
            aus += warmex.p.readAllStandardOutput();
        EXPECT_EQ(aus.count('\n'), f.ausgefuehrt ? 2 : 1);
        const QByteArray fehler = warmex.p.readAllStandardError();
        EXPECT_EQ(fehler.count("warmex: --control line longer than 4096 bytes dropped\n"), f.ausgefuehrt ? 0 : 1)
            << fehler.constData();
    }
}
