/*
 * Turns mouse presses and releases into two flags, with the signals and style refresh that go with
 * them. The mouse handlers go through setPressed(), which calls setChecked() for a checkable
 * button; both return early when nothing changes.
 */
#include "gui/toolkit/tarnpushbutton.h"

#include <QStyle>
#include <QVBoxLayout>

TarnPushButton::TarnPushButton(QWidget* parent)
    : QFrame(parent)
    , _pLayout(new QVBoxLayout(this))
{
    _pLayout->setContentsMargins(0, 0, 0, 0);
}

TarnPushButton::~TarnPushButton() = default;

void TarnPushButton::setId(int id)
{
    _iId = id;
    updateUiComponents();
}

void TarnPushButton::setTitle(const QString& title)
{
    _strTitle = title;
    updateUiComponents();
}

void TarnPushButton::setPressed(bool pressed)
{
    if (pressed == _bPressed)
        return;
    _bPressed = pressed;
    // Only the press flips the state: an unchecked button becomes checked here and stays so when
    // the release calls setPressed(false).
    if (pressed && _bCheckable)
        setChecked(!_bChecked);
    repolish();
}

void TarnPushButton::setChecked(bool checked)
{
    if (checked == _bChecked)
        return;
    _bChecked = checked;
    emit toggled(checked);
    emit toggled(_iId, checked);
    repolish();
}

void TarnPushButton::setContentWidget(QWidget* widget)
{
    // A deleted widget leaves its parent's layout by itself, so the new one becomes the only item.
    delete _pContentWidget;
    _pLayout->addWidget(widget);
    _pContentWidget = widget;
}

void TarnPushButton::updateUiComponents() {}

void TarnPushButton::mousePressEvent(QMouseEvent* event)
{
    // QWidget's handler leaves the event unaccepted, so the parents see the press too.
    QWidget::mousePressEvent(event);
    setPressed(true);
}

void TarnPushButton::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Cleared before the signal, so receivers of clicked() read pressed() as false.
    setPressed(false);
    emit clicked();
}

void TarnPushButton::repolish()
{
    // Style sheets select on the properties; Qt re-reads them only at a new polish.
    style()->unpolish(this);
    style()->polish(this);
}
