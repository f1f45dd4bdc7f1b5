#pragma once

#include <QChar>
#include <optional>

namespace warmex {

/// How the controller sends a temperature: the room values in tenths of a degree, all others
/// in whole degrees. Each record's scale stands in the table of records (kern/satztabelle.h).
enum class Skala {
    Zehntel,
    Grad,
};

/// The scale of the temperature record `familie` + `nr` ("V001", "A009", "P010"), or nothing
/// when the record holds no temperature.
[[nodiscard]] std::optional<Skala> temperaturSkala(QChar familie, int nr);

/// A value of the record in degrees Celsius; nothing when the record holds no temperature.
[[nodiscard]] std::optional<double> inGrad(QChar familie, int nr, double wert);

}  // namespace warmex
