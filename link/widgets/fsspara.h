#pragma once

#include <QDialog>

namespace warmex {

struct Kontext;

/// The port settings dialog (modal).
class fSSpara final : public QDialog {
    Q_OBJECT

public:
    explicit fSSpara(Kontext& kontext, QWidget* parent = nullptr);

private:
    Kontext& k;
};

}  // namespace warmex
