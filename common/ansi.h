#pragma once

#include <QByteArray>
#include <QString>

namespace warmex {

/// Text files of the heating controller and of older installations are Windows-1252 with CR LF
/// line ends; every character is one byte ("°" is B0).
[[nodiscard]] QByteArray zuAnsi(QStringView text);
[[nodiscard]] QString vonAnsi(QByteArrayView bytes);

/// Reads a whole file as Windows-1252 text. False when it cannot be opened or read.
[[nodiscard]] bool leseAnsiDatei(const QString& pfad, QString& text);

/// Replaces the file at `pfad` atomically with `bytes`: on any failure the previous file stays
/// whole. False when nothing was committed.
[[nodiscard]] bool ersetzeDatei(const QString& pfad, const QByteArray& bytes);

}  // namespace warmex
