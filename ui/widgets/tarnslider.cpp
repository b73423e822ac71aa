/*
 * Holds one value in two controls, a decimal in the box and a whole number in the slider,
 * converted by _dScaleFactor. A change in either control runs a slot that sets the other with its
 * signals blocked and then emits valueChanged(). Range and decimals go to the box first, because
 * updateSlider() reads them back from there.
 */
#include "ui/widgets/tarnslider.h"

#include "core/tarnrounding.h"
#include "ui_tarnslider.h"

#include <cmath>

TarnSlider::TarnSlider(QWidget* parent) : QFrame(parent), _ui(new Ui::Slider)
{
    _ui->setupUi(this);
    connect(_ui->_pSpinBox, &QDoubleSpinBox::valueChanged, this, &TarnSlider::spinnerValueChanged);
    connect(_ui->_pSlider, &QSlider::valueChanged, this, &TarnSlider::sliderValueChanged);
}

TarnSlider::~TarnSlider()
{
    delete _ui;
}

void TarnSlider::setValue(double value)
{
    _ui->_pSpinBox->setValue(value);
    // Needed while blockSignals() silences the box, because spinnerValueChanged() does not run
    // then and the slider would stay behind.
    _ui->_pSlider->setValue(Tarn::roundHalfUp(value * _dScaleFactor));
}

void TarnSlider::setMinimum(double minimum)
{
    _ui->_pSpinBox->setMinimum(minimum);
    updateSlider();
}

void TarnSlider::setMaximum(double maximum)
{
    _ui->_pSpinBox->setMaximum(maximum);
    updateSlider();
}

void TarnSlider::setDecimals(int decimals)
{
    _ui->_pSpinBox->setDecimals(decimals);
    updateSlider();
}

void TarnSlider::setSingleStep(double step)
{
    _ui->_pSpinBox->setSingleStep(step);
    updateSlider();
}

void TarnSlider::setSuffix(const QString& suffix)
{
    _ui->_pSpinBox->setSuffix(suffix);
}

// Hides QObject's non-virtual function of the same name: a call through a QObject pointer, as
// QSignalBlocker makes, silences the widget itself but leaves the two controls following each
// other.
void TarnSlider::blockSignals(bool block)
{
    _ui->_pSpinBox->blockSignals(block);
    _ui->_pSlider->blockSignals(block);
}

void TarnSlider::sliderValueChanged(int value)
{
    // Blocked so that the box does not answer through spinnerValueChanged() and report the change
    // a second time.
    const bool blocked = _ui->_pSpinBox->blockSignals(true);
    _ui->_pSpinBox->setValue(value / _dScaleFactor);
    _ui->_pSpinBox->blockSignals(blocked);
    // Reports what the box holds after rounding to its decimals, not the raw quotient.
    emit valueChanged(_ui->_pSpinBox->value());
}

void TarnSlider::spinnerValueChanged(double value)
{
    const bool blocked = _ui->_pSlider->blockSignals(true);
    _ui->_pSlider->setValue(Tarn::roundHalfUp(value * _dScaleFactor));
    _ui->_pSlider->blockSignals(blocked);
    emit valueChanged(value);
}

// Values are rounded to the slider's unit, not truncated: the box holds decimals that a
// double cannot represent exactly (0.29 x 100 is 28.999...), and truncation would put
// the slider one step short of the box.
void TarnSlider::updateSlider()
{
    // The factor comes first because both limits are built from it: two decimals give 100, so a
    // range of 0 to 1.5 becomes 0 to 150.
    _dScaleFactor = std::pow(10.0, _ui->_pSpinBox->decimals());
    _ui->_pSlider->setMinimum(Tarn::roundHalfUp(_ui->_pSpinBox->minimum() * _dScaleFactor));
    _ui->_pSlider->setMaximum(Tarn::roundHalfUp(_ui->_pSpinBox->maximum() * _dScaleFactor));
    // One unit of the last decimal, whatever step the box was given.
    _ui->_pSlider->setSingleStep(1);
}
