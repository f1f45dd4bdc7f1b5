#pragma once

#include <QStringView>
#include <span>

namespace warmex {

/// A step of the controller's hot-water or heating sequence, as the main window shows it: the
/// caption for the step's value and, where the step has one, the caption of its time.
struct Schritt {
    const char16_t* wert;
    const char16_t* text;
    const char16_t* zeit;  ///< nullptr: the step shows no time
    const char16_t* einheit;  ///< the time's unit, "min" or "s"; nullptr without a time
};

/// The hot-water steps (V012, its time V013) and the heating steps (V016, its time V017).
[[nodiscard]] std::span<const Schritt> wasserSchritte();
[[nodiscard]] std::span<const Schritt> heizSchritte();

/// The step whose value is `wert`, or nullptr.
[[nodiscard]] const Schritt* findeSchritt(std::span<const Schritt> schritte, QStringView wert);

}  // namespace warmex
