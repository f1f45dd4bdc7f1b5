#pragma once

#include <QChar>
#include <optional>

namespace warmex {

/// How the controller sends a temperature: the room values in tenths of a degree, all others
/// in whole degrees. One table for every reader (the daily viewer, the value history, the
/// bridge into home automation), so that a controller with other scales changes it here.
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
