/*
 * The base class handles the press first, so clicked() slots find it done.
 */
#include "ui/widgets/tarnlineedit.h"

TarnLineEdit::TarnLineEdit(QWidget* parent) : QLineEdit(parent) {}

TarnLineEdit::~TarnLineEdit() = default;

void TarnLineEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    emit clicked();
}
