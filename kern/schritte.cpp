/*
 * Holds two fixed caption tables, one per sequence, and a linear search that works on either. The
 * tables have static storage, so the spans and the pointers into them stay valid for the whole
 * run.
 */
#include "kern/schritte.h"

namespace warmex {

namespace {

constexpr Schritt Wasser[] = {
    {u"0", u"Step: Wasser aus", nullptr, nullptr},
    {u"1", u"Step: Vorlauf Pumpe", u"Zeit: [sec] ", u"s"},
    {u"2", u"Step: Brenner ein", u"Zeit: [min] ", u"min"},
    {u"3", u"Step: Nachlauf", u"Zeit: [sec] ", u"s"},
    {u"4", u"Step: Pause - Brenner", u"Zeit: [min] ", u"min"},
    {u"5", u"Step: Warten - Temperatur", u"Zeit: [min] ", u"min"},
};

constexpr Schritt Heizen[] = {
    {u"0", u"Step: Warmex aus", nullptr, nullptr},
    {u"1", u"Step: Betriebszeit", u"Zeit: [min] ", u"min"},
    {u"2", u"Step: Pausenzeit", u"Zeit: [min] ", u"min"},
    {u"3", u"Step: Wartezeit", u"Zeit: [min] ", u"min"},
};

}  // namespace

std::span<const Schritt> wasserSchritte() { return Wasser; }
std::span<const Schritt> heizSchritte() { return Heizen; }

// Compares the whole text, so "01" or " 1" finds no step and the caller must handle the nullptr.
const Schritt* findeSchritt(std::span<const Schritt> schritte, QStringView wert)
{
    for (const Schritt& s : schritte) {
        if (wert == QStringView(s.wert))
            return &s;
    }
    return nullptr;
}

}  // namespace warmex
