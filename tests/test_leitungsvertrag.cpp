// What every kind of line promises the rest of the program, checked alike for a serial device (a
// pseudo terminal), a serial-to-network bridge (a TCP server of the test's own) and a line shared
// by another Warmex: it opens, delivers the bytes in order as they came, takes requests out, is
// lost and back with a signal and a log line of one shape each time, and the bytes it delivers
// reach the receive buffer.
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

#include "kern/empfangspuffer.h"
#include "link/geteilteleitung.h"
#include "link/msscom.h"
#include "link/netzleitung.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;
using namespace Qt::StringLiterals;

namespace {

/// The controller's side of a line: what it sends and receives, and how it goes away and comes
/// back.
struct Gegenseite {
    virtual ~Gegenseite() = default;
    /// The program on this line, not opened yet.
    virtual std::unique_ptr<TestProgramm> programm() = 0;
    /// After the program opened its line: the other side is ready for it.
    virtual bool bereit() { return true; }
    virtual bool schreibe(const QByteArray& bytes) = 0;
    virtual QByteArray lies(int ms) = 0;
    virtual void ziehe() = 0;
    virtual bool stecke() = 0;
};

/// A device behind a link that is pointed anew when it comes back, as a udev name would be.
struct Geraet {
    QTemporaryDir ordner;
    QString link = ordner.filePath(u"regler.tty"_s);
    std::unique_ptr<PseudoTerminal> pty;

    bool stecke()
    {
        pty = std::make_unique<PseudoTerminal>();
        const QString neu = link + u".neu"_s;
        return pty->ok()
               && ::symlink(QFile::encodeName(pty->slave()).constData(), QFile::encodeName(neu).constData()) == 0
               && ::rename(QFile::encodeName(neu).constData(), QFile::encodeName(link).constData()) == 0;
    }
    QByteArray lies(int ms)
    {
        QByteArray aus;
        (void)QTest::qWaitFor(
            [&] {
                aus += pty->lies(10);
                return !aus.isEmpty();
            },
            ms);
        return aus;
    }
};

/// The controller at a pseudo terminal behind a link: the serial device itself, or the line
/// another Warmex holds there.
struct AmGeraet : Gegenseite {
    Geraet g;

    /// A program on the link, trying a lost line again every 50 ms.
    std::unique_ptr<TestProgramm> programmAmLink()
    {
        auto t = std::make_unique<TestProgramm>(true, g.link);
        dynamic_cast<GeteilteLeitung&>(t->k().com).setzeWiederholIntervall(50);
        return t;
    }
    bool schreibe(const QByteArray& bytes) override { return g.pty->schreibe(bytes); }
    QByteArray lies(int ms) override { return g.lies(ms); }
    void ziehe() override { g.pty->schliesse(); }
    bool stecke() override { return g.stecke(); }
};

struct SeriellesGeraet final : AmGeraet {
    std::unique_ptr<TestProgramm> programm() override { return g.stecke() ? programmAmLink() : nullptr; }
};

struct Netzbruecke final : Gegenseite {
    QTcpServer server;
    quint16 port = 0;
    std::unique_ptr<QTcpSocket> verbindung;

    std::unique_ptr<TestProgramm> programm() override
    {
        if (!server.listen(QHostAddress::LocalHost))
            return nullptr;
        port = server.serverPort();
        auto t = std::make_unique<TestProgramm>(true, u"tcp://127.0.0.1:%1"_s.arg(port));
        auto& netz = dynamic_cast<NetzLeitung&>(t->k().com);
        netz.setzeZeiten(50, 200, 2000);
        netz.setzeProbezeit(100);
        return t;
    }
    bool bereit() override
    {
        // The line connects from this thread's event loop, which must run meanwhile.
        if (!QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000))
            return false;
        verbindung.reset(server.nextPendingConnection());
        verbindung->setParent(nullptr);
        return true;
    }
    bool schreibe(const QByteArray& bytes) override
    {
        return verbindung && verbindung->write(bytes) == bytes.size() && verbindung->flush();
    }
    QByteArray lies(int ms) override
    {
        (void)QTest::qWaitFor([&] { return verbindung->bytesAvailable() > 0; }, ms);
        return verbindung->readAll();
    }
    void ziehe() override
    {
        // The bridge goes away: the connection drops, and nobody listens until it is back.
        server.close();
        verbindung->abort();
        verbindung.reset();
    }
    bool stecke() override { return server.listen(QHostAddress::LocalHost, port) && bereit(); }
};

/// The device is another Warmex's, which offers it; this program attaches to that line.
struct GeteilteGegenseite final : AmGeraet {
    std::unique_ptr<TestProgramm> besitzer;

    std::unique_ptr<TestProgramm> programm() override
    {
        if (!g.stecke())
            return nullptr;
        besitzer = programmAmLink();
        if (SchnittstelleInit(besitzer->z(), besitzer->k().com) != 1)
            return nullptr;
        return programmAmLink();
    }
};

