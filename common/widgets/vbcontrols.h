#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdint>

class QLineEdit;

namespace warmex {

// Colours as the controller program knows them: &H00BBGGRR&, system colours &H800000nn&.
inline constexpr std::uint32_t Gruen = 0x0000FF00;
inline constexpr std::uint32_t Weiss = 0x00FFFFFF;
inline constexpr std::uint32_t Rot = 0x000000FF;
inline constexpr std::uint32_t Orange = 0x000080FF;
inline constexpr std::uint32_t Knopfflaeche = 0x8000000F;
inline constexpr std::uint32_t Menueleiste = 0x80000004;

/// Turns a colour value (&H00BBGGRR& or a system colour &H800000nn&) into a QColor.
[[nodiscard]] QColor vbFarbe(std::uint32_t wert);

/// Twips to pixels at 96 logical dpi: 15 twips per pixel.
[[nodiscard]] constexpr int tw(int twips) { return (twips + 7) / 15; }

/// "MS Sans Serif" at `punkte` on a metric-close sans; "System" on a fixed font.
[[nodiscard]] QFont sansFont(double punkte, bool fett = false);
[[nodiscard]] QFont systemFont(double punkte, bool fett = true);

/// Places a widget at a rectangle given in twips, relative to its parent.
void platziere(QWidget* w, int links, int oben, int breite, int hoehe);

/// Makes a window with a parent a window of its own on the desktop: the parent still owns it
/// (it goes when the parent goes), but does not hold it above itself, so the user can bring
/// the window behind it forward. Called once the window's flags are set.
void eigenesFenster(QWidget* fenster);

/// A command button. A graphical one paints its back colour; a plain one keeps the value without
/// painting it, so that code and tests can read back what was set.
class VbKnopf final : public QPushButton {
    Q_OBJECT

public:
    VbKnopf(const QString& name, const QString& text, bool grafisch, QWidget* parent);

    [[nodiscard]] std::uint32_t backColor() const { return m_backColor; }
    void setBackColor(std::uint32_t farbe);
    [[nodiscard]] bool grafisch() const { return m_grafisch; }

private:
    std::uint32_t m_backColor = Knopfflaeche;
    bool m_grafisch;
};

/// A shape control: rectangle or circle with a solid fill and a border.
class VbForm final : public QWidget {
    Q_OBJECT

public:
    enum class Art { Rechteck, Kreis };
    VbForm(const QString& name, Art art, std::uint32_t fuellFarbe, QWidget* parent);

    [[nodiscard]] std::uint32_t fillColor() const { return m_fuellFarbe; }
    void setFillColor(std::uint32_t farbe);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Art m_art;
    std::uint32_t m_fuellFarbe;
};

/// A line from (x1, y1) to (x2, y2), in twips relative to the parent.
class VbLinie final : public QWidget {
    Q_OBJECT

public:
    VbLinie(const QString& name, int x1, int y1, int x2, int y2, std::uint32_t farbe, QWidget* parent, int breite = 1);

    [[nodiscard]] std::uint32_t borderColor() const { return m_farbe; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPoint m_von;
    QPoint m_nach;
    std::uint32_t m_farbe;
    int m_breite;
};

/// A label that shows its text as plain text, never as markup.
QLabel* vbLabel(QWidget* parent, const QString& name, const QString& text, int links, int oben, int breite = 0,
                int hoehe = 0, const QFont& font = QFont());

/// A single-line text box at a rectangle in twips.
QLineEdit* vbText(QWidget* parent, const QString& name, const QString& text, int links, int oben, int breite, int hoehe,
                  const QFont& font = QFont(), bool nurLesen = false);

/// A picture that reports clicks.
class VbBild final : public QLabel {
    Q_OBJECT

public:
    VbBild(const QString& name, QWidget* parent);

Q_SIGNALS:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

/// A timer with an enabled flag and an interval that can be set in either order. With `laeuft` false it
/// keeps its state but never fires, so tests call the tick themselves.
class VbTimer final : public QObject {
    Q_OBJECT

public:
    VbTimer(const QString& name, int intervall, bool laeuft, QObject* parent);

    void setEnabled(bool an);
    [[nodiscard]] bool isEnabled() const { return m_an; }
    [[nodiscard]] int interval() const { return m_timer.interval(); }

Q_SIGNALS:
    void Timer();

private:
    QTimer m_timer;
    bool m_an = false;
    bool m_laeuft;
};

/// The program's icon.
[[nodiscard]] QIcon warmexIcon();

}  // namespace warmex
