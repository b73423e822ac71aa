/*
 * Switches a spin box to inches under imperial units and returns its millimetre factor: 2 in times
 * 25.4 is 50.8 mm.
 */
#include "ui/widgets/tarnlengthbox.h"

#include "core/tarnunits.h"

#include <QDoubleSpinBox>

namespace TarnLengthBox {

double useDisplayUnits(QDoubleSpinBox* box)
{
    if (!Tarn::usesImperialUnits())
        return 1.0;
    box->setSuffix(QStringLiteral(" in"));
    box->setDecimals(4);
    box->setSingleStep(0.001);
    return 25.4;
}

} // namespace TarnLengthBox
