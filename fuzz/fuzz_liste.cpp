// Load_Liste and Save_Liste on arbitrary file content: the lines never hold a CR, saving always
// writes exactly 14 CR LF lines, and those lines read back unchanged.
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include "year/archivliste.h"
#include "fuzz/fuzzhilfe.h"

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
