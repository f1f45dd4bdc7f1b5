#include "year/widgets/form7.h"

#include "app/kontext.h"
#include "common/widgets/vbcontrols.h"

namespace warmex {

Form7::Form7(Kontext& kontext, QWidget* parent) : QWidget(parent, Qt::Window), k(kontext)
{
    setObjectName(QStringLiteral("Form7"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(warmexIcon());
    (void)k;
}

}  // namespace warmex
