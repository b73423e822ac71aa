/*
 * Derives the width of one pixel from a distance in the image whose length in pixels is known and
 * whose real length is typed in. _dPixelWidth, in millimetres, is the result. Typing recomputes it
 * in measuredWidthChanged(); the setters go the other way and recompute the box from it. Both
 * paths end in updatePixelWidthLabel(), which also decides on OK and the same-length button.
 */
#include "ui/dialogs/tarnpixelwidthdialog.h"

#include "core/tarnunits.h"
#include "ui/widgets/tarnlengthbox.h"
#include "ui_tarnpixelwidthwidget.h"

#include <cmath>

TarnPixelWidthDialog::TarnPixelWidthDialog(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition,
                                           TarnDialog* parentDialog) :
    TarnDialog(targetPoint, targetPosition, parentDialog),
    _ui(new Ui::PixelWidthWidget)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contentWidget"));
    _ui->setupUi(content);
    setDialogContent(content);
    _dUnitFactor = TarnLengthBox::useDisplayUnits(_ui->_pspnWidth);
    connect(_ui->_pspnWidth, &QDoubleSpinBox::valueChanged, this, &TarnPixelWidthDialog::measuredWidthChanged);
    connect(_ui->_pbtnTrackEdges, &QPushButton::clicked, this, &TarnPixelWidthDialog::trackEdges);
    updatePixelWidthLabel();
}

TarnPixelWidthDialog::~TarnPixelWidthDialog()
{
    delete _ui;
}

bool TarnPixelWidthDialog::lengthSame() const
{
    // A button that is disabled keeps its checked mark, so both are tested: a choice made earlier
    // no longer counts once the width has dropped to the minimum length.
    return _ui->_pbtnLengthSame->isEnabled() && _ui->_pbtnLengthSame->isChecked();
}

void TarnPixelWidthDialog::setPixelWidth(double width)
{
    _dPixelWidth = width;
    updatePixelWidthLabel();
    updateMeasuredWidth();
}

void TarnPixelWidthDialog::setMeasurementWidthInPixels(int pixels)
{
    _iMeasurementWidth = pixels;
    // The pixel width is kept and the box follows: 0.25 mm per pixel over 400 pixels shows 100 mm.
    updateMeasuredWidth();
    updatePixelWidthLabel();
}

void TarnPixelWidthDialog::setPixelLengthMinimum(double minimum)
{
    _dPixelLengthMinimum = minimum;
    updatePixelWidthLabel();
}

void TarnPixelWidthDialog::measuredWidthChanged(double value)
{
    // Without a positive pixel count the last width stays, which also avoids a division by zero.
    // With 200 pixels, 2 in the box and a factor of 25.4, the width is 0.254 mm.
    if (_iMeasurementWidth > 0)
        _dPixelWidth = value / _iMeasurementWidth * _dUnitFactor;
    updatePixelWidthLabel();
}

void TarnPixelWidthDialog::updateMeasuredWidth()
{
    // Without the block, the value as rounded or clamped by the box would return through
    // measuredWidthChanged() and alter the exact _dPixelWidth. A negative pixel count is treated
    // as 0.
    const bool blocked = _ui->_pspnWidth->blockSignals(true);
    _ui->_pspnWidth->setValue(qMax(0, _iMeasurementWidth) * _dPixelWidth / _dUnitFactor);
    _ui->_pspnWidth->blockSignals(blocked);
}

// Markers that coincide or cross give no width: dividing by their distance would hand an
// infinite or negative pixel size to the engine.
bool TarnPixelWidthDialog::isMeasurable() const
{
    // An infinite width would pass the test for greater than zero, so it is excluded separately.
    return _iMeasurementWidth > 0 && std::isfinite(_dPixelWidth) && _dPixelWidth > 0.0;
}

void TarnPixelWidthDialog::updatePixelWidthLabel()
{
    const bool measurable = isMeasurable();
    _ui->_plblPixelWidth->setText(measurable ? Tarn::lengthToString(_dPixelWidth, -1)
                                             : tr("Place the two markers apart on the image."));
    _ui->_pbtnLengthSame->setEnabled(measurable && _dPixelWidth > _dPixelLengthMinimum);
    setAcceptState(measurable);
}
