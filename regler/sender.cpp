#include "regler/sender.h"

#include <algorithm>

#include "regler/leitung.h"

namespace warmex::regler {

namespace {

constexpr int PauseAllein = 25;  // ms around a control character
constexpr int PauseVoll = 10;  // ms before trying a full line again
constexpr qsizetype TaktStueck = 16;  // bytes per paced write: about 8 ms of line time
// ms a piece of its own waits for the reader at most: as long as the controller keeps output
// nobody takes (Regler::schiebeVariable), since a reader held up for seconds (a disk that takes
// its time to sync a daily file on a busy machine) would otherwise get the end of an answer in
// one read with the next answer's STX, which drops it.
constexpr qint64 LeserFrist = 5000;

}  // namespace

Sender::Sender(Leitung& leitung, SendeArt art, std::mt19937& zufall, QObject* parent)
    : QObject(parent), m_leitung(leitung), m_art(art), m_zufall(zufall)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Sender::weiter);
}

void Sender::sende(QByteArray bytes, bool allein)
{
    if (bytes.isEmpty())
        return;
    m_warte.push_back({std::move(bytes), allein, 0});
    if (!m_timer.isActive())
        plane(allein ? PauseAllein : 0);
}

qsizetype Sender::wartend() const
{
    qsizetype n = 0;
    for (const Stueck& s : m_warte)
        n += s.bytes.size() - s.gesendet;
    return n;
}

void Sender::plane(int ms) { m_timer.start(std::max(ms, 0)); }

void Sender::weiter()
{
    if (m_warte.empty())
        return;
    Stueck& s = m_warte.front();
    // A reader held up by a busy machine takes the bytes around a control character together
    // with it, however long the pause; the receive logger drops what comes before an STX in the
    // same read. A reader that takes nothing at all is not waited for.
    if (s.gesendet == 0 && (s.allein || m_zuletztAllein) && m_leitung.unGelesen() > 0) {
        if (!m_wartetAufLeser.isValid())
            m_wartetAufLeser.start();
        if (m_wartetAufLeser.elapsed() < LeserFrist) {
            plane(PauseVoll);
            return;
        }
    }
    m_wartetAufLeser.invalidate();
    const qsizetype rest = s.bytes.size() - s.gesendet;
    qsizetype n = rest;
    if (!s.allein) {
        if (m_art.stueckMax > 0)
            n = std::uniform_int_distribution<qsizetype>(1, m_art.stueckMax)(m_zufall);
        if (m_art.baudTakt)
            n = std::min(n, TaktStueck);
        n = std::min(n, rest);
    }
    const qint64 geschrieben = m_leitung.schreibe(QByteArrayView(s.bytes).sliced(s.gesendet, n));
    if (geschrieben < 0) {
        m_warte.clear();  // the line is gone; nothing queued for it makes sense any more
        return;
    }
    if (geschrieben == 0) {
        plane(PauseVoll);
        return;
    }
    s.gesendet += geschrieben;
    m_zuletztAllein = s.allein;
    int pause = 0;
    if (m_art.baudTakt)
        pause = static_cast<int>((geschrieben * 10 * 1000 + 19199) / 19200);
    if (m_art.stueckMax > 0)
        pause = std::max(pause, std::uniform_int_distribution<int>(1, 5)(m_zufall));
    const bool allein = s.allein;
    if (s.gesendet >= s.bytes.size())
        m_warte.pop_front();
    if (allein || (!m_warte.empty() && m_warte.front().allein))
        pause = std::max(pause, PauseAllein);
    if (!m_warte.empty())
        plane(pause);
}

}  // namespace warmex::regler
