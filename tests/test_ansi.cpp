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

TEST(Ansi, ZeichenUndErsatz)
{
    struct Fall {
        QString text;
        QByteArray bytes;
    };
    const Fall faelle[] = {
        {QStringLiteral("°C"), QByteArray("\xB0" "C")},
        {QStringLiteral("€ ß Ä"), QByteArray("\x80 \xDF \xC4")},
        {QStringLiteral("\u201E\u0178"), QByteArray("\x84\x9F")},
        {QStringLiteral("a\u0100b"), QByteArray("a\x1A" "b")},       // not in the code page
        {QString::fromUcs4(U"a\U0001F600b"), QByteArray("a\x1A" "b")},  // one substitute per character
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(zuAnsi(f.text), f.bytes) << f.text.toStdString();
        if (!f.bytes.contains('\x1A')) {
            EXPECT_EQ(vonAnsi(f.bytes), f.text);
        }
    }
}
