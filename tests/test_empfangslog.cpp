// The receive logger: what a chunk becomes in the buffer, and where it goes.
#include <gtest/gtest.h>
#include <limits>

#include "common/uhr.h"
#include "kern/empfangspuffer.h"
#include "kern/zustand.h"
#include "link/empfangslog.h"
#include "tests/testkit.h"

using namespace warmex;

namespace {

// Each Logger has its own state, clock and buffer, so a case built on a fresh one inherits no line
// number or text from the case before. The running count lies above the signed 32-bit range, so
// the digits 123 come out only if it is treated as unsigned.
struct Logger {
    Zustand z;
    // 14:03:07 with a running count whose last three digits are 123.
    FesteUhr uhr{QDateTime(QDate(2011, 7, 1), QTime(14, 3, 7, 999)), 4'294'967'123u};
    EmpfangsPuffer puffer;

    void log(QStringView chunk) { EmpfangsLog(z, uhr, puffer, chunk); }
};

// Must agree with the clock in Logger: the last three digits are the running count modulo 1000,
// not the 999 milliseconds of its QTime.
const QString S = QStringLiteral("14:03:07 123");

QString zeichen(char16_t c) { return QString(QChar(c)); }

}  // namespace

TEST(EmpfangsLog, Zeitstempel)
{
    FesteUhr uhr(QDateTime(QDate(2011, 7, 1), QTime(8, 4, 1)), 1'000'007u);
    EXPECT_EQ(MilliSekunden(uhr), 7);
    EXPECT_EQ(Zeitstempel(uhr), "08:04:01 007");
    uhr.stellen(QDateTime(QDate(2011, 7, 1), QTime(23, 59, 59)), 0xFFFFFFFFu);
    EXPECT_EQ(MilliSekunden(uhr), 295);  // the count is unsigned: 4294967295 mod 1000
}

TEST(EmpfangsLog, Regeln)
{
    const QString crlf = QStringLiteral("\r\n");
    struct Fall {
        const char* name;
        std::int32_t vorher;
        QString chunk;
        QString aus;
        std::int32_t nachher;
    };
    // The number is printed before it is raised. With DLE at 7, the line break closing AB raises
    // it to 8, 008 is printed, and the break after the mark makes it 9. STX inside a longer chunk
    // prints the number without raising it, and drops earlier text of the chunk but not the
    // counting done there: in "second STX restarts" the ETX has already made it 8.
    const Fall faelle[] = {
        {"lone STX", 5, zeichen(2), "005 " + S + " >02(STX)<" + crlf, 6},
        {"lone ETX", 5, zeichen(3), "005 " + S + " >03(ETX)<" + crlf, 6},
        {"lone NAK", 5, zeichen(5), "005 " + S + " >05(NAK)<" + crlf, 6},
        {"lone DLE", 5, zeichen(16), "005 " + S + " >10(DLE)<" + crlf, 6},
        {"lone CR", 5, QStringLiteral("\r"), crlf, 5},
        {"lone LF", 5, QStringLiteral("\n"), QStringLiteral("\n"), 5},
        {"lone letter", 5, QStringLiteral("°"), QStringLiteral("°"), 5},
        {"STX drops what came before", 7, "AB" + zeichen(2) + "CD", S + " 007  >02(STX)< CD", 7},
        {"ETX", 7, "AB" + zeichen(3), "AB >03(ETX)<" + crlf, 8},
        {"DLE counts twice", 7, "AB" + zeichen(16), "AB" + crlf + "008 " + S + " >10(DLE)<" + crlf, 9},
        {"NAK inside is data", 7, "A" + zeichen(5), "A" + zeichen(5), 7},
        {"CR and LF inside are data", 7, QStringLiteral("a\rb\n"), QStringLiteral("a\rb\n"), 7},
        {"STX then ETX then DLE", 7, "x" + zeichen(2) + "P" + zeichen(3) + "Q" + zeichen(16) + "R",
         S + " 007  >02(STX)< P >03(ETX)<" + crlf + "Q" + crlf + "009 " + S + " >10(DLE)<" + crlf + "R", 10},
        {"second STX restarts", 7, "a" + zeichen(3) + "b" + zeichen(2) + "c", S + " 008  >02(STX)< c", 8},
        {"four digits", 1234, zeichen(2), "1234 " + S + " >02(STX)<" + crlf, 1235},
        {"past 32767", 32767, zeichen(3), "32767 " + S + " >03(ETX)<" + crlf, 32768},
        {"counter stops at the top", std::numeric_limits<std::int32_t>::max(), zeichen(3),
         "2147483647 " + S + " >03(ETX)<" + crlf, std::numeric_limits<std::int32_t>::max()},
        {"empty chunk", 7, QString(), QString(), 7},
    };
    for (const Fall& f : faelle) {
        Logger l;
        // Text already in the buffer shows that STX discards only what its own chunk brought.
        l.puffer.setText(QStringLiteral("alt"));
        l.puffer.setzeAuswahl(3, 3);
        l.z.ZeilenNr = f.vorher;
        l.log(f.chunk);
        EXPECT_EQ(l.puffer.text(), "alt" + f.aus) << f.name;
        EXPECT_EQ(l.z.ZeilenNr, f.nachher) << f.name;
        EXPECT_EQ(l.z.EmpfangsZaehler, 1) << f.name;
    }
}

TEST(EmpfangsLog, EinfuegenAnDerEinfuegemarke)
{
    Logger l;
    int einfuegungen = 0;
    // Without a context object the lambda runs directly inside the emit, so the count is current
    // as soon as log returns.
    QObject::connect(&l.puffer, &EmpfangsPuffer::geaendert, [&] { ++einfuegungen; });

    // The record line in chunks, with CR and LF as lone chunks: CR LF LF.
    for (const char* chunk : {"01.07.11;08:0", "4:41;V001;44;AI00 Temperatur Wohnen", "\r", "\n"})
        l.log(QString::fromLatin1(chunk));
    EXPECT_EQ(l.puffer.text(), "01.07.11;08:04:41;V001;44;AI00 Temperatur Wohnen\r\n\n");
    EXPECT_EQ(einfuegungen, 4) << "one insertion per chunk";
    EXPECT_EQ(l.puffer.position(), l.puffer.text().size());

    // A selection is replaced, and the caret stands behind the new text.
    l.puffer.setText(QStringLiteral("0123456789"));
    // The ends are given in reverse, yet 2345 is what gets replaced. The 15 new characters start
    // at 2, which puts the caret at 17.
    l.puffer.setzeAuswahl(6, 2);
    l.log(u"ab\u0003c");
    EXPECT_EQ(l.puffer.text(), "01ab >03(ETX)<\r\nc6789");
    EXPECT_EQ(l.puffer.position(), 17);
    EXPECT_EQ(l.puffer.anker(), 17);

    // An empty chunk only lights the indicator; a selection made by the user stays.
    l.puffer.setzeAuswahl(0, 4);
    // Starting from 9 tells setting the value to 1 apart from counting up.
    l.z.EmpfangsZaehler = 9;
    einfuegungen = 0;
    l.log(u"");
    EXPECT_EQ(l.puffer.text(), "01ab >03(ETX)<\r\nc6789");
    EXPECT_EQ(einfuegungen, 0);
    EXPECT_EQ(l.z.EmpfangsZaehler, 1);
}
