#pragma once

#include <QString>

#include "kern/werte.h"

namespace warmex {

/// A V answer as it was received: the controller's date and time of its V001 line, and its
/// values in werte[1] to werte[16] (a record the answer lacks keeps the previous answer's value,
/// as in VWert). A value of its own, so that a listener can keep it or hand it on.
struct VAntwort {
    QString reglerDatum;
    QString reglerZeit;
    WerteTabelle werte;
};

/// A P answer as it was received: the stamp of its P001 line, and P001 to P011 in werte[1] to
/// werte[11].
struct PAntwort {
    QString reglerDatum;
    QString reglerZeit;
    WerteTabelle werte;
};

}  // namespace warmex