/// The log's lines about the line lost or back.
QStringList meldungen(const TestProgramm& t)
{
    QStringList z;
    for (const QString& zeile : t.logZeilen) {
        if (zeile.contains(u" lost"_s) || zeile.contains(u" is back"_s))
            z << zeile;
    }
    return z;
}

struct Art {
    const char* name;
    std::function<std::unique_ptr<Gegenseite>()> gegenseite;
};

}  // namespace

TEST(Leitungsvertrag, JedeArtLeitungHaeltIhnEin)
{
    const Art arten[] = {
        {"serial device", [] { return std::make_unique<SeriellesGeraet>(); }},
        {"network bridge", [] { return std::make_unique<Netzbruecke>(); }},
        {"line shared by another Warmex", [] { return std::make_unique<GeteilteGegenseite>(); }},
    };
    for (const Art& art : arten) {
        SCOPED_TRACE(art.name);
        const auto gegenseite = art.gegenseite();
        const auto t = gegenseite->programm();
        ASSERT_TRUE(t);
        Schnittstelle& com = t->k().com;
        QByteArray empfangen;
        QObject::connect(&com, &Schnittstelle::empfangen, [&](const QByteArray& b) { empfangen += b; });
        QSignalSpy verloren(&com, &Schnittstelle::verlorenGeaendert);
        QSignalSpy fehler(&com, &Schnittstelle::fehler);

        ASSERT_EQ(SchnittstelleInit(t->z(), com), 1);
        ASSERT_TRUE(gegenseite->bereit());
        ASSERT_TRUE(QTest::qWaitFor([&] { return com.istOffen(); }, 3000));

        // Bytes in order, as they came in pieces, and on into the receive buffer.
        const QByteArray erste = "04.01.27;10:00:00;V001;12;Text\r\n";
        const QByteArray zweite = "04.01.27;10:00:00;V002;\xB0"
                                  "C;Text\r\n";
        ASSERT_TRUE(gegenseite->schreibe(erste));
        ASSERT_TRUE(QTest::qWaitFor([&] { return empfangen.size() >= erste.size(); }, 3000));
        ASSERT_TRUE(gegenseite->schreibe(zweite));
        ASSERT_TRUE(QTest::qWaitFor([&] { return empfangen.size() >= erste.size() + zweite.size(); }, 3000));
        EXPECT_EQ(empfangen, erste + zweite);
        EXPECT_TRUE(t->puffer().text().contains(u"V001;12;Text\r\n04.01.27;10:00:00;V002;°C;"_s))
            << t->puffer().text().toStdString();

        com.ComSende(u"V");
        EXPECT_EQ(gegenseite->lies(3000), "V");

        // Lost: told once, and requests are dropped.
        gegenseite->ziehe();
        ASSERT_TRUE(QTest::qWaitFor([&] { return com.istVerloren(); }, 5000));
        ASSERT_EQ(verloren.count(), 1);
        // The log says so in one line of the shape every kind of line shares: the device as
        // given, why, and what comes next.
        const QRegularExpression verlorenForm(u"^line "_s + QRegularExpression::escape(com.geraet())
                                              + u" lost: [^;]+; .+$"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !meldungen(*t).isEmpty(); }, 3000));
        EXPECT_EQ(meldungen(*t).size(), 1) << meldungen(*t).join(u'\n').toStdString();
        EXPECT_TRUE(verlorenForm.match(meldungen(*t).value(0)).hasMatch()) << meldungen(*t).value(0).toStdString();
        EXPECT_TRUE(verloren.at(0).at(0).toBool());
        EXPECT_FALSE(com.istOffen());
        EXPECT_TRUE(com.verlorenSeit().isValid());

        // Back: told once, and the line carries bytes both ways again.
        ASSERT_TRUE(gegenseite->stecke());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !com.istVerloren() && com.istOffen(); }, 5000))
            << t->logZeilen.join(u'\n').toStdString();
        ASSERT_EQ(verloren.count(), 2);
        EXPECT_FALSE(verloren.at(1).at(0).toBool());
        EXPECT_TRUE(QTest::qWaitFor([&] { return meldungen(*t).size() > 1; }, 3000));
        EXPECT_EQ(meldungen(*t).mid(1), QStringList{u"line "_s + com.geraet() + u" is back"_s})
            << meldungen(*t).join(u'\n').toStdString();
        const QByteArray dritte = "04.01.27;10:00:02;V001;13;Text\r\n";
        empfangen.clear();
        ASSERT_TRUE(gegenseite->schreibe(dritte));
        EXPECT_TRUE(QTest::qWaitFor([&] { return empfangen == dritte; }, 3000)) << empfangen.constData();
        com.ComSende(u"P");
        EXPECT_TRUE(QTest::qWaitFor([&] { return gegenseite->lies(100).contains('P'); }, 3000));
        EXPECT_EQ(fehler.count(), 0) << "a lost line does not end the program";
        SchnittstelleEnde(com);
    }
}
