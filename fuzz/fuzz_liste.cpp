// Load_Liste and Save_Liste on arbitrary file content: the lines never hold a CR, saving always
// writes exactly 14 CR LF lines, and those lines read back unchanged. The same content also goes
// through the file reader with a cap taken from its first byte, so that the refusing and the
// cutting at the cap are reached from small inputs.
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include "common/dateien.h"
#include "fuzz/fuzzhilfe.h"
#include "year/archivliste.h"

using namespace warmex;

namespace {

const QString& pfad()
{
    static const QString p = tempDatei(QStringLiteral("warmex-fuzz-liste"), QStringLiteral(".csv"));
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t laenge)
{
    const QByteArray bytes(reinterpret_cast<const char*>(daten), qsizetype(laenge));
    {
        QFile f(pfad());
        pruefe(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // What the reader gives for a cap of 0 to 8160 bytes: the whole file within the cap; above
    // it either nothing (refused) or the lines that end within the cap, or all of the cap when
    // it holds no CR.
    const qint64 grenze = bytes.isEmpty() ? 0 : qint64(static_cast<unsigned char>(bytes[0])) * 32;
    const bool ablehnen = bytes.size() < 2 || (bytes[1] & 1) != 0;
    QByteArray gelesen = "alt";
    const Dateiergebnis e
        = leseDatei(pfad(), grenze, ablehnen ? Uebergroesse::Ablehnen : Uebergroesse::GanzeZeilen, gelesen);
    if (bytes.size() <= grenze) {
        pruefe(e == Dateiergebnis::Ok && gelesen == bytes);
    } else if (ablehnen) {
        pruefe(e == Dateiergebnis::ZuGross && gelesen.isEmpty());
    } else {
        const QByteArray anfang = bytes.left(qsizetype(grenze));
        const qsizetype cr = anfang.lastIndexOf('\r');
        pruefe(e == Dateiergebnis::Ok && gelesen == (cr >= 0 ? anfang.left(cr) : anfang));
    }

    QStringList liste{QStringLiteral("alt")};
    pruefe(Load_Liste(pfad(), liste));
    for (const QString& z : liste)
        pruefe(!z.contains(u'\r'));
    pruefe(liste.size() <= bytes.count('\r') + 1);

    pruefe(Save_Liste(pfad(), liste));
    QFile f(pfad());
    pruefe(f.open(QIODevice::ReadOnly));
    const QByteArray geschrieben = f.readAll();
    pruefe(geschrieben.endsWith("\r\n"));
    pruefe(geschrieben.count('\r') == 14);

    QStringList wieder;
    pruefe(Load_Liste(pfad(), wieder));
    pruefe(wieder.size() == 14);
    for (int i = 0; i < 14; ++i)
        pruefe(wieder[i] == liste.value(i));
    return 0;
}
