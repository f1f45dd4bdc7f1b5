#include "mqtt/adresse.h"

#include <algorithm>

namespace warmex {

namespace {

bool istHostzeichen(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'
           || c == u'_';
}

bool istIpv6zeichen(QChar c)
{
    return (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || (c >= u'0' && c <= u'9') || c == u':' || c == u'.';
}

}  // namespace

QString MqttAdresse::text() const
{
    const QString h = host.contains(u':') ? u'[' + host + u']' : host;
    return QStringLiteral("%1://%2:%3").arg(tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), h).arg(port);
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
        a.port = 8883;
    } else {
        return std::nullopt;
    }
    if (rest.endsWith(u'/'))
        rest.chop(1);

    QStringView host, port;
    if (rest.startsWith(u'[')) {
        const qsizetype zu = rest.indexOf(u']');
        if (zu < 0)
            return std::nullopt;
        host = rest.sliced(1, zu - 1);
        const QStringView danach = rest.sliced(zu + 1);
        if (!danach.isEmpty()) {
            if (!danach.startsWith(u':'))
                return std::nullopt;
            port = danach.sliced(1);
            if (port.isEmpty())
                return std::nullopt;
        }
        if (host.isEmpty() || !host.contains(u':') || !std::all_of(host.begin(), host.end(), istIpv6zeichen))
            return std::nullopt;
    } else {
        const qsizetype doppelpunkt = rest.indexOf(u':');
        host = doppelpunkt < 0 ? rest : rest.first(doppelpunkt);
        if (doppelpunkt >= 0) {
            port = rest.sliced(doppelpunkt + 1);
            if (port.isEmpty())
                return std::nullopt;
        }
        if (host.isEmpty() || !std::all_of(host.begin(), host.end(), istHostzeichen))
            return std::nullopt;
    }
    if (!port.isEmpty()) {
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        const int p = port.toInt();
        if (p < 1 || p > 65535)
            return std::nullopt;
        a.port = p;
    }
    a.host = host.toString();
    return a;
}

QString zeigbareMqttAdresse(const QString& url)
{
    const qsizetype at = url.lastIndexOf(u'@');
    if (at < 0)
        return url;
    const qsizetype schema = url.indexOf(u"://");
    const qsizetype anfang = schema >= 0 && schema < at ? schema + 3 : 0;
    return url.left(anfang) + QStringLiteral("***") + url.mid(at);
}

}  // namespace warmex
