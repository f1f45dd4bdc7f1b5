#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QString>
#include <optional>

namespace warmex {

/// A password as the web page's password file keeps it: "pbkdf2-sha256:ITERATIONS:SALT:HASH",
/// salt and hash in hex.
struct Passworthash {
    int iterationen = 0;
    QByteArray salz;
    QByteArray hash;

    /// Hashes `passwort` with a fresh random salt.
    [[nodiscard]] static Passworthash aus(const QString& passwort);
    /// The line of a password file; nullopt when it is not one.
    [[nodiscard]] static std::optional<Passworthash> lies(QByteArrayView zeile);
    [[nodiscard]] QByteArray zeile() const;
    [[nodiscard]] bool passt(const QString& passwort) const;
};

/// Reads the password file at `pfad`; `fehler` says why not.
[[nodiscard]] std::optional<Passworthash> lesePasswortdatei(const QString& pfad, QString& fehler);

/// Who may read the page: everybody who reaches a loopback address, or whoever sends the password
/// (HTTP basic authentication, any user name). Failed logins are limited per address.
class Zugang {
public:
    enum class Urteil { Ja, Nein, Gesperrt };

    Zugang() = default;
    explicit Zugang(Passworthash hash) : m_hash(std::move(hash)) {}

    /// `authorization`: the request's header as sent.
    [[nodiscard]] Urteil pruefe(const QHostAddress& von, QByteArrayView authorization, const QDateTime& jetzt);
    [[nodiscard]] bool mitPasswort() const { return m_hash.has_value(); }

private:
    std::optional<Passworthash> m_hash;
    /// The headers that held the password: the hash is costly on purpose, and the page asks many
    /// times a minute.
    QSet<QByteArray> m_bekannt;
    struct Fehlversuche {
        QDateTime seit;
        int anzahl = 0;
    };
    QHash<QString, Fehlversuche> m_fehler;
};

/// Failed logins from one address within a minute before it is refused until the minute is over.
inline constexpr int FehlversucheProMinute = 5;

}  // namespace warmex
