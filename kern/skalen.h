#pragma once

#include <QChar>
#include <optional>

#include "kern/satztabelle.h"

namespace warmex {

/// The scale of the temperature record `familie` + `nr` ("V001", "A009", "P010"), or nothing
/// when the record holds no temperature.
[[nodiscard]] std::optional<Skala> temperaturSkala(QChar familie, int nr);

/// A value of the record in degrees Celsius; nothing when the record holds no temperature.
[[nodiscard]] std::optional<double> inGrad(QChar familie, int nr, double wert);

}  // namespace warmex
