// The code page of the controller's line and of every text file.
#include <gtest/gtest.h>

#include "common/ansi.h"
#include "tests/testkit.h"

using namespace warmex;

TEST(Ansi, JedesByteUeberstehtDenHinUndRueckweg)
{
    QByteArray alle(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        alle[b] = char(b);
    const QString text = vonAnsi(alle);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(zuAnsi(text), alle);
}

TEST(Ansi, BytesAchtzigBisNeunundneunzigHex)
{
    // Windows-1252 as its code chart gives it; the five unassigned bytes stand for the C1
    // controls of the same number.
    const char16_t tabelle[32]
        = {u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
           u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
           u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
           u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};
    for (int b = 0x80; b < 0xA0; ++b) {
        EXPECT_EQ(vonAnsi(QByteArray(1, char(b))), QString(QChar(tabelle[b - 0x80]))) << std::hex << b;
        EXPECT_EQ(zuAnsi(QString(QChar(tabelle[b - 0x80]))), QByteArray(1, char(b))) << std::hex << b;
    }
}

TEST(Ansi, ZeichenUndErsatz)
{
    struct Fall {
        QString text;
        QByteArray bytes;
    };
    const Fall faelle[] = {
        {QStringLiteral("°C"), QByteArray("\xB0"
                                          "C")},
        {QStringLiteral("€ ß Ä"), QByteArray("\x80 \xDF \xC4")},
        {QStringLiteral("\u201E\u0178"), QByteArray("\x84\x9F")},
        {QStringLiteral("a\u0100b"), QByteArray("a\x1A"
                                                "b")},  // not in the code page
        {QString::fromUcs4(U"a\U0001F600b"), QByteArray("a\x1A"
                                                        "b")},  // one substitute per character
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(zuAnsi(f.text), f.bytes) << f.text.toStdString();
        if (!f.bytes.contains('\x1A')) {
            EXPECT_EQ(vonAnsi(f.bytes), f.text);
        }
    }
}
