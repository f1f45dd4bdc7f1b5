// The line index of the receive buffer window, followed over many random edits: its lines must
// always be lines of the text as it stands, and positions must map to the shown text and back.
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "kern/empfangspuffer.h"
#include "link/zeilenindex.h"
#include "tests/testkit.h"

using namespace warmex;

namespace {

/// Text with few line ends, so that lines grow long.
QString zufallsText(QRandomGenerator& z, qsizetype laenge) { return test::zufallsText(z, laenge, u"ab\r\n;xxxx"); }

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
        // Now and then the index's gap is brought nearer the edit first, as a view does while
        // idle: all the way or part of it.
        if (z.bounded(100) == 0)
            index.neu(text);  // the text replaced as a whole: no gap
        if (z.bounded(4) == 0)
            index.rueckeLueckeVor(von, z.bounded(2) ? z.bounded(1, 50) : index.zeilen());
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

namespace {

/// The shown text and where each buffer position stands in it, by walking the index's lines
/// one after the other.
struct Gezeigt {
    QString text;
    std::vector<qsizetype> stelle;  // for each buffer position, 0 to the buffer's size

    Gezeigt(const ZeilenIndex& index, const QString& puffer) : stelle(size_t(puffer.size() + 1))
    {
        for (qsizetype k = 0; k < index.zeilen(); ++k) {
            const qsizetype a = index.anfang(k);
            const qsizetype inhalt = index.inhaltsEnde(puffer, k);
            for (qsizetype p = a; p <= inhalt; ++p)
                stelle[size_t(p)] = text.size() + p - a;
            if (inhalt + 1 < index.ende(k))  // between the CR and the LF: behind the break
                stelle[size_t(inhalt + 1)] = text.size() + inhalt - a + 1;
            text += puffer.mid(a, inhalt - a);
            if (k + 1 < index.zeilen())
                text += u'\n';
        }
    }

    /// The first buffer position, not inside a CR LF, shown at `anzeige` or behind it.
    [[nodiscard]] qsizetype puffer(const QString& p, qsizetype anzeige) const
    {
        const qsizetype i = std::lower_bound(stelle.begin(), stelle.end(), anzeige) - stelle.begin();
        if (i > p.size())
            return p.size();
        return i + (imPaar(p, i) ? 1 : 0);  // inside a pair stands where its LF ends
    }
};

}  // namespace

TEST(ZeilenIndex, AbbildungGleichtDemDurchlauf)
{
    // Buffer and shown positions map as a walk over all lines maps them, after every kind of
    // edit, in a buffer whose gap splits the text in two.
    QRandomGenerator z(qEnvironmentVariableIntValue("WARMEX_SAAT") + 1602);
    EmpfangsPuffer puffer;
    QString text;  // the buffer's text, kept beside it
    ZeilenIndex index;
    index.neu(puffer.teile());
    qsizetype zuletzt = 0;
    auto aendere = [&](qsizetype von, qsizetype entfernt, const QString& neu) {
        text.replace(von, entfernt, neu);
        puffer.ersetzen(von, entfernt, neu);
        index.aendern(puffer.teile(), von, entfernt, neu.size());
        zuletzt = von;
    };
    for (int schritt = 0; schritt < 2500; ++schritt) {
        SCOPED_TRACE(schritt);
        const qsizetype n = text.size();
        const qsizetype nahe = std::clamp<qsizetype>(zuletzt + z.bounded(-2, 3), 0, n);
        const qsizetype paar = text.indexOf(QStringLiteral("\r\n"), z.bounded(int(n) + 1));
        switch (z.bounded(8)) {
        case 0:  // a key typed near the last edit
            aendere(nahe, 0, QStringLiteral("x"));
            break;
        case 1:  // Backspace or Delete near it
            if (nahe < n)
                aendere(nahe, 1, {});
            break;
        case 2:  // an edit between the CR and the LF of a pair, or taking one of them
            if (paar >= 0)
                aendere(paar + z.bounded(2), z.bounded(2), zufallsText(z, z.bounded(3)));
            break;
        case 3:  // a long run without a line end somewhere
            aendere(z.bounded(int(n) + 1), 0, QString(z.bounded(900, 2200), u'y'));
            break;
        case 4:
        case 5:  // a chunk from the line at the end
            aendere(n, 0, zufallsText(z, z.bounded(1, 40)));
            break;
        case 6:  // a paste over a selection anywhere
        {
            const qsizetype von = z.bounded(int(n) + 1);
            aendere(von, z.bounded(int(std::min<qsizetype>(n - von, 30)) + 1), zufallsText(z, z.bounded(12)));
            break;
        }
        default:
            if (n > 6000)  // the buffer emptied and filled afresh, now and then
            {
                text = zufallsText(z, 300);
                puffer.setText(text);
                index.neu(puffer.teile());
            }
            break;
        }
        const Gezeigt soll(index, text);
        const qsizetype laenge = soll.text.size();
        ASSERT_EQ(index.anzeigeLaenge(puffer.teile()), laenge);
        // Around the last edit, at both ends and at random.
        std::vector<qsizetype> stellen{0, text.size()};
        for (qsizetype d = -3; d <= 3; ++d)
            stellen.push_back(std::clamp<qsizetype>(zuletzt + d, 0, text.size()));
        for (int i = 0; i < 40; ++i)
            stellen.push_back(z.bounded(int(text.size()) + 1));
        for (qsizetype p : stellen) {
            ASSERT_EQ(index.zurAnzeige(puffer.teile(), p), soll.stelle[size_t(p)]) << "buffer position " << p;
            const qsizetype q = soll.stelle[size_t(p)] + z.bounded(-1, 2);
            ASSERT_EQ(index.zumPuffer(puffer.teile(), q), soll.puffer(text, q)) << "shown position " << q;
            const qsizetype bis = q + z.bounded(-2, 30);
            ASSERT_EQ(index.anzeigeText(puffer.teile(), q, bis),
                      soll.text.mid(std::clamp<qsizetype>(q, 0, laenge),
                                    std::max<qsizetype>(0, std::clamp<qsizetype>(bis, 0, laenge)
                                                               - std::clamp<qsizetype>(q, 0, laenge))))
                << "shown " << q << " to " << bis;
        }
        ASSERT_EQ(index.zumPuffer(puffer.teile(), laenge + 1), text.size());
        ASSERT_EQ(index.anzeigeText(puffer.teile(), -5, laenge + 5), soll.text);
    }
}
