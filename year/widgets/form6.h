#pragma once

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

class QListWidget;

namespace warmex {

struct Kontext;
class VbGrid;
class VbKnopf;

/// The year archive viewer: one year month by month with its sums and costs, or one month
/// across all year files.
class Form6 final : public QWidget {
    Q_OBJECT

public:
    explicit Form6(Kontext& kontext, QWidget* parent = nullptr);

    enum class Ansicht { Leer, Jahr, Monat };
    [[nodiscard]] Ansicht ansicht() const { return m_ansicht; }

    void MakeGrid1();
    void MakeGrid1_Value();
    void MakeGrid1_Value_Monat(int monat, const QString& zeilenText);
    void MakeGrid1_Summe();
    void MakeGrid1_Preis();

public Q_SLOTS:
    void File1_Click();
    void List1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();

private:
    [[nodiscard]] QString jahrDatei(const QString& name) const;
    /// The year file and the month chosen, that is selected: "" and 0 while none is.
    [[nodiscard]] QString gewaehlteDatei() const;
    [[nodiscard]] int gewaehlterMonat() const;
    [[nodiscard]] QStringList jahresDateien() const;
    void zeigeKurve(QPointer<QWidget>& fenster, QWidget* neu);

    Kontext& m_kontext;
    QListWidget* File1;
    QListWidget* List1;
    VbGrid* Grid1;
    /// The year file loaded last, entry k = line k.
    QStringList List100;
    Ansicht m_ansicht = Ansicht::Leer;
    /// False when the year view's file could not be read: its zeros are no sums to store.
    bool m_jahrGelesen = false;
    QPointer<QWidget> m_kurveJahr;
    QPointer<QWidget> m_kurveMonat;
    QPointer<QWidget> m_kurveSumme;
    QPointer<QWidget> m_kurvePreis;
    QSet<QString> m_gemeldeteLinks;  // an inhalt.ini refused as a symbolic link, reported once
};

}  // namespace warmex
