#pragma once

#include <QWidget>

namespace warmex {

struct Kontext;

/// The About box.
class frmAbout final : public QWidget {
    Q_OBJECT

public:
    explicit frmAbout(Kontext& kontext, QWidget* parent = nullptr);

private:
    Kontext& k;
};

}  // namespace warmex
