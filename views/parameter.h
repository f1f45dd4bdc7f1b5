#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "kern/satztabelle.h"
#include "kern/werte.h"

namespace warmex {

/// One combo box of the parameter view: the box, the parameter it shows, and the usual settings
/// offered in its list.
struct ParameterBox {
    QString name;
    const Satz& parameter;  ///< P001 ... P011
    QStringList eintraege;
};

/// The eleven boxes in the order the view fills and refreshes them: Combo6, Combo7, Combo1 to
/// Combo5, Combo8 to Combo11.
[[nodiscard]] const std::array<ParameterBox, 11>& parameterBoxen();

/// The text a box shows for the current parameters: times of day normalised, other values as
/// received.
[[nodiscard]] QString parameterText(const ParameterBox& box, const WerteTabelle& PWert);

}  // namespace warmex
