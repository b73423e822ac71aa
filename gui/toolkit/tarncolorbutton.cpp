/*
 * Puts a form with a colour label into the push button; each setColor() call replaces the label's
 * pixmap with a newly filled one.
 */
#include "gui/toolkit/tarncolorbutton.h"

#include "ui_tarncolorbutton.h"

#include <QPixmap>

TarnColorButton::TarnColorButton(QWidget* parent)
    : TarnPushButton(parent)
    , _ui(new Ui::ColorButton)
{
    auto* content = new QWidget;
    _ui->setupUi(content);
    setContentWidget(content);
}

TarnColorButton::~TarnColorButton()
{
    delete _ui;
}

void TarnColorButton::setColor(const QColor& color)
{
    QPixmap square(50, 50);
    square.fill(color);
    _ui->_plblColor->setPixmap(square);
}
