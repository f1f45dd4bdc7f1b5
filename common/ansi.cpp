#include "common/ansi.h"

namespace warmex {

namespace {

// Bytes 80 to 9F; the five bytes without a character of their own stand for the control
// characters of the same number, as on Windows, so that every byte survives a round trip.
constexpr char16_t hochTabelle[32]
    = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
       0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
       0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char ersatz = 0x1A;  // for characters the code page does not hold

char zuByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (hochTabelle[i] == c)
            return char(0x80 + i);
    return ersatz;
}

}  // namespace

QByteArray zuAnsi(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character outside the basic plane is one character, so it gets one substitute.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        out[n++] = zuByte(c.unicode());
    }
    out.truncate(n);
    return out;
}

QString vonAnsi(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* z = out.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *z++ = QChar(u >= 0x80 && u < 0xA0 ? hochTabelle[u - 0x80] : char16_t(u));
    }
    return out;
}

QStringList textZeilen(QStringView text)
{
    QStringList zeilen;
    qsizetype anfang = 0;
    while (anfang < text.size()) {
        qsizetype ende = text.indexOf(u'\r', anfang);
        if (ende < 0)
            ende = text.size();
        zeilen.append(text.mid(anfang, ende - anfang).toString());
        anfang = ende + 1;
        if (anfang < text.size() && text[anfang] == u'\n')
            ++anfang;
    }
    return zeilen;
}

}  // namespace warmex
