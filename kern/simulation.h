#pragma once

#include <QString>
#include <QStringView>

namespace warmex {

class EmpfangsPuffer;

/// The canned answer of the simulated controller to "A", "V" or "P"; empty for anything else.
[[nodiscard]] QString simAntwortText(QStringView zeichen);

/// Replaces the whole receive buffer with the canned answer (caret at the start).
void SimAntwort(EmpfangsPuffer& puffer, QStringView zeichen);

}  // namespace warmex
