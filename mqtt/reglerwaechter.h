#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace warmex {

class Schnittstelle;

/// Whether the controller is connected, as home automation is told: the line is open (or the
/// controller is the simulated one) and an answer has come within the limit. A lost line counts
/// at once; a silent one after the limit.
class Reglerwaechter final : public QObject {
    Q_OBJECT

public:
    /// A minute without any answer: three missed pushes or polls at 20 s apart.
    static constexpr std::chrono::milliseconds StandardGrenze{60000};

    Reglerwaechter(const Schnittstelle& com, bool simulation, std::chrono::milliseconds grenze = StandardGrenze,
                   QObject* parent = nullptr);

    [[nodiscard]] bool verbunden() const { return m_verbunden; }

public Q_SLOTS:
    /// A complete answer has arrived.
    void antwort();

Q_SIGNALS:
    void verbundenGeaendert(bool verbunden);

private:
    void pruefe();

    const Schnittstelle& m_com;
    bool m_simulation;
    QTimer m_stille;
    bool m_verbunden = false;
};

}  // namespace warmex
