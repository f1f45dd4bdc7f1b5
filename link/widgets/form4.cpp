#include "link/widgets/form4.h"

#include <QPlainTextEdit>

#include "app/empfangspuffer.h"
#include "app/kontext.h"
#include "common/widgets/vbcontrols.h"

namespace warmex {

Form4::Form4(Kontext& kontext, QWidget* parent) : QWidget(parent, Qt::Window), k(kontext)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Receive Buffer"));
    setWindowIcon(warmexIcon());
    TextRecv = new QPlainTextEdit(this);
    TextRecv->setObjectName(QStringLiteral("TextRecv"));
    TextRecv->setReadOnly(true);
    connect(&k.puffer, &EmpfangsPuffer::neuGesetzt, this, &Form4::zeigePuffer);
    connect(&k.puffer, &EmpfangsPuffer::geaendert, this, &Form4::zeigePuffer);
}

void Form4::zeigePuffer()
{
    // A hidden window's view is brought up to date when it is shown; redrawing it for every
    // received chunk would cost a full layout of the buffer per chunk.
    if (isVisible())
        TextRecv->setPlainText(k.puffer.text());
}

void Form4::showEvent(QShowEvent* e)
{
    TextRecv->setPlainText(k.puffer.text());
    QWidget::showEvent(e);
}

}  // namespace warmex
