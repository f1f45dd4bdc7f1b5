#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>

class QLabel;
class QRadioButton;

namespace warmex {

struct Kontext;

/// The port settings dialog (modal). It edits the working copy PortTab(0) and applies it to the
/// chosen port with "Übernahme"; the protocol options switch the simulation at once. The open
/// serial line is never touched.
class fSSpara final : public QDialog {
    Q_OBJECT

public:
    /// Builds the dialog and runs its load: the current port is chosen and shown.
    explicit fSSpara(Kontext& kontext, QWidget* parent = nullptr);

    /// The port table entry being edited (1 to 4).
    [[nodiscard]] std::int16_t wahlPort() const { return WahlPort; }

public Q_SLOTS:
    void CommBox_Click(int index);
    void EinstellenButton_Click();
    void ZurueckButton_Click();

private:
    void baueFenster();
    /// Selects the options that match PortTab(0), as clicks on them would.
    void ZeigeEinstellung();
    void zeigeKommandoString();
    /// Checks an option; its click action runs either way, as when the user clicks it.
    void waehle(QRadioButton* option);
    QRadioButton* option(QWidget* container, const QString& name, const QString& text, int x, int y,
                         std::function<void()> klick);

    Kontext& m_kontext;
    std::int16_t WahlPort = 1;

    std::array<QRadioButton*, 6> m_baud{};
    std::array<QRadioButton*, 3> m_datenBits{};
    std::array<QRadioButton*, 3> m_stopBits{};
    std::array<QRadioButton*, 3> m_paritaet{};  ///< in the order of ParitaetWerte: N, E, O
    std::array<QRadioButton*, 5> CommBox{};  ///< index 1 to 4
    std::array<QRadioButton*, 7> Protokoll{};
    QLabel* KommandoStringBox = nullptr;
    /// What a click on each option does.
    std::unordered_map<QRadioButton*, std::function<void()>> m_klicks;
};

}  // namespace warmex
