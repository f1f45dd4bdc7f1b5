// The value and archive scans on arbitrary buffer text. Besides not crashing, the fast scans
// must give exactly what the plain per-key search gives, also with the text in two pieces
// around a gap, never store a value holding ";", and every archive file name they produce that
// passes the name check stays inside the folder.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "common/ansi.h"
#include "fuzz/fuzzhilfe.h"
#include "kern/archivscan.h"
#include "kern/tagesdateischreiber.h"
#include "kern/werte.h"
#include "kern/zyklusscan.h"
#include "tests/einfachescans.h"

using namespace warmex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t laenge)
{
    const QString puffer = vonAnsi(QByteArrayView(daten, qsizetype(laenge)));
    for (QChar familie : {QChar(u'P'), QChar(u'V')}) {
        WerteTabelle schnell, langsam;
        ScanWerte(puffer, familie, schnell);
        einfach::ScanWerte(puffer, familie, langsam);
        pruefe(schnell == langsam);
        for (const QString& w : schnell)
            pruefe(!w.contains(u';'));
    }

    ArchivZeilen schnell, langsam;
    QStringList namenSchnell, namenLangsam;
    ScanArchiv(puffer, schnell, [&](const QString& n) { namenSchnell << n; });
    einfach::ScanArchiv(puffer, langsam, [&](const QString& n) { namenLangsam << n; });
    pruefe(schnell == langsam);
    pruefe(namenSchnell == namenLangsam);

    // The cycle's single pass over all three families gives the same, read in two pieces as
    // the receive buffer stands after typing (the first two bytes choose the seam).
    {
        const qsizetype naht = laenge >= 2 ? (daten[0] | daten[1] << 8) % (puffer.size() + 1) : 0;
        const Textteile teile(QStringView(puffer).first(naht), QStringView(puffer).sliced(naht));
        WerteTabelle p, v, pLangsam, vLangsam;
        ArchivZeilen a;
        QStringList namen;
        scanZyklus(teile, p, v, a, [&](const QString& n) { namen << n; });
        einfach::ScanWerte(puffer, u'P', pLangsam);
        einfach::ScanWerte(puffer, u'V', vLangsam);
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
