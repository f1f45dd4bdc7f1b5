// One running program, two receivers: the main window and the service take the same owner and
// get the same answers, days and line states from the same bytes, each read once; and the same
// bytes, once driven by the window and once by the service, hand each the same.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "app/betrieb.h"
#include "app/dienst.h"
#include "app/widgets/form1.h"
#include "common/ansi.h"
#include "common/widgets/vbcontrols.h"
#include "kern/simulation.h"
#include "kern/zustand.h"
#include "link/empfangslog.h"
#include "link/geteilteleitung.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;
using namespace Qt::StringLiterals;

TEST(Betrieb, FensterUndDienstBekommenDasselbe)
{
    // The controller on a link that can be pulled and plugged in again.
    QTemporaryDir geraete;
    const QString link = geraete.filePath(u"com1"_s);
    auto regler = std::make_unique<PseudoTerminal>();
    ASSERT_TRUE(regler->ok() && QFile::link(regler->slave(), link));
    TestProgramm t(true, link);
    t.uhr.stellen(QDateTime(QDate(2027, 1, 4), QTime(10, 0)));
    Betrieb& betrieb = t.betrieb();
    QSignalSpy v(&betrieb, &Betrieb::vAntwort);
    QSignalSpy p(&betrieb, &Betrieb::pAntwort);
    QSignalSpy tage(&betrieb, &Betrieb::tagesdateiGeschrieben);
    QSignalSpy leitung(&betrieb, &Betrieb::leitungGeaendert);

    Form1 fenster(betrieb);
    Dienst dienst(betrieb);
    ASSERT_TRUE(dienst.starte());
    dynamic_cast<GeteilteLeitung&>(t.k().com).setzeWiederholIntervall(50);
    ASSERT_TRUE(t.k().com.istOffen());

    // The service drives the cycle; the window shows each second all the same.
    const auto bisZu = [&](const std::function<bool()>& fertig) {
        return QTest::qWaitFor(
            [&] {
                dienst.takt();
                return fertig();
            },
            5000);
    };
    ASSERT_TRUE(regler->schreibe(zuAnsi(simAntwortText(u"P") + simAntwortText(u"V"))));
    ASSERT_TRUE(bisZu([&] { return v.count() > 0 && p.count() > 0; }));
    ASSERT_TRUE(regler->schreibe(zuAnsi(simAntwortText(u"A"))));
    ASSERT_TRUE(bisZu([&] { return tage.count() > 0; }));
    for (int i = 0; i < 3; ++i) {
        QTest::qWait(20);
        dienst.takt();
    }

    // Each answer and day reported once, though two receivers listen.
    ASSERT_EQ(p.count(), 1);
    ASSERT_EQ(v.count(), 1);
    ASSERT_EQ(tage.count(), 1);
    const auto vWerte = v.at(0).at(0).value<VAntwort>().werte;
    EXPECT_EQ(steuerelement<QLineEdit>(&fenster, u"Text6"_s)->text(), vWerte[1]);
    EXPECT_EQ(steuerelement<QLineEdit>(&fenster, u"Text7"_s)->text(), vWerte[2]);
    const QString tag = tage.at(0).at(0).value<Tagesdatei>().datei;
    // (The sample day lacks A015 to A017, which is told in a line of its own.)
    EXPECT_EQ(t.logZeilen.filter(QRegularExpression(u"^daily file .*"_s + tag + u"\\.csv written$"_s)).size(), 1)
        << t.logZeilen.join(u'\n').toStdString();
    // One history row for the one answer.
    QStringList reihen;
    QDirIterator it(t.wurzel.filePath(u"Verlauf"_s), QDir::Files);
    while (it.hasNext())
        reihen += QString::fromLatin1(leseBytes(it.next())).split(u"\n"_s, Qt::SkipEmptyParts);
    EXPECT_EQ(reihen.filter(vWerte[1]).size(), 1) << reihen.join(u'\n').toStdString();

    // Pulled: one report of the lost line, shown on "Kopplung"; plugged in again: one more.
    auto* kopplung = steuerelement<VbKnopf>(&fenster, u"Command15"_s);
    regler.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return leitung.count() == 1; }, 3000));
    const Leitungsstand verloren = leitung.at(0).at(0).value<Leitungsstand>();
    EXPECT_TRUE(verloren.verloren);
    EXPECT_EQ(verloren.herkunft, link);
    EXPECT_TRUE(kopplung->toolTip().startsWith(u"Verbindung zu "_s + link + u" unterbrochen seit "_s))
        << kopplung->toolTip().toStdString();
    PseudoTerminal wieder;
    ASSERT_TRUE(QFile::remove(link) && QFile::link(wieder.slave(), link));
    ASSERT_TRUE(QTest::qWaitFor([&] { return leitung.count() == 2; }, 3000));
    EXPECT_FALSE(leitung.at(1).at(0).value<Leitungsstand>().verloren);
    EXPECT_FALSE(kopplung->toolTip().startsWith(u"Verbindung zu "_s));
    dienst.beende(u"the test"_s);
}

