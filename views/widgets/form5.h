#pragma once

#include <QWidget>

namespace warmex {

struct Kontext;

/// The controller parameter view.
class Form5 final : public QWidget {
    Q_OBJECT

public:
    explicit Form5(Kontext& kontext, QWidget* parent = nullptr);

private:
    Kontext& k;
};

}  // namespace warmex
