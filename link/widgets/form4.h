#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace warmex {

struct Kontext;

/// The receive buffer window. Created hidden at start-up; its text box is a view of the receive
/// buffer, which lives on when the window is closed.
class Form4 final : public QWidget {
    Q_OBJECT

public:
    explicit Form4(Kontext& kontext, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void zeigePuffer();

    Kontext& k;
    QPlainTextEdit* TextRecv = nullptr;
};

}  // namespace warmex
