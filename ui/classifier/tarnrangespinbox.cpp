/*
 * Shows the largest value as an infinity sign and leaves all other values to QDoubleSpinBox.
 */
#include "ui/classifier/tarnrangespinbox.h"

TarnRangeSpinBox::TarnRangeSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {}

QString TarnRangeSpinBox::textFromValue(double value) const
{
    // An exact comparison is enough because the spin box clamps to this same maximum: with 100 as
    // maximum, 100 shows "∞" and 99 stays a number.
    if (value == maximum())
        return tr("∞");
    return QDoubleSpinBox::textFromValue(value);
}
