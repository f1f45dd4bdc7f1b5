/*
 * Tells a network address written as a URL from a device name, splits a tcp URL into host and
 * port, and writes it back as text.
 */
#include "link/netzadresse.h"

#include "common/hostport.h"

namespace warmex {

QString NetzAdresse::text() const { return QStringLiteral("tcp://%1:%2").arg(hostFuerUrl(host)).arg(port); }

bool istUrl(QStringView port)
{
    const qsizetype schema = port.indexOf(u"://");
    // Zero fails too, because a scheme needs at least one character.
    if (schema <= 0)
        return false;
    for (QChar c : port.first(schema))
        if (!c.isLetterOrNumber() && c != u'+' && c != u'-' && c != u'.')
            return false;
    return true;
}

std::optional<NetzAdresse> leseNetzAdresse(QStringView url)
{
    if (!url.startsWith(u"tcp://", Qt::CaseInsensitive))
        return std::nullopt;
    const auto hp = leseHostUndPort(url.sliced(6));
    if (!hp || !hp->port)
        return std::nullopt;
    return NetzAdresse{hp->host, *hp->port};
}

}  // namespace warmex
