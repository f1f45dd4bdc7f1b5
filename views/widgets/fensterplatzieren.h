#pragma once

#include <QString>
#include <cstdint>

namespace warmex {

/// Finds a top-level window of this program by its title, or the active window when `titel` is
/// empty, and closes it or places it (centre or a corner), optionally topmost.
void FensterPlatzieren(std::uint8_t modus, const QString& titel = {});

}  // namespace warmex
