#include "kern/satztabelle.h"

#include "kern/werte.h"

namespace warmex {

namespace {

/// What the lookups and the readers rely on; a row that breaks it does not build.
constexpr bool stimmig(std::span<const Satz> familie)
{
    for (std::size_t i = 0; i < familie.size(); ++i) {
        const Satz& s = familie[i];
        // findeSatz counts from the first number.
        if (s.familie() != familie.front().familie() || s.nr() != familie.front().nr() + int(i))
            return false;
        // Every temperature has a scale, and only temperatures.
        if ((s.art == Satzart::Temperatur) != s.skala.has_value())
            return false;
        // An entity reads its value from the record's key.
        if (s.entitaet && !s.schluessel)
            return false;
        // A step's time stands in the record after it.
        if (s.art == Satzart::Schritt && (i + 1 == familie.size() || familie[i + 1].art != Satzart::Schrittzeit))
            return false;
        // A mode has a caption for both of its values, "1" and "0".
        if (s.art == Satzart::Betrieb
            && (s.beschriftungen.size() != 2 || std::u16string_view(s.beschriftungen[0].wert) != u"1"
                || std::u16string_view(s.beschriftungen[1].wert) != u"0"))
            return false;
        // A family's records go into one message: no key twice.
        for (std::size_t j = 0; j < i; ++j) {
            if (s.schluessel && familie[j].schluessel
                && std::string_view(s.schluessel) == std::string_view(familie[j].schluessel))
                return false;
        }
    }
    return true;
}

static_assert(stimmig(satzdaten::P) && stimmig(satzdaten::V) && stimmig(satzdaten::A));
static_assert(satzdaten::stelle(satzdaten::V, LetzterVSatz) >= 0 && satzdaten::stelle(satzdaten::P, LetzterPSatz) >= 0);

}  // namespace

const Beschriftung* findeBeschriftung(const Satz& satz, QStringView wert)
{
    for (const Beschriftung& b : satz.beschriftungen) {
        if (wert == QStringView(b.wert))
            return &b;
    }
    return nullptr;
}

QString anzeigeText(const Satz& satz, const QString& wert)
{
    return satz.art == Satzart::Uhrzeit ? Zeitnormierung(wert) : wert;
}

}  // namespace warmex
