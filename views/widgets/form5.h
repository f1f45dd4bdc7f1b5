#pragma once

#include <QWidget>

class QComboBox;

namespace warmex {

struct Kontext;
class VbTimer;

/// The controller parameter view: P001 to P011 in eleven editable combo boxes, refreshed once
/// 3 s after loading and after each request for a fresh set.
class Form5 final : public QWidget {
    Q_OBJECT

public:
    /// Builds the window and runs its Load: enables Timer1 and fills the lists.
    explicit Form5(Kontext& kontext, QWidget* parent = nullptr);

    [[nodiscard]] VbTimer& timer1() { return *Timer1; }

public Q_SLOTS:
    /// The one-shot refresh: disables Timer1, then sets every box from PWert.
    void Timer1_Timer();
    /// "<<< Zurück": closes the window.
    void Command1_Click();
    /// "Laden von der Warmex": requests "P" and refreshes 3 s later.
    void Command2_Click();

private:
    QComboBox* box(const QString& name) const;

    Kontext& m_kontext;
    VbTimer* Timer1 = nullptr;
};

}  // namespace warmex
