#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

class QWidget;
class QScreen;

namespace warmex {

struct Bildschirm;

/// Finds a top-level window of this program by its title, or the active window when `titel` is
/// empty, and closes it or places it (centre or a corner), optionally topmost. A code that names
/// no action, or a title that names no window, leaves everything as it is.
void FensterPlatzieren(std::uint8_t modus, const QString& titel = {});

/// The top-level window FensterPlatzieren works on: the first shown window with this title
/// (a hidden one when no shown one has it), or the active window for an empty title.
[[nodiscard]] QWidget* zielFenster(const QString& titel);

/// A screen in the terms of the placement arithmetic.
[[nodiscard]] Bildschirm bildschirmVon(const QScreen& screen);

/// Tells a window's activations apart by where they come from. The Activate event of a window is
/// its first activation and every one that takes over from another window of this program; the
/// user coming back from another program is none, so a window moved by the user stays there.
class Aktivierung final : public QObject {
    Q_OBJECT

public:
    explicit Aktivierung(QObject* parent);

    /// Asked in the window's WindowActivate: is this the Activate event?
    [[nodiscard]] bool ausDemProgramm();

private:
    bool m_erste = true;
    /// A window of this program had the focus up to this activation. Qt reports the new focus
    /// window only after the activation has been delivered.
    bool m_vorherEigenes = false;
};

}  // namespace warmex
