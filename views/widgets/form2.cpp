#include "views/widgets/form2.h"

#include "app/kontext.h"
#include "common/widgets/vbcontrols.h"

namespace warmex {

Form2::Form2(Kontext& kontext, QWidget* parent) : QWidget(parent, Qt::Window), k(kontext)
{
    setObjectName(QStringLiteral("Form2"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(warmexIcon());
    (void)k;
}

}  // namespace warmex
