#include "kern/skalen.h"

#include <array>

namespace warmex {

namespace {

struct Temperaturbereich {
    char16_t familie;
    int von;
    int bis;
    Skala skala;
};

constexpr std::array<Temperaturbereich, 7> Temperaturen{{
    {u'V', 1, 1, Skala::Zehntel},  // room
    {u'V', 2, 4, Skala::Grad},  // outside, hot water, flow
    {u'V', 14, 15, Skala::Grad},  // the flow's lower and upper limit
    {u'A', 6, 8, Skala::Zehntel},  // room: minimum, maximum, at 8 o'clock
    {u'A', 9, 17, Skala::Grad},  // outside, hot water, flow: the same three each
    {u'P', 3, 3, Skala::Grad},  // hot water set point
    {u'P', 10, 11, Skala::Grad},  // room set points by day and by night
}};

}  // namespace

std::optional<Skala> temperaturSkala(QChar familie, int nr)
{
    for (const Temperaturbereich& t : Temperaturen) {
        if (familie == QChar(t.familie) && nr >= t.von && nr <= t.bis)
            return t.skala;
    }
    return std::nullopt;
}

std::optional<double> inGrad(QChar familie, int nr, double wert)
{
    const std::optional<Skala> s = temperaturSkala(familie, nr);
    if (!s)
        return std::nullopt;
    return *s == Skala::Zehntel ? wert / 10 : wert;
}

}  // namespace warmex
