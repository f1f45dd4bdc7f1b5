#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace warmex {

/// One record line of the controller: "dd.mm.yy;hh:mm:ss;ID;value;description" + CR LF. The
/// identifier is a family letter and three digits; the value holds no ";".
struct Satz {
    QString datum;  ///< "dd.mm.yy", as sent
    QString zeit;  ///< "hh:mm:ss", as sent
    QString kennung;
    QString wert;
    QString beschreibung;

    friend bool operator==(const Satz&, const Satz&) = default;
};

/// The record's identifier: family letter and number with three digits ("V001").
[[nodiscard]] QString satzKennung(QChar familie, int nummer);

/// One record line with its CR LF, stamped with `zeitpunkt` ("dd.mm.yy" and "hh:mm:ss").
[[nodiscard]] QString formatiereSatz(const QDateTime& zeitpunkt, QStringView kennung, QStringView wert,
                                     QStringView beschreibung);

/// Reads one record line (with or without its CR LF). Nothing when the fixed fields are not in
/// place: two-digit date and time fields, an identifier of a capital letter and three digits, and
/// the ";" that closes the value. The description is the rest of the line and may hold ";".
[[nodiscard]] std::optional<Satz> leseSatz(QStringView zeile);

}  // namespace warmex
