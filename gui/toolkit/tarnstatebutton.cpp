/*
 * Translates the tool button's own toggle and hover events into signals that carry the id, so one
 * receiver can serve a row of buttons. Both constructors share init().
 */
#include "gui/toolkit/tarnstatebutton.h"

#include <QStyle>

TarnStateButton::TarnStateButton(int id, QWidget* parent) : QToolButton(parent)
{
    setId(id);
    init();
}

TarnStateButton::TarnStateButton(QWidget* parent) : QToolButton(parent)
{
    // No setId() here, so the button has no number as text until the owner gives an id.
    init();
}

void TarnStateButton::init()
{
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The base class is named because the slot toggled() hides its signal of that name.
    connect(this, &QAbstractButton::toggled, this, &TarnStateButton::toggled);
    setCheckable(true);
    setAttribute(Qt::WA_MouseTracking);
}

void TarnStateButton::setId(int id)
{
    _iId = id;
    setText(QStringLiteral("%1").arg(id + 1));
}

void TarnStateButton::setState(bool state)
{
    if (state == _bState)
        return;
    _bState = state;
    style()->unpolish(this);
    style()->polish(this);
}

void TarnStateButton::toggled(bool checked)
{
    Q_UNUSED(checked)
    emit clicked(_iId);
}

void TarnStateButton::enterEvent(QEnterEvent* event)
{
    QToolButton::enterEvent(event);
    emit hovered(_iId, true);
}

void TarnStateButton::leaveEvent(QEvent* event)
{
    QToolButton::leaveEvent(event);
    emit hovered(_iId, false);
}
