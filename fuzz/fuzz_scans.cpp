// The value and archive scans on arbitrary buffer text. Besides not crashing, the fast scans
// must give exactly what the plain per-key search gives, never store a value holding ";", and
// every archive file name they produce that passes the name check stays inside the folder.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "app/archivscan.h"
#include "app/werte.h"
#include "app/zyklusscan.h"
#include "common/ansi.h"
#include "fuzz/fuzzhilfe.h"

using namespace warmex;

namespace {

void langsamWerte(QStringView b, QChar familie, WerteTabelle& t)
{
    for (int i = 1; i <= 20; ++i) {
        const QString key = familie + QStringLiteral("%1").arg(i, 3, 10, QChar(u'0'));
        const qsizetype p = b.indexOf(key);
        if (p < 0) {
            if (i == 1)
                return;
            continue;
        }
        const qsizetype e = b.indexOf(u';', p + 5);
        if (e >= 0)
            t[i] = b.mid(p + 5, e - p - 5).toString();
    }
}

void langsamArchiv(QStringView b, ArchivZeilen& a, QStringList& namen)
{
    qsizetype j = 0;
    for (int pass = 0; pass < 62; ++pass) {
        j = b.indexOf(u"A000", j);
        if (j >= 0) {
            const qsizetype e = b.indexOf(u';', j + 5);
            if (e >= 0)
                a[0] = b.mid(j + 5, e - j - 5).toString();
        }
        if (j < 0 || a[0].isEmpty())
            return;
        for (int i = 1; i <= 20; ++i) {
            const QString key = QStringLiteral("A%1").arg(i, 3, 10, QChar(u'0'));
            const qsizetype q = b.indexOf(key, j);
            if (q < 0)
                continue;
            const qsizetype c = b.indexOf(u"\r\n", q + 5);
            if (c >= 0 && q >= 18)
                a[i] = b.mid(q - 18, c - (q - 18)).toString();
        }
        j += 5;
        namen << u'A' + a[0].mid(6, 2) + a[0].mid(3, 2) + a[0].mid(0, 2);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t laenge)
{
    const QString puffer = vonAnsi(QByteArrayView(daten, qsizetype(laenge)));
    for (QChar familie : {QChar(u'P'), QChar(u'V')}) {
        WerteTabelle schnell, langsam;
        ScanWerte(puffer, familie, schnell);
        langsamWerte(puffer, familie, langsam);
        pruefe(schnell == langsam);
        for (const QString& w : schnell)
            pruefe(!w.contains(u';'));
    }

    ArchivZeilen schnell, langsam;
    QStringList namenSchnell, namenLangsam;
    ScanArchiv(puffer, schnell, [&](const QString& n) { namenSchnell << n; });
    langsamArchiv(puffer, langsam, namenLangsam);
    pruefe(schnell == langsam);
    pruefe(namenSchnell == namenLangsam);

    // The cycle's single pass over all three families gives the same.
    {
        WerteTabelle p, v, pLangsam, vLangsam;
        ArchivZeilen a;
        QStringList namen;
        ScanZyklus(puffer, p, v, a, [&](const QString& n) { namen << n; });
        langsamWerte(puffer, u'P', pLangsam);
        langsamWerte(puffer, u'V', vLangsam);
        pruefe(p == pLangsam && v == vLangsam && a == langsam && namen == namenLangsam);
    }

    const QString ordner = QStringLiteral("/daten/Archiv");
    for (const QString& name : namenSchnell) {
        if (!istSichererArchivname(name))
            continue;
        const QString pfad = QDir::cleanPath(QDir(ordner).filePath(name + QStringLiteral(".csv")));
        pruefe(QFileInfo(pfad).absolutePath() == ordner);
        pruefe(QFileInfo(pfad).fileName() == name + QStringLiteral(".csv"));
    }
    return 0;
}
