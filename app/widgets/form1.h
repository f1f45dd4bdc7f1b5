#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>

#include "app/betrieb.h"

class QLineEdit;
class QLabel;

namespace warmex {

struct Kontext;
class VbKnopf;
class VbForm;
class VbLinie;
class VbBild;
class VbTimer;
class Form2;
class Form4;
class Form5;
class Form6;
class Form7;
class frmAbout;
class Aktivierung;
class Verlaufsfenster;

/// The main window: the schematic of the plant, driving the running program's one-second cycle
/// and showing what it finds.
class Form1 final : public QWidget {
    Q_OBJECT

public:
    /// Builds the window and runs its Load: receive buffer, caption, About texts, serial line,
    /// caption of "Kopplung", initial texts; then starts the timer.
    explicit Form1(Betrieb& betrieb, QWidget* parent = nullptr);
    ~Form1() override;

    /// The receive buffer window; it exists, hidden, from start-up on.
    [[nodiscard]] Form4& form4();
    [[nodiscard]] std::int16_t sekunden() const { return m_betrieb.zyklus().sekunden(); }
    /// Ends the program as "Ende" does, for the stop signal `grund` ("SIGTERM"), with a line on
    /// standard error.
    void beende(const QString& grund);

public Q_SLOTS:
    /// The one-second cycle: runs it (what it found shows through the owner's report).
    void Timer1_Timer();
    /// The Activate event: centre this window and bring it to the front.
    void Form_Activate();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();
    void Command9_Click();
    void Command10_Click();
    void Command11_Click();
    void Command12_Click();
    void Command13_Click();
    void Command14_Click();
    void Command15_Click();
    void Command16_Click();
    void Command21_Click();
    void Command22_Click();
    void Picture1_Click();
    /// Opens the value history window.
    void KnopfVerlauf_Click();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void baueFenster();
    void zeichneAnlage();
    /// The "Kopplung" button: the link mode in its caption, and a lost line in its colour and tip.
    void setzeKopplungText();
    /// Shows what a second of the cycle found, whoever ran it.
    void zeige(const ZyklusErgebnis& e);
    void zeigeWerte();
    template <typename F>
    void zeigeFenster(QPointer<F>& fenster);

    Betrieb& m_betrieb;
    Kontext& m_kontext;

    VbTimer* Timer1 = nullptr;
    Aktivierung* m_aktivierung = nullptr;
    QPointer<Form4> m_form4;
    QPointer<Form2> m_form2;
    QPointer<Form5> m_form5;
    QPointer<Form6> m_form6;
    QPointer<Form7> m_form7;
    QPointer<frmAbout> m_about;
    QPointer<QWidget> m_verlaufsfenster;
    bool m_beendet = false;  // a stop signal is being served

    VbKnopf *Command1{}, *Command2{}, *Command3{}, *Command4{}, *Command5{}, *Command6{}, *Command7{}, *Command8{},
        *Command9{}, *Command10{}, *Command11{}, *Command12{}, *Command13{}, *Command14{}, *Command15{}, *Command16{},
        *Command17{}, *Command18{}, *Command19{}, *Command20{}, *Command21{}, *Command22{};
    VbKnopf* KnopfVerlauf = nullptr;
    QLineEdit *Text1{}, *Text2{}, *Text3{}, *Text4{}, *Text5{}, *Text6{}, *Text7{}, *Text8{}, *Text9{}, *Text12{},
        *Text13{}, *Text14{}, *Text15{}, *Text16{};
    QLabel *Label2{}, *Label12{}, *Label14{}, *Label18{};
    VbForm *Shape2{}, *Shape3{}, *Shape4{}, *Shape5{}, *Shape9{};
    std::array<VbLinie*, 6> m_flamme{};  // Line26 to Line31
    VbBild* Picture1 = nullptr;
};

}  // namespace warmex
