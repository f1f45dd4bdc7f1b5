#pragma once

#include <QString>

#include "kern/werte.h"

namespace warmex {

/// A V answer as it was received: the controller's date and time of its V001 line, and its
/// values in werte[1] to werte[17], each as the cycle's scan reads it from the same bytes; a
/// record the answer lacks is empty (VWert keeps the previous answer's value there). A value of
/// its own, so that a listener can keep it or hand it on.
struct VAntwort {
    QString reglerDatum;
    QString reglerZeit;
    WerteTabelle werte;
};

/// A P answer as it was received: the stamp of its P001 line, and P001 to P011 in werte[1] to
/// werte[11], a record the answer lacks empty.
struct PAntwort {
    QString reglerDatum;
    QString reglerZeit;
    WerteTabelle werte;
};

}  // namespace warmex
