#pragma once

#include <QByteArray>
#include <QObject>
#include <memory>

class QSocketNotifier;
class QWidget;

namespace warmex {

struct Kontext;

/// Line commands on standard input, for scripts and end-to-end runs: "P", "V" or "A" issues that
/// request as the buttons do, "status" prints the texts of the main window's own named boxes, labels
/// and buttons (not those of the windows it opened) as one JSON object on one line of standard
/// output. Other lines are ignored.
class Fernsteuerung final : public QObject {
    Q_OBJECT

public:
    Fernsteuerung(Kontext& kontext, QWidget& fenster, QObject* parent = nullptr);
    ~Fernsteuerung() override;

    /// Carries out one command line (without its line end).
    void befehl(QByteArrayView zeile);
    /// The JSON text of "status".
    [[nodiscard]] QByteArray status() const;

private:
    void lies();

    Kontext& m_kontext;
    QWidget& m_fenster;
    QByteArray m_rest;
    bool m_verwerfen = false;  // the line being read is too long: dropped up to its end
    std::unique_ptr<QSocketNotifier> m_notiz;
};

}  // namespace warmex
