#pragma once

#include <cstdint>

namespace warmex {

struct Zustand;

// The local model of the main window's mode and on/off buttons. Nothing here reaches the
// controller.

/// art 1 winter, 2 emergency, 4 summer: sets that flag and clears the others, or clears it when
/// it was set. Returns the flag's new state; any other art changes nothing and returns 0.
std::int16_t WechsleBetrieb(Zustand& z, int art);

/// ein -1 switches on (and counts a switch-on), 0 switches off; only while WinterEin is -1.
/// Returns -1 after switching on, else 0.
std::int16_t BrennerSchalten(Zustand& z, int ein);
std::int16_t HeizpumpeSchalten(Zustand& z, int ein);
std::int16_t WasserpumpeSchalten(Zustand& z, int ein);

/// Called every 60th cycle: one more minute for every device marked on.
void minutenSchritt(Zustand& z);

}  // namespace warmex
