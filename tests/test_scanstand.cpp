// The cycle's kept scan against a full scan of the same text, over random runs of arrivals,
// edits, replacements and cycles.
#include <QByteArray>
#include <gtest/gtest.h>
#include <random>

#include "kern/simulation.h"

#include "tests/scanvergleich.h"

using namespace warmex;

TEST(ScanStand, WieDerVolleScanNachJedemZyklus)
{
    int zyklen = 0, aufrufe = 0, vielePaesse = 0;
    for (unsigned lauf = 0; lauf < 300; ++lauf) {
        std::mt19937 zufall(lauf);
        QByteArray befehle(int(zufall() % 4000), Qt::Uninitialized);
        for (char& c : befehle)
            c = char(zufall());
        vergleich::Spiel spiel;
        ASSERT_TRUE(spiel.spiele(befehle)) << "run " << lauf << " cycle " << spiel.zyklen();
        zyklen += spiel.zyklen();
        aufrufe += spiel.aufrufe();
        vielePaesse += spiel.puffer().teile().size() > 0 && spiel.aufrufe() >= 2 * ArchivDurchgaenge::MaxDurchgaenge;
    }
    // The runs reach what matters: many cycles, daily file calls, and buffers with more archive
    // answers than one scan takes.
    EXPECT_GT(zyklen, 10000);
    EXPECT_GT(aufrufe, 10000);
    EXPECT_GT(vielePaesse, 10);
}

TEST(ScanStand, EinZeichenGeaendertAnJederStelle)
{
    // A change at each place of a text whose answers depend on far-off characters: an A000 whose
    // date closes only behind the next A000, more answers than one scan takes, so that the last
    // one ends at the first A000 behind it, a line of another answer, and a value and a line end
    // right at the end.
    QString text = QStringLiteral("A000xA000;01.07.11;\r\n")
                   + vergleich::archivAntwort(QStringLiteral("02.07.11;09:25:41"), QStringLiteral("30.06.11"), 20, 5);
    // The scan's last answer (the 59th of these) lacks A002; the one behind it has its own.
    for (int i = 0; i < ArchivDurchgaenge::MaxDurchgaenge; ++i)
        text += vergleich::archivAntwort(QStringLiteral("02.07.11;09:25:41"),
                                         QStringLiteral("%1.06.11").arg(i % 28 + 1, 2, 10, QChar(u'0')),
                                         i == 58 ? 1 : 2);
    text += QStringLiteral("A000xA000;03.07.11;\r\nA002;ende\r\n") + simAntwortText(u"V") + QStringLiteral("P001;4");
    for (const QString& neu : {QStringLiteral("A"), QString()}) {
        for (qsizetype x = 0; x < text.size(); ++x) {
            vergleich::Spiel spiel;
            spiel.puffer().setText(text);
            ASSERT_TRUE(spiel.zyklus());
            spiel.puffer().ersetzen(x, 1, neu);
            ASSERT_TRUE(spiel.zyklus()) << x << ' ' << qPrintable(neu);
            // And back, with the gap now at the place.
            spiel.puffer().ersetzen(x, neu.size(), text.mid(x, 1));
            ASSERT_TRUE(spiel.zyklus()) << x << ' ' << qPrintable(neu);
        }
    }
}
