/*
 * Cuts the lines of a year file into text fields and computes column sums and yearly costs from
 * them. werteJahrAus takes the whole path: month lines become fields, the first three columns
 * become rounded sums, and these sums with the price line become costs. The year view calls the
 * same steps one by one on its grid. Nothing is kept between calls except the constant label
 * lists.
 */
#include "year/jahressummen.h"

#include <cmath>
#include <limits>

#include "common/vbtext.h"

namespace warmex {

namespace {

/// Up to `anzahl` comma-terminated fields from position `anfang` on.
QStringList felderAb(QStringView zeile, qsizetype anfang, int anzahl)
{
    // The result has exactly `anzahl` entries, so callers index it without checking. From position
    // 3, "05,12,,7" gives "12", "", "7" and then "" for every further field.
    QStringList felder;
    qsizetype pos = anfang;
    for (int i = 0; i < anzahl; ++i) {
        if (pos >= zeile.size()) {
            felder.append(QString());
            continue;
        }
        const qsizetype komma = zeile.indexOf(u',', pos);
        const qsizetype ende = komma < 0 ? zeile.size() : komma;
        felder.append(zeile.mid(pos, ende - pos).toString());
        pos = komma < 0 ? zeile.size() : komma + 1;
    }
    return felder;
}

/// A price read from text as a 32-bit float; values beyond its range become 0, not infinity.
float alsFloat(const QString& text)
{
    const double v = Val(text);
    // Checked before the cast, because converting a double outside the float range is undefined
    // behaviour.
    if (std::fabs(v) > double(std::numeric_limits<float>::max()))
        return 0.0F;
    return static_cast<float>(v);
}

}  // namespace

const QStringList& jahresKoepfe()
{
    static const QStringList koepfe{
        QStringLiteral("Monat"),       QStringLiteral("Gas [qm]"), QStringLiteral("Wasser [qm]"),
        QStringLiteral("Strom [kwh]"), QStringLiteral("Betrieb"),  QStringLiteral("Min °C"),
        QStringLiteral("Max °C"),      QStringLiteral("< -10 °C"), QStringLiteral("< -5 °C"),
        QStringLiteral("< 0 °C"),      QStringLiteral("< 5 °C"),   QStringLiteral("< 10 °C"),
        QStringLiteral("< 15 °C"),     QStringLiteral("> 15 °C")};
    return koepfe;
}

const QStringList& monatsNamen()
{
    static const QStringList namen{QStringLiteral("Januar"),  QStringLiteral("Februar"),  QStringLiteral("März"),
                                   QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
                                   QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
                                   QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
    return namen;
}

// Skips "mm," by position, not by searching for a comma, so the month number must have two digits.
QStringList monatsFelder(QStringView zeile) { return felderAb(zeile, 3, 13); }

std::array<float, 6> preisFelder(QStringView zeile)
{
    // Field 1 is free text; the prices are fields 2 to 7.
    const QStringList felder = felderAb(zeile, 0, 7);
    std::array<float, 6> preise{};
    for (int i = 0; i < 6; ++i)
        preise[i] = alsFloat(felder[i + 1]);
    return preise;
}

std::int64_t spaltenSumme(const QStringList& zellen)
{
    std::int64_t s = 0;
    // Rounding after each addition changes the result: 0.5 three times stays 0 (0.5 goes to 0 each
    // time), while rounding only the total 1.5 would give 2.
    for (const QString& z : zellen)
        s = rundeGerade(double(s) + Val(z));
    return s;
}

std::array<std::int64_t, 3> jahresKosten(const std::array<std::int64_t, 3>& summen, const std::array<float, 6>& preise)
{
    // Sums and prices are single precision, the factors and every intermediate result double.
    const auto f = [](std::int64_t s) { return double(static_cast<float>(s)); };
    // Prices 0 to 2 are multiplied with the sums; prices 3 to 5 are added once, without the
    // factors. A sum of 100 at price 0.5 plus 10 gives 656.4675, stored as 656.
    const double gas = f(summen[0]) * double(preise[0]) * 10.865 * 1.19 + double(preise[3]);
    const double wasser = f(summen[1]) * double(preise[1]) * 1.07 + double(preise[4]);
    const double strom = f(summen[2]) * double(preise[2]) * 1.19 + double(preise[5]);
    return {rundeGerade(gas), rundeGerade(wasser), rundeGerade(strom)};
}

JahresAuswertung werteJahrAus(const QString& dateiName, const QStringList& liste)
{
    JahresAuswertung a;
    a.datei = dateiName;
    a.jahr = dateiName.mid(2, 4);
    for (int m = 0; m < 12; ++m)
        a.monate[m] = monatsFelder(liste.value(m + 1));
    for (int spalte = 0; spalte < 3; ++spalte) {
        QStringList zellen;
        for (const QStringList& felder : a.monate)
            zellen.append(felder[spalte]);
        a.summen[spalte] = spaltenSumme(zellen);
    }
    a.kosten = jahresKosten(a.summen, preisFelder(liste.value(13)));
    return a;
}

}  // namespace warmex
