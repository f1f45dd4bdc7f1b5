#include "common/vbtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace warmex {

double Val(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool ziffern = false;
    bool punkt = false;
    qsizetype ende = i;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            ziffern = true;
            ende = i + 1;
        } else if (c == u'.' && !punkt) {
            punkt = true;
        } else {
            break;
        }
    }
    if (!ziffern)
        return 0.0;
    // Only ASCII characters reach this point, so Latin-1 conversion is exact. from_chars, unlike
    // strtod, ignores the C locale, which Qt sets from the environment: under a German locale
    // strtod would stop at the decimal point.
    QByteArray zahl = text.mid(start, ende - start).toLatin1();
    if (zahl.startsWith('+'))
        zahl.remove(0, 1);
    double wert = 0.0;
    const std::from_chars_result r = std::from_chars(zahl.cbegin(), zahl.cend(), wert);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small; only a number with a whole part other than 0 can be too large.
        const auto punkt = std::find(zahl.cbegin(), zahl.cend(), '.');
        if (std::all_of(zahl.cbegin(), punkt, [](char c) { return c == '-' || c == '0'; }))
            return 0.0;
        constexpr double unendlich = std::numeric_limits<double>::infinity();
        return zahl.startsWith('-') ? -unendlich : unendlich;
    }
    return r.ec == std::errc() ? wert : 0.0;
}

std::int64_t rundeGerade(double wert)
{
    if (std::isnan(wert))
        return 0;
    constexpr double grenze = 9.2e18;
    if (wert >= grenze)
        return std::numeric_limits<std::int64_t>::max();
    if (wert <= -grenze)
        return std::numeric_limits<std::int64_t>::min();
    // The default floating-point environment rounds to nearest, ties to even.
    return static_cast<std::int64_t>(std::nearbyint(wert));
}

QString vorzeichenSpalte(std::int64_t zahl)
{
    const QString s = QString::number(zahl);
    return zahl < 0 ? s : u' ' + s;
}

QString mitNullen(std::int64_t zahl, int stellen)
{
    const bool negativ = zahl < 0;
    // Build from the unsigned magnitude so that the smallest 64-bit value does not overflow.
    const std::uint64_t betrag = negativ ? 0 - static_cast<std::uint64_t>(zahl) : static_cast<std::uint64_t>(zahl);
    QString s = QString::number(betrag).rightJustified(stellen, u'0');
    return negativ ? u'-' + s : s;
}

QString zahlMitVorzeichenSpalte(double zahl)
{
    const QString s = QString::number(zahl, 'g', 7);
    return zahl < 0 ? s : u' ' + s;
}

}  // namespace warmex
