#pragma once

#include <QWidget>

namespace warmex {

struct Kontext;

/// The year archive viewer.
class Form6 final : public QWidget {
    Q_OBJECT

public:
    explicit Form6(Kontext& kontext, QWidget* parent = nullptr);

private:
    Kontext& k;
};

}  // namespace warmex
