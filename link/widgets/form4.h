#pragma once

#include <QTimer>
#include <QWidget>
#include <optional>

#include "link/pufferabbild.h"

class QPlainTextEdit;

namespace warmex {

struct Kontext;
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
    /// Text from the line reaches the text box at most this often, in milliseconds.
    static constexpr int Sammelzeit = 50;
    /// How many waiting characters at the end of the buffer go into the box in one pass of the
    /// timer (some 20 ms of work), so that a flood never holds up the window for long.
    static constexpr qsizetype Scheibe = qsizetype(1) << 18;

public Q_SLOTS:
    /// Hands all text that arrived on the line since the last time to the text box: one
    /// insertion, one caret move and one repaint for all of it.
    void zeigeEmpfangenes();
    /// The batch timer's tick: the same, but at most Scheibe characters at the end of the
    /// buffer, the rest at the next tick.
    void sammeltakt();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void zeigePuffer();
    void pufferGeaendert(qsizetype von, qsizetype entfernt, qsizetype eingefuegt, bool empfangen);
    void zeigeAusstehendes(qsizetype hoechstens);
    void sammle(qsizetype von, qsizetype entfernt, qsizetype eingefuegt);
    [[nodiscard]] qsizetype nachAusstehendem(qsizetype altPos) const;
    void ansichtGeaendert(int position, int entfernt, int hinzu);
    void auswahlGeaendert();
    void zeigeAuswahl();
    [[nodiscard]] QString ansichtsStueck(qsizetype von, qsizetype bis) const;
    void ersetzeInAnsicht(qsizetype von, qsizetype bis, const QString& text);

    Kontext& k;
    PufferAbbild m_abbild;
    /// The text box shows the buffer; false while the window is hidden and the box is empty.
    bool m_aktuell = false;
    /// Set while this window writes into its own text box, so that the box's signals are not
    /// taken for the user's edits.
    bool m_schreibt = false;
    /// An edit the user made in the text box, while it is being handed to the buffer. The
    /// document already holds it; the buffer range [pufferVon, pufferBis) and the document range
    /// [ansichtVon, ansichtBis) around it (both before the edit) are checked afterwards, as the
    /// edit may have joined a lone CR and a lone LF, or taken away a display break.
    struct Eingabe {
        qsizetype pufferVon = 0;
        qsizetype pufferBis = 0;
        qsizetype ansichtVon = 0;
        qsizetype ansichtBis = 0;
        qsizetype ansichtDazu = 0;  ///< characters the document gained by the edit
    };
    std::optional<Eingabe> m_eingabe;
    /// Changes of the buffer that the text box does not show yet: the buffer range [von, bis)
    /// stands where the box still shows the `alt` characters that the buffer had at von. The
    /// map describes the box, so it still knows the buffer as it was before these changes.
    struct Ausstehend {
        qsizetype von = 0;
        qsizetype bis = 0;
        qsizetype alt = 0;
    };
    std::optional<Ausstehend> m_ausstehend;
    QTimer m_sammelTakt;

    QPlainTextEdit* TextRecv = nullptr;
    VbKnopf *Command1{}, *Command2{}, *Command3{}, *Command4{}, *Command5{}, *Command6{};
};

}  // namespace warmex
