#pragma once

namespace warmex {

/// The start with the main window: the command line checked before the display is opened, the
/// application in its one style, the running program and Form1 on it, ended by the stop signal as
/// by "Ende"; the hint of a missing archive folder, the bridge, the web page and the remote
/// control when asked for. The exit status.
[[nodiscard]] int starteFenster(int& argc, char* argv[]);

}  // namespace warmex
