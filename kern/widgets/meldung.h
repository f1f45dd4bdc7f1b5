#pragma once

#include <QString>

namespace warmex {

struct Umgebung;

/// Shows `text` in an error box with an OK button only and then ends the program with a
/// non-zero status. The text also goes to standard error, for runs without a desktop, each of its
/// lines behind "warmex: ".
void zeigeFehlerUndEnde(Umgebung& umgebung, const QString& text, const QString& titel = {});

/// Fills in the production behaviour where the environment leaves it open: a message box, and
/// std::exit.
void setzeStandardMeldungen(Umgebung& umgebung);

}  // namespace warmex
