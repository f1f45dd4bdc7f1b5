/*
 * Derives, stores and checks the password of the web page, and judges each request by it. A
 * password becomes a salted PBKDF2 hash, which travels as one line of text and is read back before
 * a login is compared with it. The request check keeps two tables between calls, accepted headers
 * and failures per address, so its answer depends on earlier requests.
 */
#include "web/zugang.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include "common/dateien.h"

namespace warmex {

namespace {

// Applies to new hashes only: each line carries its own count, so changing this leaves existing
// password files valid.
constexpr int Iterationen = 200000;
constexpr int Laenge = 32;

QByteArray ableiten(const QString& passwort, const QByteArray& salz, int iterationen)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, passwort.toUtf8(), salz, iterationen, Laenge);
}

bool gleich(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the full length, so the run time does not tell where the first
    // mismatch lies.
    unsigned char d = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

}  // namespace

Passworthash Passworthash::aus(const QString& passwort)
{
    Passworthash h;
    h.iterationen = Iterationen;
    h.salz.resize(16);
    QRandomGenerator::system()->generate(h.salz.begin(), h.salz.end());
    h.hash = ableiten(passwort, h.salz, h.iterationen);
    return h;
}

std::optional<Passworthash> Passworthash::lies(QByteArrayView zeile)
{
    const QList<QByteArray> teile = zeile.trimmed().toByteArray().split(':');
    if (teile.size() != 4 || teile[0] != "pbkdf2-sha256")
        return std::nullopt;
    bool ok = false;
    Passworthash h;
    h.iterationen = teile[1].toInt(&ok);
    h.salz = QByteArray::fromHex(teile[2]);
    h.hash = QByteArray::fromHex(teile[3]);
    // Checked after decoding, because fromHex skips characters that are not hex and a damaged
    // field shows up as a wrong length.
    if (!ok || h.iterationen < 1000 || h.iterationen > 10000000 || h.salz.size() < 8 || h.hash.size() != Laenge)
        return std::nullopt;
    return h;
}

QByteArray Passworthash::zeile() const
{
    return "pbkdf2-sha256:" + QByteArray::number(iterationen) + ':' + salz.toHex() + ':' + hash.toHex();
}

bool Passworthash::passt(const QString& passwort) const { return gleich(ableiten(passwort, salz, iterationen), hash); }

std::optional<Passworthash> lesePasswortdatei(const QString& pfad, QString& fehler)
{
    QByteArray bytes;
    if (leseDatei(pfad, 4096, Uebergroesse::Ablehnen, bytes) != Dateiergebnis::Ok) {
        fehler = QStringLiteral("cannot read the password file %1").arg(pfad);
        return std::nullopt;
    }
    auto h = Passworthash::lies(bytes);
    if (!h)
        fehler = QStringLiteral("%1 holds no password hash; write one with warmex --hash-password").arg(pfad);
    return h;
}

Zugang::Urteil Zugang::pruefe(const QHostAddress& von, QByteArrayView authorization, const QDateTime& jetzt)
{
    if (!m_hash)
        return von.isLoopback() ? Urteil::Ja : Urteil::Nein;
    const QString adresse = von.toString();
    auto f = m_fehler.find(adresse);
    if (f != m_fehler.end() && f->seit.secsTo(jetzt) >= 60) {
        m_fehler.erase(f);
        f = m_fehler.end();
    }
    // Comes before the header lookup and the costly derivation: after five failures even the right
    // password is refused until 60 seconds have passed since the first.
    if (f != m_fehler.end() && f->anzahl >= FehlversucheProMinute)
        return Urteil::Gesperrt;
    const QByteArray kopf = authorization.trimmed().toByteArray();
    const QByteArray schluessel = QCryptographicHash::hash(m_hash->salz + kopf, QCryptographicHash::Sha256);
    if (m_bekannt.contains(schluessel))
        return Urteil::Ja;
    if (kopf.isEmpty())
        return Urteil::Nein;  // a first request without credentials is no failed login
    if (kopf.startsWith("Basic ")) {
        const QByteArray paar = QByteArray::fromBase64(kopf.mid(6));
        const qsizetype doppelpunkt = paar.indexOf(':');
        // Split at the first colon, so "x:a:b" gives the password "a:b"; the user name is ignored.
        if (doppelpunkt >= 0 && m_hash->passt(QString::fromUtf8(paar.mid(doppelpunkt + 1)))) {
            // Each user name sent with the password makes another entry; clearing costs only one
            // new derivation per header.
            if (m_bekannt.size() > 64)
                m_bekannt.clear();
            m_bekannt.insert(schluessel);
            return Urteil::Ja;
        }
    }
    Fehlversuche& v = m_fehler[adresse];
    // The minute runs from the first failure; later ones do not extend it.
    if (v.anzahl == 0)
        v.seit = jetzt;
    ++v.anzahl;
    // Bounded however many addresses try.
    if (m_fehler.size() > 4096)
        m_fehler.clear();
    return Urteil::Nein;
}

}  // namespace warmex
