#pragma once

#include <cstdint>

namespace warmex {

/// What a placement code asks for, from its low five bits.
enum class FensterAktion { Nichts, Schliessen, Platzieren };

[[nodiscard]] FensterAktion aktionFuer(std::uint8_t modus);

/// Whether the window is to be kept above all others: bit 0x20, or 0x40 with the top-right action.
[[nodiscard]] bool zuoberstFuer(std::uint8_t modus);

/// The screen as the placement sees it: size in twips and twips per pixel in each direction.
struct Bildschirm {
    double breiteTwips = 0;
    double hoeheTwips = 0;
    double twipsProPixelX = 15;
    double twipsProPixelY = 15;
};

struct Platz {
    int x = 0;
    int y = 0;
    friend bool operator==(const Platz&, const Platz&) = default;
};

/// Top-left corner, in pixels, for a window of `breite` x `hoehe` pixels (outer size). Only
/// meaningful when aktionFuer(modus) is Platzieren; other codes give 0, 0.
[[nodiscard]] Platz platzFuer(std::uint8_t modus, int breite, int hoehe, const Bildschirm& schirm);

}  // namespace warmex
