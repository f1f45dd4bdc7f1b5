// The receive buffer keeps a gap where it was last edited: whatever the order of edits, reads in
// pieces and reads in one, its text is exactly the text of a plain string edited the same way,
// and what it reports of each edit is what happened.
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <optional>

#include "kern/empfangspuffer.h"
#include "tests/testkit.h"

using namespace warmex;
using warmex::test::zufallsText;

namespace {

QString zusammen(const Textteile& t) { return t.vorn.toString() + t.hinten.toString(); }

}  // namespace

TEST(EmpfangsPuffer, LueckeBleibtUnsichtbar)
{
    QRandomGenerator z(qEnvironmentVariableIntValue("WARMEX_SAAT") + 77);
    EmpfangsPuffer puffer;
    QString soll;
    struct Meldung {
        qsizetype von, entfernt, eingefuegt;
        bool empfangen;
    };
    std::optional<Meldung> gemeldet;
    QObject::connect(&puffer, &EmpfangsPuffer::geaendert, [&](qsizetype v, qsizetype e, qsizetype n, bool em) {
        gemeldet = Meldung{v, e, n, em};
    });
    // Enough text that the gap has to grow, now and then, while typing and arrivals go on
    // around one place.
    puffer.setText(zufallsText(z, 70000));
    soll = puffer.text();
    qsizetype stelle = soll.size() / 2;
    for (int schritt = 0; schritt < 4000; ++schritt) {
        SCOPED_TRACE(schritt);
        if (z.bounded(10) == 0)
            stelle = z.bounded(int(soll.size()) + 1);
        const qsizetype von = std::clamp<qsizetype>(stelle + z.bounded(-2, 3), 0, soll.size());
        const qsizetype bis = std::min<qsizetype>(soll.size(), von + z.bounded(3));
        QString neu = zufallsText(z, z.bounded(4));
        if (z.bounded(200) == 0)
            neu = zufallsText(z, 70000);  // a flood at the caret
        gemeldet.reset();
        // Now and then the gap is brought nearer the caret before the edit, as the window does
        // while idle: all the way, or part of it.
        auto bereiteVor = [&] {
            if (z.bounded(3) == 0) {
                const qsizetype schritt = z.bounded(2) ? z.bounded(1, 20000) : soll.size() + 1;
                puffer.rueckeLueckeVor(schritt);
                if (schritt > soll.size()) {
                    ASSERT_EQ(puffer.lueckenAbstand(), 0);
                }
                ASSERT_TRUE(zusammen(puffer.teile()) == soll);
            }
        };
        switch (z.bounded(4)) {
        case 0:
            puffer.ersetzen(von, bis - von, neu);
            break;
        case 1:
            puffer.setzeAuswahl(bis, von);
            bereiteVor();
            puffer.einfuegen(neu);
            break;
        case 2:
            puffer.setzeAuswahl(von, bis);
            bereiteVor();
            puffer.empfangen(neu);
            break;
        default: {
            // The buffer's own text pasted back into it.
            const Textteile t = puffer.teile();
            const qsizetype a = z.bounded(int(t.vorn.size()) + 1);
            neu = t.vorn.mid(a, 5).toString();
            puffer.setzeAuswahl(von, bis);
            puffer.einfuegen(t.vorn.mid(a, 5));
            break;
        }
        }
        soll.replace(von, bis - von, neu);
        ASSERT_TRUE(gemeldet);
        ASSERT_EQ(gemeldet->von, von);
        ASSERT_EQ(gemeldet->entfernt, bis - von);
        ASSERT_EQ(gemeldet->eingefuegt, neu.size());
        ASSERT_EQ(puffer.position(), von + neu.size());
        ASSERT_EQ(puffer.anker(), puffer.position());
        ASSERT_EQ(puffer.laenge(), soll.size());
        stelle = puffer.position();
        // Mostly read in pieces, as a view does; now and then in one, as the cycle does.
        if (z.bounded(8) == 0) {
            ASSERT_TRUE(puffer.text() == soll);
        } else if (schritt % 50 == 0) {
            ASSERT_TRUE(zusammen(puffer.teile()) == soll);
        } else {
            const Textteile t = puffer.teile();
            const qsizetype p = z.bounded(int(soll.size()) + 1);
            const qsizetype a = std::max<qsizetype>(p - 3, 0);
            ASSERT_EQ(t.mid(a, 7), soll.mid(a, 7));
            if (p < soll.size()) {
                ASSERT_EQ(t[p], soll[p]);
            }
        }
    }
    ASSERT_TRUE(puffer.text() == soll);

    // Replacing the whole text leaves no gap behind.
    puffer.setText(QStringLiteral("neu"));
    EXPECT_EQ(zusammen(puffer.teile()), "neu");
    EXPECT_EQ(puffer.laenge(), 3);
}

TEST(Textteile, SucheUeberDieNaht)
{
    // Every seam, start and end against a plain search of the text joined, for what can straddle
    // the seam: a CR LF, a key, a pair in a run of the same characters.
    const QString text = QStringLiteral("A0A000;\r\r\n;A000\r\nA00");
    const qsizetype n = text.size();
    for (const QStringView nadel : {u"\r\n", u"A000", u";", u"00", u"0;\r", u"x", u""}) {
        for (qsizetype naht = 0; naht <= n; ++naht) {
            const Textteile t(QStringView(text).first(naht), QStringView(text).sliced(naht));
            for (qsizetype ab = -1; ab <= n + 1; ++ab) {
                for (qsizetype bis = -1; bis <= n + 1; ++bis) {
                    const qsizetype ende = bis < 0 ? n : std::min(bis, n);
                    qsizetype soll = -1;
                    for (qsizetype p = std::max<qsizetype>(ab, 0); soll < 0 && p + nadel.size() <= ende; ++p)
                        if (QStringView(text).sliced(p).startsWith(nadel))
                            soll = p;
                    ASSERT_EQ(t.indexOf(nadel, ab, bis), soll)
                        << nadel.toString().toStdString() << ' ' << naht << ' ' << ab << ' ' << bis;
                }
                if (nadel.size() == 1) {
                    ASSERT_EQ(t.indexOf(nadel[0], ab), t.indexOf(nadel, ab)) << naht << ' ' << ab;
                }
            }
        }
    }
}
