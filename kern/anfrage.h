#pragma once

#include <QStringView>

namespace warmex {

struct Kontext;

/// Issues one request: on the serial line when SimModus is 0, to the simulated controller when it
/// is 1, nowhere otherwise.
void SendeAnfrage(Kontext& k, QStringView zeichen);

}  // namespace warmex
