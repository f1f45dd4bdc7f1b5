#pragma once

class QMessageBox;
class QWidget;

namespace warmex {

struct Datenordner;

/// Tells at start, in a box beside the main window, that the folder for the daily files is
/// missing and which one it is. The box does not block: the cycle runs on behind it.
QMessageBox* zeigeOrdnerHinweis(QWidget& hauptfenster, const Datenordner& ordner);

}  // namespace warmex
