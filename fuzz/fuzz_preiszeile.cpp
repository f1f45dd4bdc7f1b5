// The field reading of the year viewer on arbitrary year file content: month lines, the price
// line, sums and costs. Checked, besides no crash and no undefined behaviour:
// - a month line gives exactly 13 fields, each the text between its commas, "" past the end;
// - the prices are fields 2 to 7 as finite 32-bit floats (0 where empty or out of range);
// - the sums and costs of the file are those of its fields, and their sign-column texts read
//   back as the same numbers.
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <unistd.h>

#include "common/ansi.h"
#include "common/vbtext.h"
#include "fuzz/fuzzhilfe.h"
#include "year/archivliste.h"
#include "year/jahressummen.h"

using namespace warmex;

namespace {

const QString& pfad()
{
    static const QString p = tempDatei(QStringLiteral("warmex-fuzz-preis"), QStringLiteral(".csv"));
    return p;
}

void pruefeMonatszeile(const QString& zeile)
{
    const QStringList felder = monatsFelder(zeile);
    pruefe(felder.size() == 13);
    const QStringList teile = zeile.size() > 3 ? zeile.mid(3).split(u',') : QStringList();
    for (int i = 0; i < 13; ++i)
        pruefe(felder[i] == teile.value(i));
}

void pruefePreiszeile(const QString& zeile)
{
    const std::array<float, 6> preise = preisFelder(zeile);
    const QStringList teile = zeile.split(u',');
    for (int i = 0; i < 6; ++i) {
        pruefe(std::isfinite(preise[i]));
        const double v = Val(teile.value(i + 1));
        const float erwartet = std::fabs(v) > double(std::numeric_limits<float>::max()) ? 0.0F : float(v);
        pruefe(preise[i] == erwartet);
    }
}

/// A sum or cost as the grid shows it, read back the way the cost row reads it.
void pruefeText(std::int64_t zahl)
{
    const QString text = vorzeichenSpalte(zahl);
    pruefe(zahl < 0 ? text.startsWith(u'-') : text.startsWith(u' '));
    constexpr std::int64_t genau = std::int64_t(1) << 53;  // whole numbers a double holds exactly
    if (zahl > -genau && zahl < genau)
        pruefe(rundeGerade(Val(text)) == zahl);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t laenge)
{
    const QByteArray bytes(reinterpret_cast<const char*>(daten), qsizetype(laenge));
    {
        QFile f(pfad());
        pruefe(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        pruefe(f.write(bytes) == bytes.size());
    }
    QStringList liste;
    pruefe(Load_Liste(pfad(), liste));

    for (const QString& zeile : liste) {
        pruefeMonatszeile(zeile);
        pruefePreiszeile(zeile);
    }

    const JahresAuswertung a = werteJahrAus(QStringLiteral("Ja2008.csv"), liste);
    pruefe(a.jahr == QStringLiteral("2008"));
    for (int spalte = 0; spalte < 3; ++spalte) {
        QStringList zellen;
        for (int m = 0; m < 12; ++m) {
            pruefe(a.monate[m] == monatsFelder(liste.value(m + 1)));
            zellen.append(a.monate[m][spalte]);
        }
        pruefe(a.summen[spalte] == spaltenSumme(zellen));
        pruefeText(a.summen[spalte]);
        pruefeText(a.kosten[spalte]);
    }
    pruefe(a.kosten == jahresKosten(a.summen, preisFelder(liste.value(13))));
    return 0;
}
