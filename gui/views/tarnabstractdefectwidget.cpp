/*
 * Stores the flag apart from Qt's own visibility, because isVisible() also depends on the parent.
 */
#include "gui/views/tarnabstractdefectwidget.h"

TarnAbstractDefectWidget::TarnAbstractDefectWidget(QWidget* parent) : QFrame(parent) {}

TarnAbstractDefectWidget::~TarnAbstractDefectWidget() = default;

void TarnAbstractDefectWidget::setVisibleState(bool state)
{
    _bVisibleState = state;
    setVisible(state);
}
