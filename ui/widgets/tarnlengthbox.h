/*
 * TarnLengthBox: a spin box of the calibration dialogs that shows a length. With imperial
 * units it shows inches (suffix " in", 4 decimals, step 0.001) and the dialog multiplies
 * what it shows by 25.4 to get millimetres; otherwise the form's millimetre settings stay
 * and the factor is 1. Decided once, when the dialog is built. GUI thread.
 */
#ifndef TARNLENGTHBOX_H
#define TARNLENGTHBOX_H

class QDoubleSpinBox;

namespace TarnLengthBox {

// Sets box up for the measurement system in use; returns millimetres per shown unit.
double useDisplayUnits(QDoubleSpinBox* box);

} // namespace TarnLengthBox

#endif // TARNLENGTHBOX_H
