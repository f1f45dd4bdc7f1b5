/*
 * Splits the host-and-port part of a URL and checks every character, so that surplus text is
 * refused rather than skipped. An opening bracket selects the IPv6 branch, anything else the
 * branch for names and IPv4 addresses; both then share one port check. Only the characters are
 * tested, not whether the address is well formed.
 */
#include "common/hostport.h"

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

std::optional<HostUndPort> leseHostUndPort(QStringView text)
{
    QStringView host, port;
    bool mitPort = false;
    if (text.startsWith(u'[')) {
        const qsizetype zu = text.indexOf(u']');
        if (zu < 0)
            return std::nullopt;
        // For "[fd00::1]:80" zu is 8: the host is the 7 characters from index 1, danach is ":80".
        host = text.sliced(1, zu - 1);
        const QStringView danach = text.sliced(zu + 1);
        if (!danach.isEmpty()) {
            if (!danach.startsWith(u':'))
                return std::nullopt;
            port = danach.sliced(1);
            mitPort = true;
        }
        if (host.isEmpty() || !host.contains(u':') || !std::all_of(host.begin(), host.end(), istIpv6zeichen))
            return std::nullopt;
    } else {
        // The first colon splits, so an IPv6 address without brackets fails: "fd00::1" leaves ":1"
        // as its port.
        const qsizetype doppelpunkt = text.indexOf(u':');
        host = doppelpunkt < 0 ? text : text.first(doppelpunkt);
        if (doppelpunkt >= 0) {
            port = text.sliced(doppelpunkt + 1);
            mitPort = true;
        }
        if (host.isEmpty() || !std::all_of(host.begin(), host.end(), istHostzeichen))
            return std::nullopt;
    }
    HostUndPort h;
    h.host = host.toString();
    if (mitPort) {
        // mitPort tells "name:" (refused) from "name" (no port). Five digits cannot overflow
        // toInt.
        if (port.isEmpty() || port.size() > 5
            || !std::all_of(port.begin(), port.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        const int p = port.toInt();
        if (p < 1 || p > 65535)
            return std::nullopt;
        h.port = p;
    }
    return h;
}

QString hostFuerUrl(const QString& host) { return host.contains(u':') ? u'[' + host + u']' : host; }

}  // namespace warmex
