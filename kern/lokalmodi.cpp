/*
 * Keeps the mode and device flags in Zustand, -1 for on and 0 for off; the switch functions count
 * switch-ons, and minutenSchritt reads the same device flags to add running minutes.
 */
#include "kern/lokalmodi.h"

#include "kern/zustand.h"

#include <limits>

namespace warmex {

std::int16_t WechsleBetrieb(Zustand& z, int art)
{
    std::int32_t* flag = nullptr;
    switch (art) {
    case 1:
        flag = &z.WinterEin;
        break;
    case 2:
        flag = &z.NotEin;
        break;
    case 4:
        flag = &z.SommerEin;
        break;
    default:
        return 0;
    }
    if (*flag == 0) {
        // Clearing all three also clears the chosen flag, so it is set afterwards: art 2 during
        // winter leaves WinterEin 0 and NotEin -1.
        z.WinterEin = z.NotEin = z.SommerEin = 0;
        *flag = -1;
        return -1;
    }
    *flag = 0;
    return 0;
}

namespace {

// A daily file may load a counter near the top of its range; it stops there instead of
// wrapping into a negative figure.
void zaehle(std::int32_t& zaehler)
{
    if (zaehler < std::numeric_limits<std::int32_t>::max())
        ++zaehler;
}

std::int16_t schalten(const Zustand& z, int ein, std::int32_t& flag, std::int32_t& schaltungen)
{
    // Checked before ein, so outside winter even a 0 leaves flag and count untouched.
    if (z.WinterEin != -1)
        return 0;
    if (ein == -1) {
        flag = -1;
        zaehle(schaltungen);
        return -1;
    }
    // Any other value, such as 1, changes nothing, so a returned 0 does not prove the device is
    // off.
    if (ein == 0)
        flag = 0;
    return 0;
}

}  // namespace

std::int16_t BrennerSchalten(Zustand& z, int ein) { return schalten(z, ein, z.BrennerEin, z.BrennerSchaltungen); }

std::int16_t HeizpumpeSchalten(Zustand& z, int ein) { return schalten(z, ein, z.HeizpumpeEin, z.HeizpumpeSchaltungen); }

std::int16_t WasserpumpeSchalten(Zustand& z, int ein)
{
    return schalten(z, ein, z.WasserpumpeEin, z.WasserpumpeSchaltungen);
}

void minutenSchritt(Zustand& z)
{
    if (z.BrennerEin == -1)
        zaehle(z.BrennerMinuten);
    if (z.HeizpumpeEin == -1)
        zaehle(z.HeizpumpeMinuten);
    if (z.WasserpumpeEin == -1)
        zaehle(z.WasserpumpeMinuten);
}

}  // namespace warmex
