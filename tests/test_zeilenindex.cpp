// The line index of the receive buffer window, followed over many random edits: its lines must
// always be lines of the text as it stands, and positions must map to the shown text and back.
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "link/zeilenindex.h"
#include "tests/testkit.h"

using namespace warmex;

namespace {

QString zufallsText(QRandomGenerator& z, qsizetype laenge)
{
    static const char16_t zeichen[] = {u'a', u'b', u'\r', u'\n', u';', u'x', u'x', u'x', u'x'};
    QString s;
    for (qsizetype i = 0; i < laenge; ++i)
        s += QChar(zeichen[z.bounded(int(std::size(zeichen)))]);
    return s;
}

bool imPaar(const QString& t, qsizetype p) { return p > 0 && p < t.size() && t[p - 1] == u'\r' && t[p] == u'\n'; }

/// Every line end starts a line, nothing else but a display break does; a display break stands
/// in a line of Zeilenlaenge characters or fewer that it does not leave empty; the shown text is
/// the buffer with one break for each; positions map back and forth.
void pruefe(const ZeilenIndex& index, const QString& text)
{
    ASSERT_EQ(index.anfang(0), 0);
    QString ohneEnden;
    for (qsizetype k = 0; k < index.zeilen(); ++k) {
        const qsizetype a = index.anfang(k);
        const qsizetype e = index.ende(k);
        ASSERT_LE(a, e) << k;
        ASSERT_FALSE(imPaar(text, a)) << k;
        const qsizetype inhalt = index.inhaltsEnde(text, k);
        ASSERT_LE(inhalt - a, ZeilenIndex::Zeilenlaenge) << k;
        ASSERT_EQ(QStringView(text).mid(a, inhalt - a).indexOf(u'\n'), -1) << k;
        ASSERT_EQ(QStringView(text).mid(a, inhalt - a).indexOf(u'\r'), -1) << k;
        if (k + 1 < index.zeilen() && index.nachUmbruch(text, k + 1)) {
            ASSERT_GT(inhalt, a) << "no empty line before a display break, " << k;
        } else if (k + 1 < index.zeilen()) {
            ASSERT_GT(e, inhalt) << "a line that is not broken for the display ends with a line end, " << k;
        } else {
            ASSERT_EQ(e, text.size());
            ASSERT_EQ(inhalt, e) << "the last line has no line end";
        }
        ohneEnden += text.mid(a, inhalt - a);
    }
    QString ohneZeilenenden = text;
    ohneZeilenenden.remove(u'\r').remove(u'\n');
    ASSERT_EQ(ohneEnden, ohneZeilenenden);

    const QString gezeigt = index.anzeigeText(text, 0, index.anzeigeLaenge(text));
    ASSERT_EQ(gezeigt.count(u'\n'), index.zeilen() - 1);
    ASSERT_EQ(QString(gezeigt).remove(u'\n'), ohneZeilenenden);
    qsizetype vorher = -1;
    // Mapping a position walks the lines; a few hundred positions, among them all the short
    // text's, are enough.
    const qsizetype weite = std::max<qsizetype>(1, text.size() / 300);
    for (qsizetype p = 0; p <= text.size(); p += weite) {
        const qsizetype q = index.zurAnzeige(text, p);
        ASSERT_GE(q, vorher) << p;
        vorher = q;
        if (!imPaar(text, p)) {
            ASSERT_EQ(index.zumPuffer(text, q), p) << p;
        }
    }
    ASSERT_EQ(index.zurAnzeige(text, text.size()), index.anzeigeLaenge(text));
}

}  // namespace

TEST(ZeilenIndex, ZufaelligeAenderungenBleibenStimmig)
{
    QRandomGenerator z(qEnvironmentVariableIntValue("WARMEX_SAAT") + 20261223);
    ZeilenIndex index;
    QString text;
    index.neu(text);
    qsizetype zuletzt = 0;
    for (int schritt = 0; schritt < 3000; ++schritt) {
        SCOPED_TRACE(schritt);
        // Mostly edits near the last one, as typing does, now and then elsewhere.
        const qsizetype von = z.bounded(3) == 0 ? z.bounded(int(text.size()) + 1)
                                                : std::clamp<qsizetype>(zuletzt + z.bounded(-3, 4), 0, text.size());
        const qsizetype entfernt = z.bounded(int(std::min<qsizetype>(text.size() - von, 8)) + 1);
        // Now and then a long run without line ends, to bring in display breaks.
        const QString neu = z.bounded(20) == 0 ? QString(int(z.bounded(2500)), u'y') : zufallsText(z, z.bounded(6));
        text.replace(von, entfernt, neu);
        index.aendern(text, von, entfernt, neu.size());
        zuletzt = von + neu.size();
        if (schritt % 25 == 0 || text.size() < 64) {
            pruefe(index, text);
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
    pruefe(index, text);
}

TEST(ZeilenIndex, LangeZeilenWerdenFuerDieAnzeigeUmgebrochen)
{
    // Text that arrives at the end is broken as if it had come at once.
    ZeilenIndex index;
    QString text;
    index.neu(text);
    const QString stueck(333, u'x');
    for (int i = 0; i < 40; ++i) {
        const qsizetype von = text.size();
        text += stueck;
        index.aendern(text, von, 0, stueck.size());
    }
    const QString gezeigt = index.anzeigeText(text, 0, index.anzeigeLaenge(text));
    ZeilenIndex frisch;
    frisch.neu(text);
    EXPECT_EQ(frisch.anzeigeText(text, 0, frisch.anzeigeLaenge(text)), gezeigt);
    EXPECT_EQ(index.zeilen(), (text.size() + 1023) / 1024);
    EXPECT_EQ(index.breiteste(), ZeilenIndex::Zeilenlaenge);

    // CR LF, lone CR and lone LF are one break each and start a new count; a CR that waits for
    // its LF is a lone CR until the LF comes.
    struct Fall {
        QString text;
        QString gezeigt;
    };
    const Fall faelle[] = {
        {QString(1000, u'a') + QStringLiteral("\r\n") + QString(1000, u'b') + u'\r' + QString(1030, u'c'),
         QString(1000, u'a') + u'\n' + QString(1000, u'b') + u'\n' + QString(1024, u'c') + u'\n' + QString(6, u'c')},
        {QStringLiteral("a\n\rb\r"), QStringLiteral("a\n\nb\n")},
        {QString(1024, u'a') + QStringLiteral("\r\n"), QString(1024, u'a') + u'\n'},
    };
    for (const Fall& f : faelle) {
        index.neu(f.text);
        EXPECT_EQ(index.anzeigeText(f.text, 0, index.anzeigeLaenge(f.text)), f.gezeigt);
    }
    text = QStringLiteral("x\r");
    index.neu(text);
    EXPECT_EQ(index.zeilen(), 2);
    text += u'\n';
    index.aendern(text, 2, 0, 1);
    EXPECT_EQ(index.zeilen(), 2);
    EXPECT_EQ(index.anfang(1), 3);
}
