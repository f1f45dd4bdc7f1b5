#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace warmex {

/// Text files of the heating controller and of older installations are Windows-1252 with CR LF
/// line ends; every character is one byte ("°" is B0).
[[nodiscard]] QByteArray zuAnsi(QStringView text);
[[nodiscard]] QString vonAnsi(QByteArrayView bytes);

/// The lines of a text file: a line ends at CR, an LF right after it belongs to the line end, a
/// lone LF is an ordinary character, and a last line without a line end counts.
[[nodiscard]] QStringList textZeilen(QStringView text);

}  // namespace warmex
