/*
 * Converts between a record line and its fields, which sit at fixed positions up to the start of
 * the value. The writer adds its arguments unchecked, so a value holding a semicolon would be read
 * back cut short, with its rest in the description.
 */
#include "common/satz.h"

namespace warmex {

namespace {

bool ziffern(QStringView s, std::initializer_list<int> stellen)
{
    for (int i : stellen)
        if (s[i] < u'0' || s[i] > u'9')
            return false;
    return true;
}

}  // namespace

QString satzKennung(QChar familie, int nummer)
{
    // Three digits are a minimum: 1000 gives "V1000", which leseSatz refuses because index 22 is
    // then no semicolon.
    return familie + QStringLiteral("%1").arg(nummer, 3, 10, QLatin1Char('0'));
}

QString formatiereSatz(const QDateTime& zeitpunkt, QStringView kennung, QStringView wert, QStringView beschreibung)
{
    // Formats with fixed patterns and the C locale: the controller writes no names of days or
    // months, and the date never depends on the PC's language.
    QString zeile = zeitpunkt.toString(QStringLiteral("dd.MM.yy;HH:mm:ss;"));
    zeile.reserve(zeile.size() + kennung.size() + wert.size() + beschreibung.size() + 4);
    zeile += kennung;
    zeile += u';';
    zeile += wert;
    zeile += u';';
    zeile += beschreibung;
    zeile += u"\r\n";
    return zeile;
}

std::optional<Satz> leseSatz(QStringView zeile)
{
    if (zeile.endsWith(u"\r\n"))
        zeile.chop(2);
    // The shortest line has 23 characters before the value and the semicolon closing an empty one.
    // This check must come first, as those below index the line directly.
    if (zeile.size() < 24 || zeile.contains(u'\r') || zeile.contains(u'\n'))
        return std::nullopt;
    if (!ziffern(zeile, {0, 1, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16, 19, 20, 21}))
        return std::nullopt;
    if (zeile[2] != u'.' || zeile[5] != u'.' || zeile[8] != u';' || zeile[11] != u':' || zeile[14] != u':'
        || zeile[17] != u';' || zeile[22] != u';')
        return std::nullopt;
    if (zeile[18] < u'A' || zeile[18] > u'Z')
        return std::nullopt;
    const qsizetype ende = zeile.indexOf(u';', 23);
    if (ende < 0)
        return std::nullopt;
    Satz s;
    s.datum = zeile.sliced(0, 8).toString();
    s.zeit = zeile.sliced(9, 8).toString();
    s.kennung = zeile.sliced(18, 4).toString();
    // In "01.07.11;08:04:41;V001;5;x" ende is 24, so the value is the single character at 23.
    s.wert = zeile.sliced(23, ende - 23).toString();
    s.beschreibung = zeile.sliced(ende + 1).toString();
    return s;
}

}  // namespace warmex