// The rest of an answer that comes after a pause completes its day, and the service says with
// which records.
TEST(Betrieb, DienstNenntDenErgaenztenTag)
{
    TestProgramm t;
    t.uhr.stellen(QDateTime(QDate(2027, 1, 4), QTime(10, 0)));
    Dienst dienst(t.betrieb());
    ASSERT_TRUE(dienst.starte());
    const auto zeilen = [](int von, int bis) {
        QString text = von == 1 ? u"04.01.27;10:00:01;A000;03.01.27;Archivname\r\n"_s : QString();
        for (int i = von; i <= bis; ++i)
            text += u"04.01.27;10:00:01;A%1;%2;Text\r\n"_s.arg(i, 3, 10, QChar(u'0')).arg(i);
        return text;
    };
    const auto sekunden = [&](int n) {
        for (int i = 0; i < n; ++i) {
            t.uhr.stellen(t.uhr.jetzt().addSecs(1));
            dienst.takt();
        }
    };
    const QString datei = QDir(t.archiv()).filePath(u"A270103.csv"_s);
    EmpfangsLog(t.z(), t.uhr, t.puffer(), zeilen(1, 5));
    sekunden(3);
    EmpfangsLog(t.z(), t.uhr, t.puffer(), zeilen(6, 17));
    sekunden(3);
    EXPECT_EQ(leseBytes(datei).count("\r\n"), 17);
    EXPECT_EQ(t.logZeilen.filter(u"daily file "_s + datei + u" completed with A006–A017"_s).size(), 1)
        << t.logZeilen.join(u'\n').toStdString();
}

