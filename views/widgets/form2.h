#pragma once

#include <QStringList>
#include <QWidget>
#include <array>

class QLineEdit;
class QListWidget;
class QLabel;

namespace warmex {

struct Kontext;
class VbKnopf;
class VbTimer;

/// The daily archive viewer: picks a day's file from the archive folder, lists its records and
/// shows the run-time counters, consumption and the day's temperatures.
class Form2 final : public QWidget {
    Q_OBJECT

public:
    explicit Form2(Kontext& kontext, QWidget* parent = nullptr);

public Q_SLOTS:
    /// Refreshes the file list and all 21 boxes.
    void Timer1_Timer();
    /// Reads and decodes the selected file; nothing without a selection.
    void File1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

protected:
    bool eventFilter(QObject* objekt, QEvent* e) override;

private:
    void baueFenster();
    void aktualisiereDateien();
    void zeigeWerte();
    [[nodiscard]] int gewaehlteZeile() const;

    Kontext& m_kontext;
    QString m_ordner;
    QStringList m_dateien;
    bool m_fuellen = false;  // the list is being rebuilt: selection changes are not clicks
    int m_zeileVorDruck = -1;  // the chosen row when the mouse went down on the file list

    QListWidget* File1 = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* Label11 = nullptr;
    VbKnopf *Command1{}, *Command2{}, *Command3{};
    std::array<QLineEdit*, 22> m_text{};  // Text1 to Text21
    VbTimer* Timer1 = nullptr;
};

}  // namespace warmex
