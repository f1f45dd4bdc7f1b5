#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

#include "mqtt/adresse.h"

namespace warmex {

/// How Warmex logs in at the broker.
struct MqttZugang {
    MqttAdresse adresse;
    /// The CA certificate (PEM) that the broker's certificate must chain to, for mqtts://;
    /// empty: the system's certificates.
    QString caDatei;
    /// Empty: no login.
    QString benutzer;
    QString passwort;
    QString clientKennung;
};

/// The connection to the broker, on a network thread of its own: it connects in the
/// background, leaves the last will "offline" on the status topic, reconnects by itself with a
/// pause that doubles from 1 s up to 60 s (starting at 1 s again only after a connection that
/// held for a minute), and on every connect publishes "online" and then every
/// message it holds again, so that a broker restarted without its store has them once more.
/// Everything is published retained. Publishing only queues: the caller never waits for the
/// network. Nothing is subscribed. Each connect, outage (once, however often it is retried) and
/// TLS error is reported by `meldung`, never with the password.
class Verbindung final : public QObject {
    Q_OBJECT

public:
    Verbindung(MqttZugang zugang, const QString& statusThema, QObject* parent = nullptr);
    /// Publishes "offline", disconnects and ends the network thread (within about a second when
    /// the broker does not answer).
    ~Verbindung() override;

    /// Starts the network thread; the first connect is made there.
    void starte();
    /// Holds `inhalt` as the message of `thema`, replacing the one held before, and publishes it
    /// when connected.
    void veroeffentliche(const QString& thema, const QByteArray& inhalt);
    /// As `veroeffentliche`, for a topic whose every message counts (the days written): what
    /// comes while the broker is away is kept, the last `hoechstens` messages, and published in
    /// order at the next connect.
    void reiheEin(const QString& thema, const QByteArray& inhalt, int hoechstens);
    /// The broker has accepted the connection, and it has not been lost since.
    [[nodiscard]] bool istVerbunden() const;

Q_SIGNALS:
    /// One line for the user: connected, cannot reach, connection lost, TLS errors. Emitted from
    /// the network thread.
    void meldung(const QString& text);

private:
    struct Netz;
    std::unique_ptr<Netz> m_netz;
};

}  // namespace warmex