namespace {

/// What the running program handed its receivers in one run, in order, with the files it left in
/// its data root; the run's own folders are named by placeholders.
struct Mitschrift {
    QStringList uebergeben;
    QStringList dateien;
};

/// The controller's bytes of one day on the line, pulled and plugged in again, with the PC clock
/// a second further at each cycle; the cycle driven by the main window (`mitFenster`) or by the
/// service.
Mitschrift lauf(bool mitFenster)
{
    Mitschrift m;
    QTemporaryDir geraete;
    const QString link = geraete.filePath(u"com1"_s);
    auto regler = std::make_unique<PseudoTerminal>();
    if (!regler->ok() || !QFile::link(regler->slave(), link)) {
        ADD_FAILURE() << "no pseudo terminal";
        return m;
    }
    TestProgramm t(true, link);
    t.uhr.stellen(QDateTime(QDate(2027, 1, 4), QTime(10, 0)));
    const auto ohneOrte
        = [&](QString text) { return text.replace(t.wurzel.path(), u"<wurzel>"_s).replace(link, u"<geraet>"_s); };
    Betrieb& betrieb = t.betrieb();
    const auto werte = [](const WerteTabelle& w) { return QStringList(w.begin(), w.end()).join(u'|'); };
    QObject::connect(&betrieb, &Betrieb::vAntwort, [&](const VAntwort& a) {
        m.uebergeben << u"V %1 %2 %3"_s.arg(a.reglerDatum, a.reglerZeit, werte(a.werte));
    });
    QObject::connect(&betrieb, &Betrieb::pAntwort, [&](const PAntwort& a) {
        m.uebergeben << u"P %1 %2 %3"_s.arg(a.reglerDatum, a.reglerZeit, werte(a.werte));
    });
    QObject::connect(&betrieb, &Betrieb::neueVAntwort,
                     [&](const VAntwort& a) { m.uebergeben << u"neue V %1 %2"_s.arg(a.reglerDatum, a.reglerZeit); });
    QObject::connect(&betrieb, &Betrieb::tagesdateiGeschrieben, [&](const Tagesdatei& tag) {
        m.uebergeben << u"Tag %1 %2"_s.arg(tag.datei, QString::fromLatin1(tag.inhalt.toBase64()));
    });
    QObject::connect(&betrieb, &Betrieb::tagesdateiAbgelehnt, [&](const QString& datei, const QString& grund) {
        m.uebergeben << u"abgelehnt %1 %2"_s.arg(datei, ohneOrte(grund));
    });
    QObject::connect(&betrieb, &Betrieb::tagesdateiUnvollstaendig,
                     [&](const QString& datei, const QString& fehlt, bool geschrieben) {
                         m.uebergeben << u"unvollständig %1 %2 %3"_s.arg(datei, fehlt).arg(geschrieben);
                     });
    QObject::connect(&betrieb, &Betrieb::tagNachgeholt, [&](const QString& datei, int versuche) {
        m.uebergeben << u"nachgeholt %1 %2"_s.arg(datei).arg(versuche);
    });
    QObject::connect(&betrieb, &Betrieb::anfrageGesendet, [&](const QString& zeichen, Anlass anlass) {
        m.uebergeben << u"Anfrage %1 %2"_s.arg(zeichen).arg(int(anlass));
    });
    QObject::connect(&betrieb, &Betrieb::leitungGeaendert, [&](const Leitungsstand& l) {
        m.uebergeben << u"Leitung %1 %2 %3 %4 %5"_s.arg(l.verloren)
                            .arg(l.seit.toString(Qt::ISODate), ohneOrte(l.grund), ohneOrte(l.herkunft))
                            .arg(l.simulation);
    });
    QObject::connect(&betrieb, &Betrieb::sekunde, [&](const ZyklusErgebnis& e) {
        m.uebergeben << u"Sekunde %1 %2 %3 %4"_s.arg(e.jetzt.toString(Qt::ISODate))
                            .arg(e.empfang)
                            .arg(e.reglerDatum.value_or(u"-"_s), e.reglerZeit.value_or(u"-"_s));
    });
    qsizetype angekommen = 0;
    QObject::connect(&t.k().com, &Schnittstelle::empfangen, [&](const QByteArray& b) { angekommen += b.size(); });

    std::unique_ptr<Form1> fenster;
    std::unique_ptr<Dienst> dienst;
    if (mitFenster) {
        fenster = std::make_unique<Form1>(betrieb);
    } else {
        dienst = std::make_unique<Dienst>(betrieb);
        EXPECT_TRUE(dienst->starte());
    }
    dynamic_cast<GeteilteLeitung&>(t.k().com).setzeWiederholIntervall(50);
    const auto sekunden = [&](int n) {
        for (int i = 0; i < n; ++i) {
            if (fenster)
                fenster->Timer1_Timer();
            else
                dienst->takt();
            t.uhr.stellen(t.uhr.jetzt().addSecs(1));
        }
    };
    // Each piece has come whole before the next second, so that both runs cut it alike.
    qsizetype gesendet = 0;
    const auto sende = [&](const QString& text) {
        const QByteArray bytes = zuAnsi(text);
        gesendet += bytes.size();
        EXPECT_TRUE(regler->schreibe(bytes));
        EXPECT_TRUE(QTest::qWaitFor([&] { return angekommen == gesendet; }, 3000));
    };

    sekunden(1);
    sende(simAntwortText(u"P") + simAntwortText(u"V"));
    sekunden(3);
    const QString archiv = simAntwortText(u"A");
    sende(archiv.first(archiv.size() / 2));
    sekunden(1);
    sende(archiv.sliced(archiv.size() / 2));
    sekunden(3);
    // Pulled, a second without the line, plugged in again.
    regler.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.k().com.istVerloren(); }, 3000));
    sekunden(1);
    regler = std::make_unique<PseudoTerminal>();
    EXPECT_TRUE(QFile::remove(link) && QFile::link(regler->slave(), link));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !t.k().com.istVerloren(); }, 3000));
    angekommen = gesendet = 0;
    sende(simAntwortText(u"V").replace(u";44;"_s, u";45;"_s));
    sekunden(3);
    if (dienst)
        dienst->beende(u"the test"_s);

    QDirIterator it(t.wurzel.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pfad = it.next();
        m.dateien << ohneOrte(pfad) + u' ' + QString::fromLatin1(leseBytes(pfad).toBase64());
    }
    m.dateien.sort();
    return m;
}

}  // namespace

TEST(Betrieb, DieselbenBytesGebenFensterUndDienstDasselbe)
{
    const Mitschrift fenster = lauf(true);
    const Mitschrift dienst = lauf(false);
    // The runs saw what they are about: both answers, the day, the line lost and back.
    for (const QString& teil : {u"P "_s, u"V "_s, u"neue V "_s, u"Tag "_s, u"Leitung 1 "_s, u"Leitung 0 "_s})
        EXPECT_FALSE(fenster.uebergeben.filter(QRegularExpression(u"^"_s + teil)).isEmpty()) << teil.toStdString();
    EXPECT_EQ(fenster.uebergeben, dienst.uebergeben);
    EXPECT_EQ(fenster.dateien, dienst.dateien);
}
