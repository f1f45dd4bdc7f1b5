#pragma once

#include <QWidget>

namespace warmex {

struct Kontext;

/// The daily archive viewer.
class Form2 final : public QWidget {
    Q_OBJECT

public:
    explicit Form2(Kontext& kontext, QWidget* parent = nullptr);

private:
    Kontext& k;
};

}  // namespace warmex
