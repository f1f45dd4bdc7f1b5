#include "views/platzierung.h"

#include <cmath>

#include "common/vbtext.h"

namespace warmex {

namespace {

constexpr std::uint8_t aktionsBits = 0x1F;
constexpr std::uint8_t zuoberstBit = 0x20;
constexpr std::uint8_t obenAbstandBit = 0x40;

enum : std::uint8_t { Schliessen = 0, Mitte = 1, ObenRechts = 2, ObenLinks = 4, UntenRechts = 8, UntenLinks = 16 };

// The 28-pixel top applies to the top-right action alone, and only when 0x20 is not also set.
bool obenAbstand(std::uint8_t modus)
{
    return (modus & aktionsBits) == ObenRechts && (modus & obenAbstandBit) && !(modus & zuoberstBit);
}

int ganz(double wert) { return static_cast<int>(rundeGerade(wert)); }

}  // namespace

FensterAktion aktionFuer(std::uint8_t modus)
{
    switch (modus & aktionsBits) {
    case Schliessen:
        return FensterAktion::Schliessen;
    case Mitte:
    case ObenRechts:
    case ObenLinks:
    case UntenRechts:
    case UntenLinks:
        return FensterAktion::Platzieren;
    default:
        return FensterAktion::Nichts;
    }
}

bool zuoberstFuer(std::uint8_t modus) { return (modus & zuoberstBit) || obenAbstand(modus); }

Platz platzFuer(std::uint8_t modus, int breite, int hoehe, const Bildschirm& schirm)
{
    // The pixel factors are taken as whole numbers; the screen size stays in floating point, so
    // the centre can fall on a half pixel and is then rounded to the even neighbour.
    const double tx = static_cast<double>(rundeGerade(schirm.twipsProPixelX));
    const double ty = static_cast<double>(rundeGerade(schirm.twipsProPixelY));
    if (tx <= 0 || ty <= 0)
        return {};
    const double sw = schirm.breiteTwips / tx;
    const double sh = schirm.hoeheTwips / ty;
    switch (modus & aktionsBits) {
    case Mitte:
        return {ganz((sw - breite) / 2), ganz((sh - hoehe) / 2)};
    case ObenRechts:
        return {ganz(sw - breite), obenAbstand(modus) ? 28 : 0};
    case UntenRechts:
        return {ganz(sw - breite), ganz(sh - hoehe)};
    case UntenLinks:
        return {0, ganz(sh - hoehe)};
    default:
        return {};
    }
}

}  // namespace warmex
