#pragma once

#include <QWidget>

namespace warmex {

struct Kontext;
class PufferAnsicht;
class VbKnopf;

/// The receive buffer window. Created hidden at start-up; its text box is a view of the receive
/// buffer, which lives on when the window is closed.
class Form4 final : public QWidget {
    Q_OBJECT

public:
    explicit Form4(Kontext& kontext, QWidget* parent = nullptr);
    ~Form4() override;

    /// The text TextRecv starts with when the program loads.
    static constexpr char16_t Anfangstext[] = u" ";

public Q_SLOTS:
    /// Brings the text box up to date with what arrived on the line: the caret into view and
    /// the scroll bars, as the batch timer does.
    void zeigeEmpfangenes();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();

private:
    Kontext& m_kontext;
    PufferAnsicht* TextRecv = nullptr;
    VbKnopf *Command1{}, *Command2{}, *Command3{}, *Command4{}, *Command5{}, *Command6{};
};

}  // namespace warmex
