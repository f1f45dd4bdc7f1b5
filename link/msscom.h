#pragma once

#include <cstdint>

namespace warmex {

struct Zustand;
class Schnittstelle;

/// Port table defaults (the current entry's protocol the simulation's when SimModus is 1), settings
/// "19200,N,8,1", open COM1, line counter to 1.
std::int16_t SchnittstelleInit(Zustand& zustand, Schnittstelle& com);
/// Closes the line.
void SchnittstelleEnde(Schnittstelle& com);

}  // namespace warmex
