/*
 * Looks up a record's temperature scale and applies it to a raw value.
 */
#include "kern/skalen.h"

#include "kern/satztabelle.h"

namespace warmex {

std::optional<Skala> temperaturSkala(QChar familie, int nr)
{
    const Satz* s = findeSatz(familie, nr);
    return s ? s->skala : std::nullopt;
}

std::optional<double> inGrad(QChar familie, int nr, double wert)
{
    const std::optional<Skala> s = temperaturSkala(familie, nr);
    if (!s)
        return std::nullopt;
    // A raw 44 becomes 4.4 in tenths and stays 44 in whole degrees.
    return *s == Skala::Zehntel ? wert / 10 : wert;
}

}  // namespace warmex
