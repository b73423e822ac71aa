/*
 * TarnPixelLengthDialog: a pop-up that asks for the pixel length along the web, with two
 * shortcuts: equal to the pixel width (offered only while the width is above the
 * smallest possible length) and the best possible length (the smallest the camera can
 * take at the maximum speed, also the box's minimum).
 *
 * Every value crossing the interface is in millimetres; with imperial units the box shows
 * inches (factor 25.4), decided once in the constructor. Life cycle: on the opener's
 * stack. Thread: GUI thread. Form texts use the context "PixelLengthWidget", the dialog's
 * own "TarnPixelLengthDialog".
 */
#ifndef TARNPIXELLENGTHDIALOG_H
#define TARNPIXELLENGTHDIALOG_H

#include "gui/toolkit/tarndialog.h"

namespace Ui {
class PixelLengthWidget;
}

class TarnPixelLengthDialog : public TarnDialog
{
    Q_OBJECT

public:
    TarnPixelLengthDialog(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition,
                          TarnDialog* parentDialog = nullptr);
    ~TarnPixelLengthDialog() override;

    double pixelLength() const;
    void setPixelLength(double length);
    void setPixelWidth(double width);
    void setMinimum(double minimum);

private slots:
    void setSameAsWidth();
    void setBest();

private:
    void updateSameAsWidth();

    Ui::PixelLengthWidget* _ui;
    double _dPixelWidth = 1.0;
    double _dMinimum = 0.001;
    double _dUnitFactor = 1.0;
};

#endif // TARNPIXELLENGTHDIALOG_H
