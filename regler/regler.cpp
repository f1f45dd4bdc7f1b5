#include "regler/regler.h"

#include <cmath>

#include "common/ansi.h"
#include "regler/antworten.h"
#include "regler/leitung.h"

namespace warmex::regler {

Regler::Regler(Leitung& leitung, ReglerOptionen optionen, std::function<void(const QString&)> protokoll,
               QObject* parent)
    : QObject(parent),
      m_leitung(leitung),
      m_opt(std::move(optionen)),
      m_protokoll(std::move(protokoll)),
      m_zufall(m_opt.saat),
      m_anlage(m_opt.beginn, m_opt.saat, m_opt.jahreszeit),
      m_sender(leitung, m_opt.sendeArt, m_zufall)
{
    m_lauf.start();
    m_zuletztGelesen.start();
    connect(&m_leitung, &Leitung::empfangen, this, &Regler::empfange);
    // The plant runs on between requests so that its day rolls over on time.
    m_takt.setInterval(500);
    connect(&m_takt, &QTimer::timeout, this, [this] { m_anlage.laufeBis(uhrzeit()); });
    m_takt.start();
    if (m_opt.pushSekunden > 0) {
        m_push.setInterval(m_opt.pushSekunden * 1000);
        connect(&m_push, &QTimer::timeout, this, &Regler::schiebeVariable);
        m_push.start();
    }
}

QDateTime Regler::uhrzeit() const
{
    const auto ms = static_cast<qint64>(std::llround(static_cast<double>(m_lauf.elapsed()) * m_opt.zeitFaktor));
    return m_opt.beginn.addMSecs(ms);
}

void Regler::empfange(const QByteArray& bytes)
{
    for (char c : bytes)
        anfrage(c);
}

void Regler::anfrage(char zeichen)
{
    if (zeichen != 'P' && zeichen != 'V' && zeichen != 'A')
        return;
    melde(QStringLiteral("< ") + QLatin1Char(zeichen));
    antworte(zeichen);
}

void Regler::schiebeVariable()
{
    // Output that nobody has taken for seconds means nobody has the line open: drop it, so that
    // whoever opens it next gets fresh values and the line never fills up. Seconds, not less: a
    // reader that is only busy for a while must lose nothing it asked for. A reader shows by
    // what it has taken since the last push: a slow one that keeps a byte or two waiting all
    // the time reads all the same.
    qint64 offen = m_leitung.unGelesen();
    const qint64 genommen = m_leitung.geschrieben() - offen;
    if (offen == 0 || genommen > m_genommenZuvor) {
        m_zuletztGelesen.restart();
    } else if (m_zuletztGelesen.elapsed() > 5000) {
        m_leitung.verwirfUngelesenes();
        m_zuletztGelesen.restart();
        offen = 0;
    }
    m_genommenZuvor = m_leitung.geschrieben() - offen;
    antworte('V');
}

void Regler::antworte(char zeichen)
{
    m_anlage.laufeBis(uhrzeit());
    const QStringList zeilen = antwortAuf(QLatin1Char(zeichen), m_anlage);
    if (zeilen.isEmpty())
        return;
    bool gerahmt = false;
    qsizetype dleVor = -1;
    if (m_opt.steuerzeichen) {
        gerahmt = std::bernoulli_distribution(0.4)(m_zufall);
        if (std::bernoulli_distribution(0.25)(m_zufall))
            dleVor = std::uniform_int_distribution<qsizetype>(1, zeilen.size() - 1)(m_zufall);
    }
    auto steuer = [this](char c, const char* name) {
        melde(QStringLiteral("> <%1>").arg(QLatin1String(name)));
        m_sender.sende(QByteArray(1, c), true);
    };
    if (gerahmt)
        steuer('\x02', "STX");
    // Control characters go between lines only, so that no record is cut by one.
    QByteArray block;
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        if (i == dleVor) {
            m_sender.sende(std::exchange(block, {}));
            steuer('\x10', "DLE");
        }
        const QString& z = zeilen[i];
        melde(QStringLiteral("> ") + z.chopped(2));
        block += zuAnsi(z);
    }
    m_sender.sende(std::move(block));
    if (gerahmt)
        steuer('\x03', "ETX");
}

void Regler::melde(const QString& zeile) const
{
    if (m_protokoll)
        m_protokoll(zeile);
}

}  // namespace warmex::regler
