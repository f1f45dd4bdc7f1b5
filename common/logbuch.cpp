/*
 * Hands each log line to the target it was built with, else to standard error.
 */
#include "common/logbuch.h"

#include <cstdio>

namespace warmex {

void Logbuch::schreibe(const QString& zeile) const
{
    if (m_ziel)
        m_ziel(zeile);
    else
        aufStandardfehler(zeile);
}

void Logbuch::aufStandardfehler(const QString& zeile)
{
    std::fprintf(stderr, "warmex: %s\n", zeile.toLocal8Bit().constData());
    std::fflush(stderr);
}

const Logbuch& Logbuch::standard()
{
    // Built on first use, then shared by all callers.
    static const Logbuch logbuch;
    return logbuch;
}

}  // namespace warmex
