/*
 * Converts between a broker URL and its host, port and TLS flag, and masks the user part of a URL
 * for display.
 */
#include "mqtt/adresse.h"

#include "common/hostport.h"

namespace warmex {

QString MqttAdresse::text() const
{
    return QStringLiteral("%1://%2:%3")
        .arg(tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), hostFuerUrl(host))
        .arg(port);
}

std::optional<MqttAdresse> leseMqttAdresse(const QString& url)
{
    MqttAdresse a;
    QStringView rest(url);
    if (rest.startsWith(u"mqtt://", Qt::CaseInsensitive)) {
        rest = rest.sliced(7);
    } else if (rest.startsWith(u"mqtts://", Qt::CaseInsensitive)) {
        rest = rest.sliced(8);
        a.tls = true;
        // Stays in force unless the URL names a port of its own.
        a.port = 8883;
    } else {
        return std::nullopt;
    }
    if (rest.endsWith(u'/'))
        rest.chop(1);

    const auto hp = leseHostUndPort(rest);
    if (!hp)
        return std::nullopt;
    a.host = hp->host;
    a.port = hp->port.value_or(a.port);
    return a;
}

QString zeigbareMqttAdresse(const QString& url)
{
    const qsizetype at = url.lastIndexOf(u'@');
    if (at < 0)
        return url;
    const qsizetype schema = url.indexOf(u"://");
    // A "://" behind the "@" is no scheme, so masking then starts at the very beginning.
    const qsizetype anfang = schema >= 0 && schema < at ? schema + 3 : 0;
    return url.left(anfang) + QStringLiteral("***") + url.mid(at);
}

}  // namespace warmex
