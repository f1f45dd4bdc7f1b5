#pragma once
// Shared by the fuzz targets: a failed property stops the run, so libFuzzer keeps the input.
#include <QDir>
#include <QString>
#include <cstdlib>
#include <unistd.h>

namespace warmex {

inline void pruefe(bool ok)
{
    if (!ok)
        std::abort();
}

/// A scratch file of this fuzzing process in the temporary folder.
inline QString tempDatei(const QString& name, const QString& endung)
{
    return QDir::temp().filePath(name + u'-' + QString::number(getpid()) + endung);
}

}  // namespace warmex
