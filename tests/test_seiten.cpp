// The web page in a real browser: Debian's chromium, headless, driven through puppeteer-core,
// against Warmex and the controller emulator, each a process of its own on a pseudo terminal.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include "app/widgets/form1.h"
#include "tests/freierport.h"
#include "tests/prozesse.h"
#include "tests/testkit.h"
#include "views/widgets/form2.h"

using namespace warmex;
using namespace warmex::test;
using namespace Qt::StringLiterals;

namespace {

/// The driver script and its chromium.
struct Browser {
    QProcess p;
    QByteArray da;

    bool start()
    {
        const QString ordner = qEnvironmentVariable("WARMEX_BUILD") + u"/browser"_s;
        p.setWorkingDirectory(ordner);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(u"node"_s, {ordner + u"/seiten.mjs"_s});
        return p.waitForStarted(5000);
    }
    QJsonValue befehl(const QJsonObject& b, int ms = 15000)
    {
        p.write(QJsonDocument(b).toJson(QJsonDocument::Compact) + '\n');
        QElapsedTimer t;
        t.start();
        while (!da.contains('\n') && t.elapsed() < ms && p.state() == QProcess::Running) {
            p.waitForReadyRead(100);
            da += p.readAllStandardOutput();
        }
        const qsizetype nl = da.indexOf('\n');
        if (nl < 0)
            return QJsonObject{{u"fehler"_s, u"no answer from the browser"_s}};
        const QJsonDocument d = QJsonDocument::fromJson(da.left(nl));
        da.remove(0, nl + 1);
        return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
    }
    bool geh(const QString& url) { return befehl({{u"geh"_s, url}})[u"ok"_s].toBool(); }
    /// Waits in the page until `ausdruck` holds; false after `ms`.
    bool warte(const QString& ausdruck, int ms = 5000)
    {
        return befehl({{u"warte"_s, ausdruck}, {u"ms"_s, ms}}, ms + 5000)[u"ok"_s].toBool();
    }
    QJsonObject lies(const QStringList& ids)
    {
        return befehl({{u"lies"_s, QJsonArray::fromStringList(ids)}}).toObject();
    }
    QString bild(const QString& name)
    {
        const QString pfad = QDir(qEnvironmentVariable("WARMEX_BUILD")).filePath(u"screenshots/"_s + name + u".png"_s);
        QDir().mkpath(QFileInfo(pfad).path());
        befehl({{u"bild"_s, pfad}});
        return pfad;
    }
    ~Browser()
    {
        if (p.state() == QProcess::Running) {
            p.write("{\"ende\":true}\n");
            if (!p.waitForFinished(5000))
                p.kill();
            p.waitForFinished(2000);
        }
    }
};

/// The window's controls that the plant page shows with the same text.
const QStringList AnlagenTexte{u"Text6"_s,   u"Text7"_s,     u"Text13"_s,    u"Text12"_s,   u"Text4"_s,
                               u"Text5"_s,   u"Text2"_s,     u"Text3"_s,     u"Text9"_s,    u"Text8"_s,
                               u"Text15"_s,  u"Text14"_s,    u"Label12"_s,   u"Label2"_s,   u"Label14"_s,
                               u"Label18"_s, u"Command19"_s, u"Command20"_s, u"Command15"_s};

QString seitenId(const QString& name) { return name.startsWith(u"Command") ? name + u"-text"_s : name; }

/// The daily viewer's boxes for a file, from the viewer itself.
QStringList viewerTexte(const QByteArray& inhalt, const QString& name)
{
    TestProgramm t;
    Form1 haupt(t.betrieb());
    t.z().PWert[0] = u"Anlauf IO"_s;
    schreibeBytes(QDir(t.archiv()).filePath(name), inhalt);
    haupt.findChild<QPushButton*>(u"Command11"_s)->click();
    auto* form = haupt.findChild<Form2*>(u"Form2"_s);
    form->Timer1_Timer();
    form->show();
    auto* liste = form->findChild<QListWidget*>(u"File1"_s);
    const auto treffer = liste->findItems(name, Qt::MatchExactly);
    if (treffer.size() != 1)
        return {};
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualItemRect(treffer.first()).center());
    // The boxes show the day with the viewer's next second.
    form->Timer1_Timer();
    QStringList texte;
    for (int i = 1; i <= 21; ++i)
        texte << form->findChild<QLineEdit*>(u"Text%1"_s.arg(i))->text();
    return texte;
}

}  // namespace

