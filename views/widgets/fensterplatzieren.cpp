#include "views/widgets/fensterplatzieren.h"

namespace warmex {

void FensterPlatzieren(std::uint8_t, const QString&) {}

}  // namespace warmex
