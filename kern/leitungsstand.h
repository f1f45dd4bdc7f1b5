#pragma once

#include <QDateTime>
#include <QString>

namespace warmex {

/// The line as its receivers show it: lost since when and why, where it comes from, and whether
/// the simulated controller stands in its place, and the port's setting.
struct Leitungsstand {
    bool verloren = false;
    QDateTime seit;
    QString grund;
    QString herkunft;
    bool simulation = false;
    /// The port's setting as the "Kopplung" button names it ("19200,N,8,1").
    QString einstellung;

    friend bool operator==(const Leitungsstand&, const Leitungsstand&) = default;
};

}  // namespace warmex