TEST(Seiten, ImBrowser)
{
    if (QStandardPaths::findExecutable(u"chromium"_s).isEmpty() || QStandardPaths::findExecutable(u"node"_s).isEmpty())
        GTEST_SKIP() << "chromium or node is not installed (scripts/deps.sh installs them)";
    if (!QFileInfo::exists(qEnvironmentVariable("WARMEX_BUILD") + u"/browser/node_modules/puppeteer-core"_s))
        GTEST_SKIP() << "puppeteer-core is not installed in the build folder (scripts/test.sh runs npm ci there)";

    Datenwurzel d;
    const QDir daten(qEnvironmentVariable("WARMEX_TESTDATA"));
    const QByteArray tag = leseBytes(daten.filePath(u"A110631.csv"_s));
    schreibeBytes(d.archiv(u"A110631.csv"_s), tag);
    schreibeBytes(d.wurzel.filePath(u"Jahr/Ja2008.csv"_s), leseBytes(daten.filePath(u"jahresarchiv/Ja2008.csv"_s)));
    const int port = freierPort();
    const QString basis = u"http://127.0.0.1:%1"_s.arg(port);
    const QStringList warmexArgs{u"--port"_s,     d.link,      u"--data-dir"_s,
                                 d.wurzel.path(), u"--http"_s, u"127.0.0.1:%1"_s.arg(port)};

    ReglerProzess regler;
    ASSERT_TRUE(regler.start({u"--link"_s, d.link, u"--trace"_s, u"--push"_s, u"3"_s, u"--seed"_s, u"7"_s, u"--start"_s,
                              u"2026-01-10T08:00:00"_s}));
    auto warmex = std::make_unique<WarmexProzess>();
    ASSERT_TRUE(warmex->start(warmexArgs));
    ASSERT_TRUE(warteBis([&] { return !warmex->status().value(u"Text2"_s).toString().isEmpty(); }, 15000));

    Browser b;
    ASSERT_TRUE(b.start());

    // A day: the daily viewer's figures for the same file, on the page.
    const QStringList viewer = viewerTexte(tag, u"A110631.csv"_s);
    ASSERT_EQ(viewer.size(), 21);
    ASSERT_TRUE(b.geh(basis + u"/tage#A110631"_s));
    ASSERT_TRUE(b.warte(u"document.body.dataset.tag === 'A110631'"_s))
        << b.befehl({{u"konsole"_s, true}}).toObject().value(u"konsole"_s).toArray().size();
    QStringList ids;
    for (int i = 1; i <= 21; ++i)
        ids << u"Text%1"_s.arg(i);
    const QJsonObject seite = b.lies(ids);
    for (int i = 1; i <= 21; ++i)
        EXPECT_EQ(seite[ids[i - 1]].toString(), viewer[i - 1]) << ids[i - 1].toStdString();
    EXPECT_FALSE(viewer[0].isEmpty());
    // 31 June is no real day: its figures show all the same, and where its chart would be the
    // page says there is no history for it.
    EXPECT_TRUE(b.warte(u"document.body.dataset.verlauf === 'nein'"_s));
    EXPECT_TRUE(b.warte(u"getComputedStyle(document.getElementById('ohneVerlauf')).display !== 'none'"_s));
    EXPECT_EQ(b.lies({u"ohneVerlauf"_s})[u"ohneVerlauf"_s].toString(), u"Für diesen Tag gibt es keinen Verlauf.");
    b.bild(u"web_tage"_s);

    // The year file's months and sums.
    ASSERT_TRUE(b.geh(basis + u"/jahr"_s));
    ASSERT_TRUE(b.warte(u"document.body.dataset.bereit === '1'"_s));
    const QJsonArray zellen = b.befehl({{u"zellen"_s, u"#tabelle td.name"_s}}).toArray();
    ASSERT_EQ(zellen.size(), 14);
    EXPECT_EQ(zellen[0].toString(), u"Januar");
    EXPECT_EQ(zellen[12].toString(), u"Summe");
    b.bild(u"web_jahr"_s);

    // The plant: each answer on the page within a second of its last record on the line, with
    // the texts the window shows for it.
    ASSERT_TRUE(b.geh(basis + u"/anlage"_s));
    ASSERT_TRUE(b.warte(u"document.getElementById('Text3').textContent !== ''"_s, 10000));
    for (int runde = 0; runde < 3; ++runde) {
        SCOPED_TRACE(runde);
        (void)regler.protokoll(0);
        QStringList prot;
        ASSERT_TRUE(warteBis([&] { return !werte(prot = regler.protokoll(0), u"V016").isEmpty(); }, 10000));
        QElapsedTimer seit;
        seit.start();
        const QString zeit = werte(prot, u"V016", true).last();
        const QString raum = werte(prot, u"V001").last();
        ASSERT_TRUE(b.warte(u"document.getElementById('Text3').textContent === '%1' && "
                            "document.getElementById('Text6').textContent === '%2'"_s.arg(zeit, raum),
                            1000))
            << "answer of " << zeit.toStdString() << " not on the page within a second";
        EXPECT_LT(seit.elapsed(), 1500);
        // The window shows the same once its cycle has run.
        QJsonObject fenster, seite2;
        const bool gleich = warteBis(
            [&] {
                fenster = warmex->status();
                QStringList seitenIds;
                for (const QString& n : AnlagenTexte)
                    seitenIds << seitenId(n);
                seite2 = b.lies(seitenIds);
                for (const QString& n : AnlagenTexte)
                    if (fenster.value(n).toString() != seite2.value(seitenId(n)).toString())
                        return false;
                return true;
            },
            2500);
        EXPECT_TRUE(gleich) << QJsonDocument(fenster).toJson().toStdString()
                            << QJsonDocument(seite2).toJson().toStdString();
    }
    const QString anlage = b.bild(u"web_anlage"_s);
    EXPECT_GT(QFileInfo(anlage).size(), 1000);

    // The history of the answers so far, as a chart.
    ASSERT_TRUE(b.geh(basis + u"/verlauf"_s));
    ASSERT_TRUE(b.warte(u"Number(document.body.dataset.punkte) > 0"_s, 10000));
    b.bild(u"web_verlauf"_s);

    // The line lost: the page says so as the window's "Kopplung" does.
    ASSERT_TRUE(b.geh(basis + u"/anlage"_s));
    ASSERT_TRUE(b.warte(u"document.getElementById('Text3').textContent !== ''"_s, 10000));
    regler.p.kill();
    regler.p.waitForFinished(5000);
    ASSERT_TRUE(b.warte(
        u"document.getElementById('leitung').textContent.startsWith('Verbindung zu %1 unterbrochen seit ')"_s.arg(
            d.link),
        15000))
        << b.lies({u"leitung"_s})[u"leitung"_s].toString().toStdString();
    EXPECT_TRUE(b.warte(u"getComputedStyle(document.getElementById('leitung')).display !== 'none'"_s));
    EXPECT_TRUE(b.warte(u"document.getElementById('Command15').classList.contains('verloren')"_s));
    b.bild(u"web_leitung"_s);

    // Warmex gone: the page says so and comes back with it.
    warmex.reset();
    ASSERT_TRUE(b.warte(u"document.getElementById('verbindung').classList.contains('sichtbar')"_s, 10000));
    b.bild(u"web_getrennt"_s);
    ReglerProzess wieder;
    ASSERT_TRUE(wieder.start({u"--link"_s, d.link, u"--push"_s, u"3"_s, u"--start"_s, u"2026-01-10T09:00:00"_s}));
    warmex = std::make_unique<WarmexProzess>();
    ASSERT_TRUE(warmex->start(warmexArgs));
    EXPECT_TRUE(b.warte(u"!document.getElementById('verbindung').classList.contains('sichtbar')"_s, 15000));
}
