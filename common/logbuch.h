#pragma once

#include <QString>
#include <functional>

namespace warmex {

/// Where the program's log lines go: one line per event, in English, as the journal shows them
/// under systemd. The standard one writes "warmex: " and the line to standard error, flushed at
/// once; a test puts in one that records. The windows' German texts are no log lines.
class Logbuch {
public:
    using Ziel = std::function<void(const QString& zeile)>;

    /// Standard error.
    Logbuch() = default;
    explicit Logbuch(Ziel ziel) : m_ziel(std::move(ziel)) {}

    /// One line, without the program's name and without a line end.
    void schreibe(const QString& zeile) const;

    /// "warmex: " + `zeile` on standard error: what the standard one does.
    static void aufStandardfehler(const QString& zeile);
    /// A standard one for the few places that are there before the environment, or that a test
    /// builds on their own.
    static const Logbuch& standard();

private:
    Ziel m_ziel;
};

}  // namespace warmex
