#include "views/parameter.h"

namespace warmex {

namespace {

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
        return std::array<ParameterBox, 11>{{
            {QStringLiteral("Combo6"), 1, true, morgens},
            {QStringLiteral("Combo7"), 2, true, abends},
            {QStringLiteral("Combo1"), 3, false, {"35", "40", "45", "50", "55", "60"}},
            {QStringLiteral("Combo2"), 4, false, {"10", "15", "20"}},
            {QStringLiteral("Combo3"), 5, false, {"10", "15", "20", "25", "30"}},
            {QStringLiteral("Combo4"), 6, false, minuten},
            {QStringLiteral("Combo5"), 7, false, minuten + QStringList{"270", "300"}},
            {QStringLiteral("Combo8"), 8, true, morgens},
            {QStringLiteral("Combo9"), 9, true, abends},
            {QStringLiteral("Combo10"), 10, false, {"18.0", "19.0", "20.0", "21.0", "22.0", "23.0", "24.0"}},
            {QStringLiteral("Combo11"), 11, false, {"16.0", "16.5", "17.0", "17.5", "18.0", "18.5", "19.0", "19.5"}},
        }};
    }();
    return boxen;
}

QString parameterText(const ParameterBox& box, const WerteTabelle& PWert)
{
    const QString& wert = PWert[static_cast<std::size_t>(box.parameter)];
    return box.zeit ? Zeitnormierung(wert) : wert;
}

}  // namespace warmex
