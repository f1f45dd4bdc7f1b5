#pragma once

#include <QString>
#include <cstdint>

class QWidget;
class QScreen;

namespace warmex {

struct Bildschirm;

/// Finds a top-level window of this program by its title, or the active window when `titel` is
/// empty, and closes it or places it (centre or a corner), optionally topmost. A code that names
/// no action, or a title that names no window, leaves everything as it is.
void FensterPlatzieren(std::uint8_t modus, const QString& titel = {});

/// The top-level window FensterPlatzieren works on: the first shown window with this title
/// (a hidden one when no shown one has it), or the active window for an empty title.
[[nodiscard]] QWidget* zielFenster(const QString& titel);

/// A screen in the terms of the placement arithmetic.
[[nodiscard]] Bildschirm bildschirmVon(const QScreen& screen);

}  // namespace warmex
