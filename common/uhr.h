#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <cstdint>

namespace warmex {

/// The PC clock, injected so that tests can fix the time.
class Uhr {
public:
    virtual ~Uhr() = default;
    [[nodiscard]] virtual QDateTime jetzt() const = 0;
    /// A free-running millisecond count (wraps at 32 bits).
    [[nodiscard]] virtual std::uint32_t millisekunden() const = 0;
};

class SystemUhr final : public Uhr {
public:
    SystemUhr() { m_start.start(); }
    [[nodiscard]] QDateTime jetzt() const override { return QDateTime::currentDateTime(); }
    [[nodiscard]] std::uint32_t millisekunden() const override { return static_cast<std::uint32_t>(m_start.elapsed()); }

private:
    QElapsedTimer m_start;
};

/// A clock that stands still until it is set.
class FesteUhr final : public Uhr {
public:
    explicit FesteUhr(QDateTime zeit = QDateTime(QDate(2011, 7, 1), QTime(8, 4, 41)), std::uint32_t ms = 0)
        : m_zeit(std::move(zeit)), m_ms(ms)
    {}
    [[nodiscard]] QDateTime jetzt() const override { return m_zeit; }
    [[nodiscard]] std::uint32_t millisekunden() const override { return m_ms; }
    void stellen(QDateTime zeit, std::uint32_t ms = 0)
    {
        m_zeit = std::move(zeit);
        m_ms = ms;
    }

private:
    QDateTime m_zeit;
    std::uint32_t m_ms = 0;
};

}  // namespace warmex
