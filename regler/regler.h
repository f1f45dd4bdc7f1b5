#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <random>

#include "regler/anlage.h"
#include "regler/sender.h"

namespace warmex::regler {

class Leitung;

struct ReglerOptionen {
    /// The controller's clock at start (also the plant's).
    QDateTime beginn;
    /// Simulated seconds per real second (1: real time; 24: a day in an hour).
    double zeitFaktor = 1.0;
    /// Send the V records unrequested every this many real seconds (0: only when asked).
    int pushSekunden = 0;
    SendeArt sendeArt;
    /// Now and then frame an answer with STX and ETX, or put a DLE between two lines.
    bool steuerzeichen = false;
    std::uint32_t saat = 1;
    Jahreszeit jahreszeit = Jahreszeit::NachDatum;
};

/// The controller: answers "P", "V" and "A" on the line with record lines from the plant, and
/// pushes its V records when asked to. Everything it receives and sends can be followed through
/// `protokoll` (one line per request letter "< P", per record line "> ..." and per control
/// character "> <STX>").
class Regler final : public QObject {
    Q_OBJECT

public:
    Regler(Leitung& leitung, ReglerOptionen optionen, std::function<void(const QString&)> protokoll = {},
           QObject* parent = nullptr);

    /// The controller's clock now.
    [[nodiscard]] QDateTime uhrzeit() const;
    [[nodiscard]] const Anlage& anlage() const { return m_anlage; }

    /// Answers one request letter (others are ignored, as the board does).
    void anfrage(char zeichen);
    /// Sends the V records as if asked.
    void schiebeVariable();

private:
    void empfange(const QByteArray& bytes);
    void antworte(char zeichen);
    void melde(const QString& zeile) const;

    Leitung& m_leitung;
    ReglerOptionen m_opt;
    std::function<void(const QString&)> m_protokoll;
    std::mt19937 m_zufall;
    Anlage m_anlage;
    Sender m_sender;
    QElapsedTimer m_lauf;
    QElapsedTimer m_zuletztGelesen;  // when the line last showed a reader at work
    qint64 m_genommenZuvor = 0;  // bytes taken by the reader up to the previous push
    QTimer m_takt;
    QTimer m_push;
};

}  // namespace warmex::regler
