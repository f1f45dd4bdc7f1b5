#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <random>

namespace warmex::regler {

class Leitung;

/// How the output goes onto the line.
struct SendeArt {
    /// Cut the output into chunks of 1 to this many bytes with short pauses between them, so that
    /// the receiver gets them in separate reads (0: write as a whole).
    int stueckMax = 0;
    /// No faster than a real line at 19200 baud with 10 bits per byte.
    bool baudTakt = false;
};

/// Writes queued output to the line, in order, chunked and paced as asked. A piece marked
/// `allein` (a control character) gets a pause before and after it, so that it arrives in a read
/// of its own; on a line that tells what is still unread, it also waits (for a while) until the
/// reader has taken what came before the piece, and the piece before what follows.
class Sender final : public QObject {
    Q_OBJECT

public:
    Sender(Leitung& leitung, SendeArt art, std::mt19937& zufall, QObject* parent = nullptr);

    void sende(QByteArray bytes, bool allein = false);
    /// Output still waiting to be written.
    [[nodiscard]] qsizetype wartend() const;

private:
    struct Stueck {
        QByteArray bytes;
        bool allein = false;
        qsizetype gesendet = 0;
    };
    void weiter();
    void plane(int ms);

    Leitung& m_leitung;
    SendeArt m_art;
    std::mt19937& m_zufall;
    std::deque<Stueck> m_warte;
    QTimer m_timer;
    bool m_zuletztAllein = false;  // the last bytes written were a piece of their own
    QElapsedTimer m_wartetAufLeser;
};

}  // namespace warmex::regler
