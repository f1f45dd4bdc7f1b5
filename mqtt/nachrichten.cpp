#include "mqtt/nachrichten.h"

namespace warmex::Nachricht {

QString statusThema(const MqttGeraet& g) { return g.basis + QStringLiteral("/status"); }
QString zustandThema(const MqttGeraet& g) { return g.basis + QStringLiteral("/state"); }
QString parameterThema(const MqttGeraet& g) { return g.basis + QStringLiteral("/parameter"); }
QString archivThema(const MqttGeraet& g) { return g.basis + QStringLiteral("/archiv"); }

QByteArray zustand(const WerteTabelle&, const QString&, const QString&) { return "{}"; }
QByteArray parameter(const WerteTabelle&) { return "{}"; }
QByteArray archiv(QStringView, QStringView) { return "{}"; }
std::vector<MqttNachricht> entdeckung(const MqttGeraet&) { return {}; }

QString kennungAus(QStringView text)
{
    QString k;
    k.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool erlaubt = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
                             || u == u'_' || u == u'-';
        k += erlaubt ? c : QChar(u'_');
    }
    return k;
}

}  // namespace warmex::Nachricht
