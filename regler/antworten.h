#pragma once

#include <QChar>
#include <QStringList>

namespace warmex::regler {

class Anlage;

/// The controller's answer to a request letter, one record line (with CR LF) per entry, stamped
/// with the plant's clock: "P" the parameters P001 to P011, "V" the variables V001 to V017, "A"
/// the previous day's summary A000 (its date) to A017. Any other letter gets no answer.
[[nodiscard]] QStringList antwortAuf(QChar anfrage, const Anlage& anlage);

}  // namespace warmex::regler
