// Answers of a controller in random pieces, with random damage, through the receive path of one
// program (the logger, the buffer, the cycle with the kept answer and the daily files, the
// answer listener): the values the listener hands on for an answer are those the cycle's scan
// shows from it, and no daily file loses a record it had.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <map>

#include "app/programm.h"
#include "common/ansi.h"
#include "fuzz/fuzzhilfe.h"
#include "kern/antwortlauscher.h"
#include "kern/empfangspuffer.h"
#include "kern/tagesdateischreiber.h"
#include "kern/zustand.h"
#include "kern/zyklus.h"
#include "link/empfangslog.h"

using namespace warmex;

namespace {

QString zeile(const QString& stempel, QChar familie, int nr, const QString& wert)
{
    return stempel + u';' + familie + QStringLiteral("%1").arg(nr, 3, 10, QChar(u'0')) + u';' + wert
           + QStringLiteral(";Text\r\n");
}

/// What a controller sends: V answers two seconds apart (some up to V016 only) and now and then
/// an archive answer for a day of its own.
QString strom(int n)
{
    QString text;
    for (int k = 0; k < n; ++k) {
        const QString stempel
            = QStringLiteral("04.01.27;10:%1:%2").arg(k / 30, 2, 10, QChar(u'0')).arg(k % 30 * 2, 2, 10, QChar(u'0'));
        if (k % 5 == 4) {
            text += zeile(stempel, u'A', 0, QStringLiteral("%1.12.26").arg(k / 5 + 1, 2, 10, QChar(u'0')));
            for (int i = 1; i <= 17; ++i)
                text += zeile(stempel, u'A', i, QString::number(k * 100 + i));
            continue;
        }
        for (int i = 1; i <= (k % 3 == 2 ? 16 : 17); ++i)
            text += zeile(stempel, u'V', i, QString::number(k * 100 + i));
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t laenge)
{
    static int argc = 1;
    static char name[] = "fuzz_einelesung";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const QString vorlage = strom(12);

    QTemporaryDir wurzel;
    QDir(wurzel.path()).mkpath(QStringLiteral("Archiv"));
    Umgebung u;
    u.datenWurzel = wurzel.path();
    Programm programm(std::move(u));
    Zustand& z = programm.zustand();
    z.PWert[0] = QStringLiteral("Anlauf IO");
    Zyklus zyklus(programm.kontext());
    AntwortLauscher lauscher(programm.puffer(), zyklus, z);
    std::map<QString, WerteTabelle> gereicht;  // the listener's answers by stamp
    QObject::connect(&lauscher, &AntwortLauscher::vAntwort,
                     [&](const VAntwort& a) { gereicht[a.reglerDatum + u';' + a.reglerZeit] = a.werte; });
    std::map<QString, QSet<int>> tage;  // the records each daily file has held
    QObject::connect(&zyklus, &Zyklus::tagesdateiGeschrieben, [&](const Tagesdatei& t) {
        const QSet<int> jetzt = archivSaetze(t.inhalt);
        QSet<int>& vorher = tage[t.datei];
        pruefe((vorher - jetzt).isEmpty());
        vorher = jetzt;
    });
    // The cycle's answer: what the window shows from it, compared once its listener's copy is in.
    // Keys in front of its V001 (lines of an answer that lost its V001) are the window's first
    // occurrences, which belong to no answer: those records are not compared.
    struct Gezeigt {
        QString stempel;
        WerteTabelle werte;
        QSet<int> davor;
    };
    std::vector<Gezeigt> gezeigt;
    QObject::connect(&zyklus, &Zyklus::neueVAntwort, [&](const VAntwort& a) {
        Gezeigt g{a.reglerDatum + u';' + a.reglerZeit, z.VWert, {}};
        const QString& text = programm.puffer().text();
        const qsizetype v001 = text.indexOf(u"V001");
        for (int i = 2; i <= 20; ++i) {
            const qsizetype p = text.indexOf(QStringLiteral("V%1").arg(i, 3, 10, QChar(u'0')));
            if (p >= 0 && p < v001)
                g.davor.insert(i);
        }
        gezeigt.push_back(g);
    });

    // Each pair of bytes: how much of the text comes next, and what happens to it.
    qsizetype ab = 0;
    for (std::size_t i = 0; i + 1 < laenge && ab < vorlage.size(); i += 2) {
        const qsizetype stueck = 1 + daten[i] * 4;
        QString teil = vorlage.mid(ab, stueck);
        ab += stueck;
        switch (daten[i + 1] % 8) {
        case 0:  // a byte lost
            teil.remove(daten[i + 1] % qMax<qsizetype>(1, teil.size()), 1);
            break;
        case 1:  // a byte damaged
            if (!teil.isEmpty())
                teil[daten[i + 1] % teil.size()] = QChar(u'#');
            break;
        default:
            break;
        }
        EmpfangsLog(z, *programm.umgebung().uhr, programm.puffer(), teil);
        if (daten[i + 1] & 0x10)
            zyklus.schritt(false);
        if (daten[i + 1] & 0x20)
            zyklus.schritt(false);
    }
    zyklus.schritt(false);
    zyklus.schritt(false);
    for (const Gezeigt& g : gezeigt) {
        const auto l = gereicht.find(g.stempel);
        if (l == gereicht.end())
            continue;
        // Every record the answer carries; one it lacks keeps the window's last value.
        for (int i = 1; i <= 20; ++i)
            pruefe(l->second[i].isEmpty() || g.davor.contains(i) || g.werte[i] == l->second[i]);
    }
    return 0;
}
