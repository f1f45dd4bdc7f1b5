#include "views/widgets/form5.h"

#include "app/kontext.h"
#include "common/widgets/vbcontrols.h"

namespace warmex {

Form5::Form5(Kontext& kontext, QWidget* parent) : QWidget(parent, Qt::Window), k(kontext)
{
    setObjectName(QStringLiteral("Form5"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(warmexIcon());
    (void)k;
}

}  // namespace warmex
