/*
 * Runs the web server and its access rules against real sockets inside the test process. Server
 * and client share one thread, so whatever waits for an answer has to keep the event loop turning.
 * Most server tests build a temporary data folder, start a server on it with port 0, ask it for
 * the port it got and then send hand-written requests or hold connections open. The password
 * check, the password line and the start options are tested directly, without a server. The push
 * test runs the page on top of the whole program and feeds it answers through the receive buffer.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpSocket>
#include <memory>

#include "app/befehlszeile.h"
#include "app/webseite.h"
#include "kern/empfangspuffer.h"
#include "kern/zyklus.h"
#include "tests/prozesse.h"
#include "tests/testkit.h"
#include "web/webserver.h"
#include "web/zugang.h"

using namespace warmex;
using namespace warmex::test;
using namespace Qt::StringLiterals;

namespace {

/// One HTTP exchange on a socket of its own: the status and the whole answer.
struct Antwort {
    // Stays 0 when no HTTP/1.1 status line came back, be it a timeout, a refused connection or a
    // peer that speaks something else.
    int status = 0;
    QByteArray koepfe;
    QByteArray inhalt;
};

// The server runs on this thread, so the wait spins the event loop rather than blocking it.
Antwort frage(const QHostAddress& an, quint16 port, const QByteArray& anfrage, int ms = 5000)
{
    QTcpSocket s;
    QByteArray da;
    bool zu = false;
    QObject::connect(&s, &QTcpSocket::connected, &s, [&] { s.write(anfrage); });
    QObject::connect(&s, &QTcpSocket::readyRead, &s, [&] { da += s.readAll(); });
    QObject::connect(&s, &QTcpSocket::disconnected, &s, [&] { zu = true; });
    // A failed connection counts as closed too, so the wait ends at once instead of running into
    // the time limit.
    QObject::connect(&s, &QTcpSocket::errorOccurred, &s, [&] { zu = true; });
    s.connectToHost(an, port);
    // Every answer here has a Content-Length; wait until it is complete or the peer closes.
    const auto fertig = [&] {
        // Until the blank line after the headers is there, only a closed connection ends the wait.
        const qsizetype ende = da.indexOf("\r\n\r\n");
        if (zu || ende < 0)
            return zu;
        // Header names may come in any case, so the search runs on a lower-case copy.
        const QByteArray k = da.left(ende).toLower();
        const qsizetype cl = k.indexOf("content-length: ");
        if (cl < 0)
            return false;
        // k ends before the blank line, so a Content-Length in the last header has no line end
        // after it; -1 then takes the rest. The 16 is the length of "content-length: ".
        const qsizetype zeilenende = k.indexOf("\r\n", cl);
        const int laenge = k.mid(cl + 16, zeilenende < 0 ? -1 : zeilenende - cl - 16).toInt();
        // The headers, the four bytes of the blank line and the body. With the blank line at 100
        // and a length of 50 the answer is complete at 154 bytes.
        return da.size() >= ende + 4 + laenge;
    };
    QElapsedTimer t;
    t.start();
    while (!fertig() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Antwort a;
    const qsizetype ende = da.indexOf("\r\n\r\n");
    a.koepfe = da.left(ende);
    a.inhalt = ende < 0 ? QByteArray() : da.mid(ende + 4);
    // "HTTP/1.1 " is nine characters long and the three digits of the status follow it.
    a.status = da.startsWith("HTTP/1.1 ") ? da.mid(9, 3).toInt() : 0;
    return a;
}

// Extra headers in dazu must each end with \r\n, because the blank line that closes the request is
// put right behind them.
QByteArray get(const QByteArray& pfad, const QByteArray& dazu = {})
{
    return "GET " + pfad + " HTTP/1.1\r\nHost: warmex\r\n" + dazu + "\r\n";
}

// The user name is fixed as "web", but it does not decide anything: the test of repeated wrong
// passwords gets in with "u".
QByteArray basic(const QByteArray& passwort)
{
    return "Authorization: Basic " + ("web:" + passwort).toBase64() + "\r\n";
}

/// An address of this machine that is not loopback, for the requests from "another host".
QHostAddress fremdeAdresse()
{
    // The first IPv4 address that fits. Without one the result is a null address, which the caller
    // has to check before sending to it.
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (!a.isLoopback() && a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    return {};
}

/// A data folder with one day and one year, and a file beside it that nothing may serve.
struct Webdaten {
    // Must stay ahead of ordner, whose initialiser builds its paths from this folder. The folder
    // is removed with the object, so a server using it is declared after the Webdaten and goes
    // first.
    QTemporaryDir wurzel;
    FesteUhr uhr;
    WebOrdner ordner{wurzel.filePath(u"daten/Archiv"_s), wurzel.filePath(u"daten/Verlauf"_s),
                     wurzel.filePath(u"daten/Jahr"_s)};

    Webdaten()
    {
        // WARMEX_TESTDATA has to name the folder with the sample files, or the day and year
        // requests find no usable content.
        const QDir daten(qEnvironmentVariable("WARMEX_TESTDATA"));
        schreibeBytes(QDir(ordner.archiv).filePath(u"A110631.csv"_s), leseBytes(daten.filePath(u"A110631.csv"_s)));
        schreibeBytes(QDir(ordner.jahr).filePath(u"Ja2008.csv"_s),
                      leseBytes(daten.filePath(u"jahresarchiv/Ja2008.csv"_s)));
        // Decoys at each level a path could climb to: beside the data folders, one level higher,
        // and inside Archiv under a name that is no day file. Two of them start with A like a real
        // day, so that a check of the first letter alone would let them through.
        for (const char* name : {"daten/geheim.csv", "daten/Ageheim.csv", "Ageheim.csv", "daten/Archiv/geheim"})
            schreibeBytes(wurzel.filePath(QString::fromLatin1(name)), "GEHEIM\r\n");
    }
};

}  // namespace

// Every route and every way around the name checks, from this machine and from another, each
// with its status; the security headers on all of them, and nothing from outside the folders.
TEST(WebApi, AnfragenUndIhrStatus)
{
    Webdaten d;
    // Three servers cover the access rules: this one on loopback without a password, offen on
    // every address with one, and ohnePasswort on every address without one.
    Webserver lokal(d.ordner, d.uhr, Zugang());
    QString fehler;
    // Port 0 lets the system pick a free port, so parallel test runs do not collide; port() tells
    // which one it was.
    ASSERT_TRUE(lokal.lausche(QHostAddress::LocalHost, 0, fehler)) << fehler.toStdString();
    Webserver offen(d.ordner, d.uhr, Zugang(Passworthash::aus(u"richtig"_s)));
    ASSERT_TRUE(offen.lausche(QHostAddress::AnyIPv4, 0, fehler)) << fehler.toStdString();
    const QHostAddress fremd = fremdeAdresse();

    // Picks both the server and the address it is asked through. LokalOhneWert goes to
    // ohnePasswort by the machine's outside address.
    enum Weg { Lokal, Fremd, LokalOhneWert };
    struct Fall {
        Weg weg;
        QByteArray anfrage;
        int status;
        // Text the body must contain; rows where the status says enough leave it out.
        QByteArray enthaelt = {};
    };
    const QByteArray gross(20000, 'x');
    // The paths go out byte for byte, so dots and percent codes reach the server without a client
    // library tidying them. A name that is not a known file gives 404, while a bad query value
    // gives 400: 31 June does not exist, and 400 days are too many. The wrong password on loopback
    // still gets 200, because that server has none to compare it with.
    const Fall faelle[] = {
        {Lokal, get("/"), 200, "<svg"},
        {Lokal, get("/anlage"), 200, "Anlage"},
        {Lokal, get("/tage"), 200},
        {Lokal, get("/verlauf"), 200},
        {Lokal, get("/jahr"), 200},
        {Lokal, get("/warmex.js"), 200},
        {Lokal, get("/api/zustand"), 200, "\"leitung\""},
        {Lokal, get("/api/tage"), 200, "\"A110631\""},
        {Lokal, get("/api/tage/A110631"), 200, "\"Text1\""},
        {Lokal, get("/api/tage/A110631.csv"), 200, "A001"},
        {Lokal, get("/api/jahre"), 200, "Ja2008.csv"},
        {Lokal, get("/api/jahre/Ja2008.csv"), 200, "\"summen\""},
        {Lokal, get("/api/verlauf?von=2011-06-30&tage=2"), 200, "\"zeit\":[]"},
        {Lokal, get("/metrics"), 200, "warmex_leitung_verbunden 1"},
        {Lokal, get("/gibtsnicht"), 404},
        {Lokal, get("/api/tage/A999999"), 404},
        {Lokal, get("/api/tage/../geheim"), 404},
        {Lokal, get("/api/tage/../Ageheim"), 404},
        {Lokal, get("/api/tage/..%2FAgeheim"), 404},
        {Lokal, get("/api/tage/%2e%2e%2f%2e%2e%2fAgeheim"), 404},
        {Lokal, get("/api/tage/..%5cAgeheim.csv"), 404},
        {Lokal, get("/api/tage/A110631%00"), 404},
        {Lokal, get("/api/tage/%2FA110631"), 404},
        {Lokal, get("/api/tage/geheim"), 404},
        {Lokal, get("/api/jahre/..%2Fgeheim.csv"), 404},
        {Lokal, get("/api/jahre/../../Ageheim.csv"), 404},
        {Lokal, get("/api/jahre/%2Fetc%2Fpasswd"), 404},
        {Lokal, get("/anlage.html/../../geheim.csv"), 404},
        {Lokal, get("/api/verlauf?von=2011-06-31"), 400},
        {Lokal, get("/api/verlauf?von=2011-06-30&tage=400"), 400},
        {Lokal, get("/api/verlauf?von=..%2F..%2Fgeheim"), 400},
        {Lokal, "POST /api/zustand HTTP/1.1\r\nHost: w\r\nContent-Length: 2\r\n\r\nP\n", 405},
        {Lokal, "DELETE /api/tage/A110631 HTTP/1.1\r\nHost: w\r\n\r\n", 405},
        {Lokal, get("/", "X-Gross: " + gross + "\r\n"), 413},
        {Lokal, get("/api/zustand", basic("falsch")), 200},
        {Fremd, get("/api/zustand"), 401},
        {Fremd, get("/api/zustand", basic("falsch")), 401},
        {Fremd, get("/api/zustand", "Authorization: Bearer richtig\r\n"), 401},
        {Fremd, get("/api/zustand", basic("richtig")), 200, "\"leitung\""},
        {Fremd, get("/api/ereignisse"), 401},
        {Fremd, get("/api/tage/..%2FAgeheim", basic("richtig")), 404},
        // The server without a password on every address refuses what is not loopback.
        {LokalOhneWert, get("/api/zustand"), 401},
    };
    Webserver ohnePasswort(d.ordner, d.uhr, Zugang());
    ASSERT_TRUE(ohnePasswort.lausche(QHostAddress::AnyIPv4, 0, fehler));
    for (const Fall& f : faelle) {
        // Only the first 80 bytes, which keeps the 20000-byte header out of the failure message.
        SCOPED_TRACE(f.anfrage.left(80).toStdString());
        if (f.weg != Lokal && fremd.isNull())
            continue;
        const Antwort a = f.weg == Lokal   ? frage(QHostAddress::LocalHost, lokal.port(), f.anfrage)
                          : f.weg == Fremd ? frage(fremd, offen.port(), f.anfrage)
                                           : frage(fremd, ohnePasswort.port(), f.anfrage);
        EXPECT_EQ(a.status, f.status);
        EXPECT_TRUE(a.inhalt.contains(f.enthaelt)) << a.inhalt.left(200).toStdString();
        // Checked on every answer, whatever its status, so a decoy's content in an error page
        // would show up as well.
        EXPECT_FALSE(a.inhalt.contains("GEHEIM"));
        // The refusal of an oversized request is exempt from the header checks below.
        if (a.status == 413)
            continue;
        EXPECT_TRUE(a.koepfe.contains("\r\nX-Content-Type-Options: nosniff")) << a.koepfe.toStdString();
        EXPECT_TRUE(a.koepfe.contains("\r\nContent-Security-Policy: default-src 'self'; script-src 'self';"));
        EXPECT_FALSE(a.koepfe.contains("unsafe-inline"));
        // The leading space ties the match to the start of the path in the request line. Errors
        // are included: a 404 or 401 under /api/ must not be cached either.
        if (f.anfrage.contains(" /api/") || f.anfrage.contains(" /metrics")) {
            EXPECT_TRUE(a.koepfe.contains("\r\nCache-Control: no-store"));
        }
        if (a.status == 401) {
            EXPECT_TRUE(a.koepfe.contains("\r\nWWW-Authenticate: Basic realm=\"Warmex\""));
        }
    }
    // Comes after the loop, so the loopback rows have been checked even on such a machine.
    if (fremd.isNull())
        GTEST_SKIP() << "this machine has no address but loopback; the requests from another host were skipped";
}

// A wrong password repeated: after the limit even the right one is refused for the minute, from
// that address only; a minute later it is taken again.
TEST(WebApi, FalschesPasswortWiederholt)
{
    // The time is an argument of pruefe, so the minute passes here without waiting.
    Zugang z(Passworthash::aus(u"richtig"_s));
    const QHostAddress von(u"192.0.2.7"_s), anderer(u"192.0.2.8"_s);
    const QDateTime t0(QDate(2026, 1, 4), QTime(8, 0));
    const QByteArray falsch = "Basic " + QByteArray("u:falsch").toBase64();
    const QByteArray richtig = "Basic " + QByteArray("u:richtig").toBase64();
    // Each of these is still an ordinary refusal; the lock shows only on the try after the last of
    // them.
    for (int i = 0; i < FehlversucheProMinute; ++i)
        EXPECT_EQ(z.pruefe(von, falsch, t0.addSecs(i)), Zugang::Urteil::Nein) << i;
    EXPECT_EQ(z.pruefe(von, richtig, t0.addSecs(10)), Zugang::Urteil::Gesperrt);
    EXPECT_EQ(z.pruefe(anderer, richtig, t0.addSecs(10)), Zugang::Urteil::Ja);
    // Counted from the first failure. The locked-out try at second 10 is only 51 seconds old here,
    // so being refused during the lock does not start the minute again.
    EXPECT_EQ(z.pruefe(von, richtig, t0.addSecs(61)), Zugang::Urteil::Ja);
    // Without a password only loopback is admitted, with or without a header.
    Zugang ohne;
    EXPECT_EQ(ohne.pruefe(QHostAddress::LocalHost, {}, t0), Zugang::Urteil::Ja);
    EXPECT_EQ(ohne.pruefe(QHostAddress::LocalHostIPv6, {}, t0), Zugang::Urteil::Ja);
    EXPECT_EQ(ohne.pruefe(von, richtig, t0), Zugang::Urteil::Nein);
}

// The password file's line: written by --hash-password, read back, and only the password fits.
TEST(WebApi, Passwortdatei)
{
    // Only the first line counts, without its line end: "geheim 1" fits afterwards and "rest"
    // plays no part. The space inside the password is kept.
    const QByteArray zeile = passwortZeile("geheim 1\r\nrest");
    ASSERT_TRUE(zeile.startsWith("pbkdf2-sha256:")) << zeile.toStdString();
    const auto h = Passworthash::lies(zeile);
    // Stops the test here, since the lines below dereference the result.
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->passt(u"geheim 1"_s));
    EXPECT_FALSE(h->passt(u"geheim"_s));
    // The same password hashed twice gets a new salt each time, so the two lines differ.
    EXPECT_NE(Passworthash::lies(passwortZeile("geheim 1"))->salz, h->salz);
    // An empty password yields no line at all rather than the hash of nothing.
    EXPECT_TRUE(passwortZeile("\n").isEmpty());
    // The right prefix alone is not enough; the fields behind it are checked too, and a password
    // in plain text is not taken for a hash.
    for (const char* kaputt : {"", "pbkdf2-sha256:10:00:00", "sha1:200000:0011223344556677:00", "geheim"})
        EXPECT_FALSE(Passworthash::lies(kaputt)) << kaputt;
}

// A page that keeps its connection: request after request on it is answered, however much they
// add up to, since the bound is on what comes before each answer.
TEST(WebApi, VieleAnfragenAufEinerVerbindung)
{
    Webdaten d;
    Webserver s(d.ordner, d.uhr, Zugang());
    QString fehler;
    ASSERT_TRUE(s.lausche(QHostAddress::LocalHost, 0, fehler));
    QTcpSocket c;
    c.connectToHost(QHostAddress::LocalHost, s.port());
    ASSERT_TRUE(warteBis([&] { return c.state() == QAbstractSocket::ConnectedState; }, 5000));
    // The padding makes each request 1054 bytes long, so a moderate number of them passes the
    // limit.
    const QByteArray anfrage = get("/api/zustand", "X-Seite: " + QByteArray(1000, 'x') + "\r\n");
    QByteArray da;
    // Together the requests come to about three times GroessteAnfrage. A server that added up the
    // whole connection would refuse after roughly a third of the passes.
    for (int i = 0; i < 3 * GroessteAnfrage / anfrage.size(); ++i) {
        c.write(anfrage);
        QElapsedTimer t;
        t.start();
        // Ends early when the server hangs up, so a refusal fails at the check below instead of
        // costing five seconds.
        while (!da.contains("\"leitung\"") && c.state() == QAbstractSocket::ConnectedState && t.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            da += c.readAll();
        }
        ASSERT_TRUE(da.startsWith("HTTP/1.1 200")) << i << ": " << da.left(40).toStdString();
        // Otherwise the next pass would find this answer's "leitung" and not wait for its own.
        da.clear();
    }
}

// At most 32 connections: the 33rd is told and closed, and a slot that is freed is taken again.
TEST(WebApi, HoechstensZweiunddreissigVerbindungen)
{
    Webdaten d;
    Webserver s(d.ordner, d.uhr, Zugang());
    QString fehler;
    ASSERT_TRUE(s.lausche(QHostAddress::LocalHost, 0, fehler));
    // Oversized requests are refused and free their slots, however many come.
    for (int i = 0; i < GroessteVerbindungen + 8; ++i)
        ASSERT_EQ(
            frage(QHostAddress::LocalHost, s.port(), get("/", "X-Gross: " + QByteArray(20000, 'x') + "\r\n")).status,
            413);
    // The server notices closed sockets through the event loop, a little after the client has its
    // answer. Without this wait, leftovers could take slots from the connections opened next.
    ASSERT_TRUE(warteBis([&] { return s.verbindungen() == 0; }, 5000)) << s.verbindungen();
    // These sockets connect and send nothing; an idle connection holds a slot just like a busy
    // one.
    std::vector<std::unique_ptr<QTcpSocket>> offen;
    for (int i = 0; i < GroessteVerbindungen; ++i) {
        offen.push_back(std::make_unique<QTcpSocket>());
        offen.back()->connectToHost(QHostAddress::LocalHost, s.port());
    }
    // connectToHost returns before the connection stands, so the server's own count tells when the
    // slots are full.
    ASSERT_TRUE(warteBis([&] { return s.verbindungen() == GroessteVerbindungen; }, 5000));
    EXPECT_EQ(frage(QHostAddress::LocalHost, s.port(), get("/api/zustand")).status, 503);
    // Destroying the socket closes its connection, which frees one slot.
    offen.pop_back();
    ASSERT_TRUE(warteBis([&] { return s.verbindungen() < GroessteVerbindungen; }, 5000));
    EXPECT_EQ(frage(QHostAddress::LocalHost, s.port(), get("/api/zustand")).status, 200);
}

// HTTPS with a key pair made here, RSA and EC: a page and the state over TLS, the server checked
// against its certificate; plain HTTP to the same port gets nothing of either.
TEST(WebApi, Https)
{
    // Both are needed: the tool to make the key pair and a Qt build that can use it.
    if (QStandardPaths::findExecutable(u"openssl"_s).isEmpty() || !QSslSocket::supportsSsl())
        GTEST_SKIP() << "no openssl to make a key pair, or Qt without TLS";
    for (const QStringList& schluesselart :
         {QStringList{u"rsa:2048"_s}, QStringList{u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:P-256"_s}}) {
        SCOPED_TRACE(schluesselart.first().toStdString());
        Webdaten d;
        const QString zertifikat = d.wurzel.filePath(u"web.crt"_s), schluessel = d.wurzel.filePath(u"web.key"_s);
        QProcess openssl;
        openssl.start(u"openssl"_s, QStringList{u"req"_s, u"-x509"_s, u"-nodes"_s, u"-days"_s, u"2"_s, u"-subj"_s,
                                                u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s,
                                                u"-keyout"_s, schluessel, u"-out"_s, zertifikat, u"-newkey"_s}
                                        + schluesselart);
        ASSERT_TRUE(openssl.waitForFinished(30000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();

        Webserver s(d.ordner, d.uhr, Zugang());
        QString fehler;
        ASSERT_TRUE(s.setzeTls(zertifikat, schluessel, fehler)) << fehler.toStdString();
        ASSERT_TRUE(s.lausche(QHostAddress::LocalHost, 0, fehler)) << fehler.toStdString();
        QNetworkAccessManager netz;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // The self-signed certificate is its own issuer, so it becomes the only authority this
        // client accepts; the system's list is replaced.
        tls.setCaCertificates(QSslCertificate::fromPath(zertifikat));
        for (const auto& [pfad, enthaelt] : {std::pair{"/", "<svg"}, std::pair{"/api/zustand", "\"leitung\""}}) {
            QNetworkRequest r(QUrl(u"https://127.0.0.1:%1%2"_s.arg(s.port()).arg(QLatin1String(pfad))));
            r.setSslConfiguration(tls);
            // The caller owns the reply. It is deleted at the end of each pass, before the manager
            // that made it.
            std::unique_ptr<QNetworkReply> antwort(netz.get(r));
            ASSERT_TRUE(warteBis([&] { return antwort->isFinished(); }, 10000)) << pfad;
            // A certificate that did not match would appear here as an error, since nothing
            // ignores TLS errors.
            EXPECT_EQ(antwort->error(), QNetworkReply::NoError) << antwort->errorString().toStdString();
            EXPECT_EQ(antwort->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << pfad;
            EXPECT_TRUE(antwort->readAll().contains(enthaelt)) << pfad;
        }
        for (const char* pfad : {"/", "/api/zustand"}) {
            // The shorter limit bounds the wait in case the server neither answers nor hangs up.
            // Status 0 means that no HTTP answer came.
            const Antwort klar = frage(QHostAddress::LocalHost, s.port(), get(pfad), 2000);
            EXPECT_EQ(klar.status, 0) << pfad;
            EXPECT_FALSE(klar.koepfe.contains("HTTP/") || klar.inhalt.contains("<svg")
                         || klar.inhalt.contains("leitung"))
                << pfad;
        }
    }
}

// Two answers within one second of the cycle both reach an open page, in order, each with its
// own values, before the cycle has run.
TEST(WebPush, ZweiAntwortenInEinerSekunde)
{
    TestProgramm t;
    WebStart start;
    start.adresse = QHostAddress::LocalHost;
    Webseite seite(start, t.betrieb());
    QString fehler;
    ASSERT_TRUE(seite.starte(fehler)) << fehler.toStdString();
    QTcpSocket strom;
    // The event stream stays open, so frage, which waits for a complete answer, does not fit here.
    QObject::connect(&strom, &QTcpSocket::connected, &strom, [&] { strom.write(get("/api/ereignisse")); });
    strom.connectToHost(QHostAddress::LocalHost, seite.port());
    QByteArray da;
    // The first state event shows that the page is subscribed; answers fed in earlier could be
    // missed. It is cleared away so that the count below covers only the two answers.
    ASSERT_TRUE(warteBis([&] { return (da += strom.readAll()).contains("event: zustand"); }, 5000));
    da.clear();
    // A full answer of the values V001 to V017, with the room value in the first and 0 in the
    // others. For nr 1 the line reads "04.01.26;08:00:00;V001;215;x".
    const auto antwort = [](const char* zeit, const char* raum) {
        QString text;
        for (int nr = 1; nr <= 17; ++nr)
            text += u"04.01.26;%1;V%2;%3;x\r\n"_s.arg(QLatin1String(zeit))
                        .arg(nr, 3, 10, QChar(u'0'))
                        .arg(nr == 1 ? QLatin1String(raum) : QLatin1String("0"));
        return text;
    };
    t.puffer().empfangen(antwort("08:00:00", "215"));
    // Follows directly, with no turn of the event loop and no timer tick in between. A page that
    // sent only the latest state would lose 215.
    t.puffer().empfangen(antwort("08:00:01", "216"));
    ASSERT_TRUE(warteBis([&] { return (da += strom.readAll()).count("event: zustand") >= 2; }, 5000))
        << da.toStdString();
    QList<QJsonObject> zustaende;
    // Each event carries its JSON on a single line behind "data: ", which is six characters long.
    for (const QByteArray& ereignis : da.split('\n'))
        if (ereignis.startsWith("data: "))
            zustaende << QJsonDocument::fromJson(ereignis.mid(6)).object();
    ASSERT_EQ(zustaende.size(), 2);
    EXPECT_EQ(zustaende[0]["anzeige"_L1]["Text6"_L1].toString(), u"215");
    EXPECT_EQ(zustaende[0]["anzeige"_L1]["Text3"_L1].toString(), u"08:00:00");
    EXPECT_EQ(zustaende[1]["anzeige"_L1]["Text6"_L1].toString(), u"216");
    EXPECT_EQ(zustaende[1]["vAntworten"_L1].toInt(), 2);
}

// A start that would serve another host without a password ends with status 2 and says why.
TEST(WebStartwerte, FremdeAdresseBrauchtPasswort)
{
    QTemporaryDir ordner;
    const QString passwort = ordner.filePath(u"web-passwort"_s);
    schreibeBytes(passwort, passwortZeile("geheim"));
    // Despite its name the file has content, just no password hash; the missing file is a case of
    // its own below.
    schreibeBytes(ordner.filePath(u"leer"_s), "kein hash\n");
    struct Fall {
        QStringList argumente;
        bool startet;
        // Part of the expected error text, left blank where the start succeeds.
        const char* meldung;
    };
    const Fall faelle[] = {
        {{u"--http"_s, u"127.0.0.1:8080"_s}, true, ""},
        {{u"--http"_s, u"localhost:8080"_s}, true, ""},
        {{u"--http"_s, u"[::1]:8080"_s}, true, ""},
        {{u"--http"_s, u"0.0.0.0:8080"_s}, false, "needs a password file"},
        {{u"--http"_s, u"192.0.2.2:8080"_s}, false, "needs a password file"},
        {{u"--http"_s, u"192.0.2.2:8080"_s, u"--http-password-file"_s, passwort}, true, ""},
        {{u"--http"_s, u"192.0.2.2:8080"_s, u"--http-password-file"_s, ordner.filePath(u"leer"_s)},
         false,
         "holds no password hash"},
        {{u"--http"_s, u"192.0.2.2:8080"_s, u"--http-password-file"_s, ordner.filePath(u"fehlt"_s)},
         false,
         "cannot read"},
        {{u"--http"_s, u"warmex.example:8080"_s}, false, "malformed value"},
        {{u"--http"_s, u"127.0.0.1"_s}, false, "malformed value"},
        {{u"--http"_s, u"127.0.0.1:8080"_s, u"--http-cert"_s, u"c.pem"_s}, false, "go together"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.argumente.join(u' ').toStdString());
        Befehlszeile b;
        // The parser takes the first entry as the program name, so one has to stand in front of
        // the options.
        ASSERT_TRUE(b.parser.parse(QStringList{u"warmex"_s} + f.argumente));
        // keine.conf does not exist in this fresh folder, so the options come from the command
        // line alone. Nothing listens here; the values are only worked out.
        const Startwerte s = werteAus(b, ordner.filePath(u"keine.conf"_s), ordner.path());
        EXPECT_EQ(s.fehler.isEmpty(), f.startet) << s.fehler.toStdString();
        EXPECT_TRUE(s.fehler.contains(QLatin1String(f.meldung))) << s.fehler.toStdString();
        // A refused start must not leave web settings behind that a caller could still use.
        EXPECT_EQ(s.web.has_value(), f.startet);
    }
}
