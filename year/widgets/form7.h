#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace warmex {

struct Kontext;
class VbGrid;
class VbKnopf;

/// The year archive builder: a month of daily archive files becomes one line of a year file.
class Form7 final : public QWidget {
    Q_OBJECT

public:
    explicit Form7(Kontext& kontext, QWidget* parent = nullptr);

    /// Empties the day table and writes its headers, day numbers and column widths.
    void MakeGrid1();
    /// Empties the statistic table and writes its labels.
    void MakeGrid2();

public Q_SLOTS:
    /// A month was chosen: load its daily files and compute the statistic.
    void List1_Click();
    /// "Write Jahres Archiv".
    void Command2_Click();
    /// "End".
    void Command1_Click();
    /// "Neues Jahr": creates the year file of the year in the spin box.
    void CommandNeu_Click();

protected:
    bool eventFilter(QObject* objekt, QEvent* e) override;

private:
    /// The year file and the month chosen, that is selected: "" and 0 while none is.
    [[nodiscard]] QString jahresdatei() const;
    [[nodiscard]] int gewaehlterMonat() const;
    void fuelleFile1();
    void meldung(const QString& text);

    Kontext& m_kontext;
    QListWidget* File1 = nullptr;
    QListWidget* List1 = nullptr;
    VbGrid* Grid1 = nullptr;
    VbGrid* Grid2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    VbKnopf* Command1 = nullptr;
    VbKnopf* Command2 = nullptr;
    QSpinBox* JahrNeu = nullptr;
    VbKnopf* CommandNeu = nullptr;

    // What the last load was made of: a write loads the month first when it shows another.
    QString m_geladeneDatei;
    int m_geladenerMonat = -1;
    int m_monatVorDruck = 0;  // the month chosen when the mouse went down on the month list
    QSet<QString> m_gemeldeteLinks;  // year files refused as symbolic links, reported once
};

}  // namespace warmex
