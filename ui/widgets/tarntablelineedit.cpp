/*
 * Lets QLineEdit finish its own focus handling before focusOut() is emitted.
 */
#include "ui/widgets/tarntablelineedit.h"

TarnTableLineEdit::TarnTableLineEdit(QWidget* parent) : QLineEdit(parent) {}

TarnTableLineEdit::~TarnTableLineEdit() = default;

void TarnTableLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit focusOut();
}
