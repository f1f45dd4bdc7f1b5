#pragma once

#include <QString>
#include <QStringList>

namespace warmex {

// File access of the year archive. A list of text lines stands for the hidden list boxes of the
// year windows; reading an index the list does not have yields "".

/// Empties `liste`, then appends every line of the file (Windows-1252). A line ends at CR; an
/// LF right after it belongs to the line end; a lone LF is an ordinary character; the last line
/// counts without a line end. False, with the list empty, when the file is missing, no regular
/// file, larger than GroessteJahresdatei or cannot be read.
bool Load_Liste(const QString& pfad, QStringList& liste);

/// Replaces the existing file by entries 0 to 13 of `liste`, each followed by CR LF: always
/// exactly 14 lines. False, and nothing written, when the file does not exist, is a symbolic
/// link, or the write fails; the old file then stays whole.
bool Save_Liste(const QString& pfad, const QStringList& liste);

}  // namespace warmex
