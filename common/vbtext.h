#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

namespace warmex {

/// Numeric reading of text: leading blanks skipped, the longest leading decimal number (sign,
/// digits, one decimal point) taken; text without one gives 0. A number beyond the range of a
/// double gives infinity with its sign, so that range checks refuse it instead of reading 0; one
/// too close to 0 for a double gives 0.
[[nodiscard]] double Val(QStringView text);

/// Round to the nearest whole number, halves to the even neighbour. Values beyond the 64-bit
/// range saturate.
[[nodiscard]] std::int64_t rundeGerade(double wert);

/// Whole number in sign-column form: one leading blank when not negative (" 5", "-3").
[[nodiscard]] QString vorzeichenSpalte(std::int64_t zahl);

/// Whole number with at least `stellen` digits, zero-padded; a minus sign goes in front of the
/// zeros ("0034", "-0005", "12345").
[[nodiscard]] QString mitNullen(std::int64_t zahl, int stellen);

/// A number written in its shortest decimal form with a leading blank when not negative
/// (" 19200", " 1.5", "-2").
[[nodiscard]] QString zahlMitVorzeichenSpalte(double zahl);

}  // namespace warmex
