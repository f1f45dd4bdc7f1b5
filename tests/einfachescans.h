#pragma once
// The scans done the plain way: every key searched on its own with indexOf, pass by pass. Slow,
// but plainly right, so the tests and the fuzz target compare the fast scans against them.
#include <QString>
#include <QStringView>
#include <array>
#include <functional>
#include <map>

#include "kern/archivscan.h"
#include "kern/satzzeile.h"
#include "kern/werte.h"

namespace warmex::einfach {

inline QString schluessel(QChar familie, int i) { return familie + QStringLiteral("%1").arg(i, 3, 10, QChar(u'0')); }

inline void ScanWerte(QStringView b, QChar familie, WerteTabelle& t)
{
    if (b.indexOf(schluessel(familie, 1)) < 0)
        return;
    for (int i = 1; i <= 20; ++i) {
        const qsizetype p = b.indexOf(schluessel(familie, i));
        if (p < 0)
            continue;
        const qsizetype e = b.indexOf(u';', p + 5);
        if (e >= 0)
            t[i] = b.mid(p + 5, e - p - 5).toString();
    }
}

inline void ScanArchiv(QStringView b, ArchivZeilen& a, const std::function<void(const QString&)>& MakeArchiv)
{
    qsizetype j = 0;
    for (int pass = 0; pass < 62; ++pass) {
        j = b.indexOf(u"A000", j);
        if (j < 0)
            return;
        const qsizetype e = b.indexOf(u';', j + 5);
        if (e < 0)
            return;
        a[0] = b.mid(j + 5, e - j - 5).toString();
        if (a[0].isEmpty())
            return;
        qsizetype grenze = b.indexOf(u"A000", j + 5);
        if (grenze < 0)
            grenze = b.size();
        // A key whose number does not rise ends the answer.
        int vorige = 0;
        for (qsizetype q = j + 4; q + 4 <= grenze; ++q) {
            if (b[q] != u'A' || b[q + 1] != u'0' || !b[q + 2].isDigit() || !b[q + 3].isDigit())
                continue;
            const int nr = b.mid(q + 1, 3).toInt();
            if (nr == 0)
                continue;
            if (nr <= vorige) {
                grenze = q;
                break;
            }
            vorige = nr;
        }
        // So does a line whose stamp lies far from the A000's; one whose stamp cannot be read is
        // left out.
        std::map<qsizetype, int> reihe;
        for (int i = 1; i <= 20; ++i)
            if (const qsizetype q = b.indexOf(schluessel(u'A', i), j); q >= 0)
                reihe[q] = i;
        std::array<bool, 21> ohneStempel{};
        if (const auto beginn = j >= 18 ? stempelSekunden(b.mid(j - 18, 17)) : std::nullopt) {
            for (const auto& [q, i] : reihe) {
                if (q < 18 || q >= grenze)
                    continue;
                const auto t = stempelSekunden(b.mid(q - 18, 17));
                if (t && qAbs(*t - *beginn) > AntwortSpanneSekunden) {
                    grenze = q;
                    break;
                }
                ohneStempel[i] = !t;
            }
        }
        for (int i = 1; i <= 20; ++i) {
            a[i].clear();
            const qsizetype q = b.indexOf(schluessel(u'A', i), j);
            if (q < 18 || q >= grenze || ohneStempel[i])
                continue;
            const qsizetype c = b.indexOf(u"\r\n", q + 5);
            if (c >= 0 && c < grenze)
                a[i] = b.mid(q - 18, c - (q - 18)).toString();
        }
        j += 5;
        MakeArchiv(u'A' + a[0].mid(6, 2) + a[0].mid(3, 2) + a[0].mid(0, 2));
    }
}

}  // namespace warmex::einfach
