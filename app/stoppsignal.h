#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace warmex {

/// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, a closed terminal) as a Qt signal,
/// delivered by the event loop between two cycles, so that a stop never cuts a cycle (and a daily
/// file) short. One at a time per process.
class StoppSignal final : public QObject {
    Q_OBJECT

public:
    explicit StoppSignal(QObject* parent = nullptr);
    ~StoppSignal() override;

Q_SIGNALS:
    /// `name`: "SIGTERM", "SIGINT" or "SIGHUP".
    void empfangen(const QString& name);

private:
    void lies();

    std::unique_ptr<QSocketNotifier> m_notiz;
};

}  // namespace warmex
