#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "kern/werte.h"

namespace warmex {

/// One combo box of the parameter view: the box, the parameter it shows, whether that is a time
/// of day, and the usual settings offered in its list.
struct ParameterBox {
    QString name;
    int parameter;  ///< index into PWert: 1 for P001 ... 11 for P011
    bool zeit;
    QStringList eintraege;
};

/// The eleven boxes in the order the view fills and refreshes them: Combo6, Combo7, Combo1 to
/// Combo5, Combo8 to Combo11.
[[nodiscard]] const std::array<ParameterBox, 11>& parameterBoxen();

/// The text a box shows for the current parameters: times normalised, other values as received.
[[nodiscard]] QString parameterText(const ParameterBox& box, const WerteTabelle& PWert);

}  // namespace warmex
