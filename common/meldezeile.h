#pragma once

#include <QString>

namespace warmex {

/// "warmex: " + text on standard error, as one line, flushed at once: the program's log line.
void meldeZeile(const QString& text);

}  // namespace warmex
