/*
 * Supplies the combo boxes with their fixed choices and with the text for the current value.
 * parameterBoxen builds its table once, on the first call, and parameterText uses a box's
 * parameter record to pick the value out of PWert.
 */
#include "views/parameter.h"

namespace warmex {

namespace {

// Twelve half-hour steps: i / 2 adds the hours and an odd i the 30 minutes, so from 4 the last
// entry (i = 11) is 4 + 5 = "09:30:00". Nothing wraps at midnight, so vonStunde must not exceed
// 18.
QStringList halbeStunden(int vonStunde)
{
    QStringList liste;
    for (int i = 0; i < 12; ++i)
        liste << QStringLiteral("%1:%2:00")
                     .arg(vonStunde + i / 2, 2, 10, QChar(u'0'))
                     .arg(i % 2 ? 30 : 0, 2, 10, QChar(u'0'));
    return liste;
}

}  // namespace

const std::array<ParameterBox, 11>& parameterBoxen()
{
    static const std::array<ParameterBox, 11> boxen = [] {
        const QStringList morgens = halbeStunden(4);  // 04:00:00 ... 09:30:00
        const QStringList abends = halbeStunden(17);  // 17:00:00 ... 22:30:00
        const QStringList minuten
            = {QStringLiteral("60"),  QStringLiteral("90"),  QStringLiteral("120"), QStringLiteral("150"),
               QStringLiteral("180"), QStringLiteral("210"), QStringLiteral("240")};
        // The rows run from P001 to P011, so index n holds parameter n + 1, whatever the box's
        // name.
        return std::array<ParameterBox, 11>{{
            {QStringLiteral("Combo6"), satz(u'P', 1), morgens},
            {QStringLiteral("Combo7"), satz(u'P', 2), abends},
            {QStringLiteral("Combo1"), satz(u'P', 3), {"35", "40", "45", "50", "55", "60"}},
            {QStringLiteral("Combo2"), satz(u'P', 4), {"10", "15", "20"}},
            {QStringLiteral("Combo3"), satz(u'P', 5), {"10", "15", "20", "25", "30"}},
            {QStringLiteral("Combo4"), satz(u'P', 6), minuten},
            {QStringLiteral("Combo5"), satz(u'P', 7), minuten + QStringList{"270", "300"}},
            {QStringLiteral("Combo8"), satz(u'P', 8), morgens},
            {QStringLiteral("Combo9"), satz(u'P', 9), abends},
            {QStringLiteral("Combo10"), satz(u'P', 10), {"18.0", "19.0", "20.0", "21.0", "22.0", "23.0", "24.0"}},
            {QStringLiteral("Combo11"),
             satz(u'P', 11),
             {"16.0", "16.5", "17.0", "17.5", "18.0", "18.5", "19.0", "19.5"}},
        }};
    }();
    return boxen;
}

QString parameterText(const ParameterBox& box, const WerteTabelle& PWert)
{
    // PWert is indexed by the parameter number itself, P001 at 1, not by the box's place in the
    // table.
    return anzeigeText(box.parameter, PWert[static_cast<std::size_t>(box.parameter.nr())]);
}

}  // namespace warmex
