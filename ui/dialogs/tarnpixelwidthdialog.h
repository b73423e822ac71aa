/*
 * TarnPixelWidthDialog: a pop-up that calibrates the pixel width across the web from two
 * markers on the live image: the operator types the physical distance between them and
 * the dialog divides it by their distance in image columns. Optionally the pixel length
 * follows the width (lengthSame(), offered only while the width is above the smallest
 * possible length). trackEdges() asks the opener to snap the markers onto the edges found.
 *
 * A marker distance that is not positive gives no pixel width: the label says so and OK
 * stays disabled until the markers are apart, so nothing infinite can be accepted.
 *
 * Every length crossing the interface is in millimetres; with imperial units the distance
 * box shows inches (factor 25.4), decided once in the constructor. Programmatic changes
 * never feed back into the width. Life cycle: on the heap while open (marker moves reach
 * it), deleted by the opener. Thread: GUI thread. Form texts use the context
 * "PixelWidthWidget", the dialog's own "TarnPixelWidthDialog".
 */
#ifndef TARNPIXELWIDTHDIALOG_H
#define TARNPIXELWIDTHDIALOG_H

#include "gui/toolkit/tarndialog.h"

namespace Ui {
class PixelWidthWidget;
}

class TarnPixelWidthDialog : public TarnDialog
{
    Q_OBJECT

public:
    TarnPixelWidthDialog(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition,
                         TarnDialog* parentDialog = nullptr);
    ~TarnPixelWidthDialog() override;

    double pixelWidth() const { return _dPixelWidth; }
    bool lengthSame() const;
    void setPixelWidth(double width);
    void setMeasurementWidthInPixels(int pixels);
    void setPixelLengthMinimum(double minimum);

signals:
    void trackEdges();

private slots:
    void measuredWidthChanged(double value);

private:
    void updateMeasuredWidth();
    void updatePixelWidthLabel();
    bool isMeasurable() const;

    Ui::PixelWidthWidget* _ui;
    int _iMeasurementWidth = 1000;
    double _dPixelWidth = 1.0;
    double _dPixelLengthMinimum = 0.001;
    double _dUnitFactor = 1.0;
};

#endif // TARNPIXELWIDTHDIALOG_H
