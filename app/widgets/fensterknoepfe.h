#pragma once

class QWidget;

namespace warmex {

/// Asks the X11 window manager for a title bar and a border without the window menu and without
/// minimise, maximise and close buttons, and for moving as the window's only function (the Motif
/// hints, in both their parts: window managers read either the one or the other). Call it once
/// the window exists and before it is mapped; other platforms get nothing.
void ohneFensterknoepfe(QWidget& fenster);

}  // namespace warmex
