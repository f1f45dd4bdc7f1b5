#include "year/widgets/form6.h"

#include "app/kontext.h"
#include "common/widgets/vbcontrols.h"

namespace warmex {

Form6::Form6(Kontext& kontext, QWidget* parent) : QWidget(parent, Qt::Window), k(kontext)
{
    setObjectName(QStringLiteral("Form6"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(warmexIcon());
    (void)k;
}

}  // namespace warmex
