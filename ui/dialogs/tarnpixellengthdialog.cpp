/*
 * Asks for a length in a spin box that may show another unit than the millimetres callers use.
 * pixelLength() multiplies by _dUnitFactor and the setters divide by it, while _dPixelWidth and
 * _dMinimum stay in millimetres. Both shortcut buttons go through setPixelLength(), so they get
 * the same conversion and the same limits as a call from outside.
 */
#include "ui/dialogs/tarnpixellengthdialog.h"

#include "core/tarnunits.h"
#include "ui/widgets/tarnlengthbox.h"
#include "ui_tarnpixellengthwidget.h"

TarnPixelLengthDialog::TarnPixelLengthDialog(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition,
                                             TarnDialog* parentDialog) :
    TarnDialog(targetPoint, targetPosition, parentDialog),
    _ui(new Ui::PixelLengthWidget)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contentWidget"));
    _ui->setupUi(content);
    setDialogContent(content);
    // Has to come before any setter or pixelLength(), since all box values are converted with this
    // factor.
    _dUnitFactor = TarnLengthBox::useDisplayUnits(_ui->_pspnPixelLength);
    connect(_ui->_pbtnSameAsWidth, &QPushButton::clicked, this, &TarnPixelLengthDialog::setSameAsWidth);
    connect(_ui->_pbtnBestPixelLength, &QPushButton::clicked, this, &TarnPixelLengthDialog::setBest);
}

TarnPixelLengthDialog::~TarnPixelLengthDialog()
{
    delete _ui;
}

double TarnPixelLengthDialog::pixelLength() const
{
    // With a factor of 25.4, a box value of 0.02 gives 0.508 mm.
    return _ui->_pspnPixelLength->value() * _dUnitFactor;
}

void TarnPixelLengthDialog::setPixelLength(double length)
{
    _ui->_pspnPixelLength->setValue(length / _dUnitFactor);
}

void TarnPixelLengthDialog::setPixelWidth(double width)
{
    _dPixelWidth = width;
    _ui->_pbtnSameAsWidth->setText(tr("Set equal to width (%1)").arg(Tarn::lengthToString(width, -1)));
    updateSameAsWidth();
}

void TarnPixelLengthDialog::setMinimum(double minimum)
{
    _dMinimum = minimum;
    _ui->_pbtnBestPixelLength->setText(tr("Set to best possible (%1)").arg(Tarn::lengthToString(minimum, -1)));
    // The box raises a smaller current value to the new minimum, so this call can change
    // pixelLength().
    _ui->_pspnPixelLength->setMinimum(minimum / _dUnitFactor);
    updateSameAsWidth();
}

void TarnPixelLengthDialog::setSameAsWidth()
{
    setPixelLength(_dPixelWidth);
}

void TarnPixelLengthDialog::setBest()
{
    setPixelLength(_dMinimum);
}

// A length equal to the width is never offered below the smallest possible length.
void TarnPixelLengthDialog::updateSameAsWidth()
{
    // At equality the button is disabled as well; setBest() then gives that same length.
    _ui->_pbtnSameAsWidth->setEnabled(_dPixelWidth > _dMinimum);
}
