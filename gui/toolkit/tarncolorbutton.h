/*
 * TarnColorButton: a TarnPushButton that shows one colour as a centred 50 x 50 square.
 * The colour is shown, not kept. Thread: GUI thread.
 */
#ifndef TARNCOLORBUTTON_H
#define TARNCOLORBUTTON_H

#include "gui/toolkit/tarnpushbutton.h"

#include <QColor>

namespace Ui {
class ColorButton;
}

class TARNGUI_EXPORT TarnColorButton : public TarnPushButton
{
    Q_OBJECT

public:
    explicit TarnColorButton(QWidget* parent = nullptr);
    ~TarnColorButton() override;

    void setColor(const QColor& color);

private:
    Ui::ColorButton* _ui;
};

#endif // TARNCOLORBUTTON_H
