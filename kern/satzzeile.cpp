/*
 * Takes a record line apart by fixed offsets from its key and compares the stamps of two lines.
 * schluesselNr tells whether a key stands at a place; stempelVor and wertAn do not look for one
 * themselves, so the place must come from a find. stempelSekunden turns a stamp into a number, on
 * which inAntwortSpanne works.
 */
#include "kern/satzzeile.h"

#include <QDate>

namespace warmex {

int schluesselNr(const Textteile& text, qsizetype p, QChar familie)
{
    // The bounds come first, so that neither text[p] nor the three digits behind it are read
    // outside the text.
    if (p < 0 || p + satzzeile::SchluesselLaenge > text.size() || text[p] != familie)
        return -1;
    int nr = 0;
    for (qsizetype i = 1; i < satzzeile::SchluesselLaenge; ++i) {
        const QChar c = text[p + i];
        if (c < u'0' || c > u'9')
            return -1;
        nr = nr * 10 + (c.unicode() - u'0');
    }
    return nr;
}

QString stempelVor(const Textteile& text, qsizetype schluessel)
{
    const qsizetype a = satzAnfang(schluessel);
    return a < 0 ? QString() : text.mid(a, satzzeile::StempelLaenge);
}

std::optional<QString> wertAn(const Textteile& text, qsizetype schluessel)
{
    const qsizetype w = wertAnfang(schluessel);
    // A key at the very end puts w past the text, which counts as a value still to come.
    const qsizetype e = w > text.size() ? -1 : text.indexOf(QChar(u';'), w);
    if (e < 0)
        return std::nullopt;
    return text.mid(w, e - w);
}

namespace {

int zweiZiffern(QStringView t, qsizetype ab)
{
    const QChar a = t[ab], b = t[ab + 1];
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9')
        return -1;
    return (a.unicode() - u'0') * 10 + (b.unicode() - u'0');
}

}  // namespace

std::optional<qint64> stempelSekunden(QStringView s)
{
    if (s.size() != satzzeile::StempelLaenge || s[2] != u'.' || s[5] != u'.' || s[8] != u';' || s[11] != u':'
        || s[14] != u':')
        return std::nullopt;
    const int tag = zweiZiffern(s, 0), monat = zweiZiffern(s, 3), jahr = zweiZiffern(s, 6);
    const int h = zweiZiffern(s, 9), m = zweiZiffern(s, 12), sek = zweiZiffern(s, 15);
    if (tag < 0 || monat < 0 || jahr < 0 || h < 0 || m < 0 || sek < 0)
        return std::nullopt;
    // A controller whose clock was never set may send a day such as 00.00.00: its days are then
    // counted as if every month had 31.
    const QDate d(2000 + jahr, monat, tag);
    // Both counts grow by day, but from different origins, so a valid date and an invalid one lie
    // far apart.
    const qint64 tage = d.isValid() ? d.toJulianDay() : (qint64(jahr) * 12 + monat) * 31 + tag;
    return tage * 86400 + h * 3600 + m * 60 + sek;
}

bool inAntwortSpanne(QStringView erster, QStringView anderer)
{
    const auto a = stempelSekunden(erster), b = stempelSekunden(anderer);
    if (!a || !b)
        return true;
    return qAbs(*a - *b) <= AntwortSpanneSekunden;
}

}  // namespace warmex
