#pragma once

#include <QString>
#include <QStringList>

namespace warmex {

struct Umgebung;

/// Shows `text` in an error box with an OK button only and then ends the program with a
/// non-zero status. `logZeilen`, the same in the log's English, go to the log first, for runs
/// without a desktop.
void zeigeFehlerUndEnde(Umgebung& umgebung, const QString& text, const QStringList& logZeilen,
                        const QString& titel = {});

/// Fills in the production behaviour where the environment leaves it open: a message box, and
/// std::exit.
void setzeStandardMeldungen(Umgebung& umgebung);

}  // namespace warmex
