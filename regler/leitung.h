#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QString>
#include <memory>

namespace warmex::regler {

/// The emulator's end of the serial line.
class Leitung : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Writes as much of `bytes` as the line takes now: the number written, 0 when the line is
    /// full for the moment, -1 when it is gone.
    virtual qint64 schreibe(QByteArrayView bytes) = 0;
    /// How many bytes written earlier still wait unread (as far as the line can tell).
    [[nodiscard]] virtual qint64 unGelesen() const { return 0; }
    /// How many bytes have been written so far.
    [[nodiscard]] virtual qint64 geschrieben() const { return 0; }
    /// Drops output that nobody read.
    virtual void verwirfUngelesenes() {}
    /// The path the program opens.
    [[nodiscard]] virtual QString pfad() const = 0;

Q_SIGNALS:
    void empfangen(const QByteArray& bytes);
    void verloren(const QString& grund);
};

/// A new pseudo terminal; the program opens its slave side. The emulator keeps a handle of the
/// slave itself, so that the line survives the program closing and reopening it and output does
/// not flow back as echo before the program has set the line up.
class PtyLeitung final : public Leitung {
    Q_OBJECT

public:
    /// Nothing, with `fehler` set, when no pseudo terminal can be had.
    static std::unique_ptr<PtyLeitung> oeffne(QString& fehler);
    ~PtyLeitung() override;

    qint64 schreibe(QByteArrayView bytes) override;
    [[nodiscard]] qint64 unGelesen() const override;
    [[nodiscard]] qint64 geschrieben() const override { return m_geschrieben; }
    void verwirfUngelesenes() override;
    [[nodiscard]] QString pfad() const override { return m_pfad; }

private:
    PtyLeitung(int master, int slave, QString pfad);
    void lies();

    int m_master = -1;
    int m_slave = -1;
    QString m_pfad;
    QSocketNotifier m_lesen;
    qint64 m_geschrieben = 0;
};

/// A real serial device at 19200,N,8,1 (for a controller stand-in on a null-modem cable).
class GeraetLeitung final : public Leitung {
    Q_OBJECT

public:
    static std::unique_ptr<GeraetLeitung> oeffne(const QString& geraet, QString& fehler);

    qint64 schreibe(QByteArrayView bytes) override;
    [[nodiscard]] QString pfad() const override { return m_pfad; }

private:
    GeraetLeitung() = default;

    QSerialPort m_port{this};
    QString m_pfad;  // as given: portName() drops the /dev/ of a device
};

}  // namespace warmex::regler
