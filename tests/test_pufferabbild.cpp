// The map between the receive buffer and its text box, followed over many random edits: the
// document built edit by edit must always equal the document built afresh, and positions must
// map back and forth.
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "link/pufferabbild.h"
#include "tests/testkit.h"

using namespace warmex;

namespace {

QString zufallsText(QRandomGenerator& z, qsizetype laenge)
{
    static const char16_t zeichen[] = {u'a', u'b', u'\r', u'\n', u';', 0x2029, u'x', u'x', u'x', u'x'};
    QString s;
    for (qsizetype i = 0; i < laenge; ++i)
        s += QChar(zeichen[z.bounded(int(std::size(zeichen)))]);
    return s;
}

/// The document built edit by edit is the one built afresh, and positions map back and forth.
void pruefe(const PufferAbbild& abbild, const QString& text, const QString& ansicht)
{
    ASSERT_EQ(abbild.ansichtsText(text, 0, text.size()), ansicht);
    ASSERT_EQ(ansicht.size(), text.size() - abbild.paare() + abbild.umbrueche());
    qsizetype vorher = -1;
    for (qsizetype p = 0; p <= text.size(); ++p) {
        const qsizetype q = abbild.zurAnsicht(p);
        ASSERT_GE(q, vorher) << p;
        vorher = q;
        const bool imPaar = p > 0 && p < text.size() && text[p - 1] == u'\r' && text[p] == u'\n';
        if (!imPaar) {
            ASSERT_EQ(abbild.zumPuffer(q), p) << p;
            ASSERT_EQ(abbild.zumPufferVor(q), p) << p;
        }
    }
}

}  // namespace

TEST(PufferAbbild, ZufaelligeAenderungenBleibenStimmig)
{
    QRandomGenerator z(20260611);
    PufferAbbild abbild;
    QString text;
    QString ansicht;
    abbild.neu(text);
    for (int schritt = 0; schritt < 3000; ++schritt) {
        const qsizetype von = z.bounded(int(text.size()) + 1);
        const qsizetype entfernt = z.bounded(int(std::min<qsizetype>(text.size() - von, 8)) + 1);
        // Now and then a long run without line ends, to bring in display breaks.
        const QString neu = z.bounded(20) == 0 ? QString(int(z.bounded(2500)), u'y') : zufallsText(z, z.bounded(6));
        text.replace(von, entfernt, neu);
        const PufferAbbild::Aenderung ae = abbild.aendern(text, von, entfernt, neu.size());
        ansicht.replace(ae.ansichtVon, ae.ansichtBis - ae.ansichtVon,
                        abbild.ansichtsText(text, ae.pufferVon, ae.pufferBis));
        SCOPED_TRACE(schritt);
        if (schritt % 50 == 0 || text.size() < 64)
            pruefe(abbild, text, ansicht);
        else
            ASSERT_EQ(abbild.ansichtsText(text, 0, text.size()), ansicht);
    }
    pruefe(abbild, text, ansicht);
}

TEST(PufferAbbild, LangeZeilenWerdenFuerDieAnzeigeUmgebrochen)
{
    PufferAbbild abbild;
    QString text;
    QString ansicht;
    abbild.neu(text);
    const QString stueck(333, u'x');
    for (int i = 0; i < 40; ++i) {
        const qsizetype von = text.size();
        text += stueck;
        const auto ae = abbild.aendern(text, von, 0, stueck.size());
        ansicht.replace(ae.ansichtVon, ae.ansichtBis - ae.ansichtVon,
                        abbild.ansichtsText(text, ae.pufferVon, ae.pufferBis));
    }
    for (const QString& zeile : ansicht.split(u'\n'))
        EXPECT_LE(zeile.size(), PufferAbbild::Zeilenlaenge);
    EXPECT_EQ(QString(ansicht).remove(u'\n'), text);
    abbild.neu(text);
    EXPECT_EQ(abbild.ansichtsText(text, 0, text.size()), ansicht)
        << "built afresh, the breaks stand in the same places";

    // CR LF, lone CR and lone LF are one break each and start a new count.
    text = QString(1000, u'a') + QStringLiteral("\r\n") + QString(1000, u'b') + u'\r' + QString(1030, u'c');
    abbild.neu(text);
    EXPECT_EQ(abbild.ansichtsText(text, 0, text.size()), QString(1000, u'a') + u'\n' + QString(1000, u'b') + u'\n'
                                                             + QString(1024, u'c') + u'\n' + QString(6, u'c'));
}
