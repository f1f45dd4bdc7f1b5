#pragma once

#include <QString>
#include <QtGlobal>

namespace warmex {

/// Holds the serial device open on `handle` for this program alone: every other program that
/// asks the same of that device (another Warmex, also through another path or a link to it) is
/// refused until the handle is closed. The kernel's exclusive mode of a terminal does not hold
/// against root, and lock files differ by path; this lock is taken on the device itself. True
/// when this program has the device alone, or when the device takes no lock at all.
[[nodiscard]] bool nimmAlleinzugriff(qintptr handle);

/// Gives the device up again before its handle is closed: a copy of the handle kept open (a lost
/// pseudo terminal is held so that its number is not given away) would keep the lock.
void gibAlleinzugriffFrei(qintptr handle);

/// The text for a device that another program holds.
[[nodiscard]] QString belegtText(const QString& geraet);

}  // namespace warmex
