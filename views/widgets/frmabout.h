#pragma once

#include <QWidget>

namespace warmex {

struct Kontext;
class Aktivierung;

/// The About box: the program's icon, file name and version. It closes only through "&Ok".
class frmAbout final : public QWidget {
    Q_OBJECT

public:
    /// Builds the box and runs its Load: captions from ProgName and ProgVersion, "System &Zeit ..."
    /// only when ZeitKnopfSichtbar is non-zero.
    explicit frmAbout(Kontext& kontext, QWidget* parent = nullptr);

public Q_SLOTS:
    /// The Activate event: centre the box.
    void Form_Activate();
    /// "&Ok": closes the box.
    void Command1_Click();
    /// "System &Zeit ...": opens the desktop's date and time settings.
    void Command11_Click();

protected:
    bool event(QEvent* e) override;

private:
    Kontext& m_kontext;
    Aktivierung* m_aktivierung = nullptr;
};

}  // namespace warmex
