/*
 * Writes one line to standard error in the local 8-bit encoding.
 */
#include "common/meldezeile.h"

#include <cstdio>

namespace warmex {

void meldeZeile(const QString& text)
{
    std::fprintf(stderr, "warmex: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace warmex
