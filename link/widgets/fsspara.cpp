#include "link/widgets/fsspara.h"

#include "app/kontext.h"
#include "common/widgets/vbcontrols.h"

namespace warmex {

fSSpara::fSSpara(Kontext& kontext, QWidget* parent) : QDialog(parent), k(kontext)
{
    setObjectName(QStringLiteral("fSSpara"));
    setWindowIcon(warmexIcon());
    (void)k;
}

}  // namespace warmex
