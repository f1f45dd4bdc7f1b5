#include "views/widgets/frmabout.h"

#include "app/kontext.h"
#include "common/widgets/vbcontrols.h"

namespace warmex {

frmAbout::frmAbout(Kontext& kontext, QWidget* parent) : QWidget(parent, Qt::Window), k(kontext)
{
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(warmexIcon());
    (void)k;
}

}  // namespace warmex
