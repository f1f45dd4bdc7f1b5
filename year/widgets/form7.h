#pragma once

#include <QWidget>

namespace warmex {

struct Kontext;

/// The year archive builder.
class Form7 final : public QWidget {
    Q_OBJECT

public:
    explicit Form7(Kontext& kontext, QWidget* parent = nullptr);

private:
    Kontext& k;
};

}  // namespace warmex
