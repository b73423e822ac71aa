#include "gui/toolkit/tarnguimeasurebarformatter.h"

#include "core/tarnunits.h"

#include <QtMath>

namespace TarnGui {

MeasureBarFormatter::~MeasureBarFormatter() = default;

QString MeasureBarFormatter::formatNumber(double value, double scale, const QString& unit) const
{
    Q_UNUSED(unit)
    // The zero tick stays "0" at every scale, also where value x scale would be large.
    if (qAbs(value) < 0.0001)
        return QStringLiteral("0");
    const double length = value * scale;
    if (Tarn::usesImperialUnits())
        return Tarn::lengthToString(length, -1);
    // Fewer decimals for short lengths, where the ruler's ticks are whole millimetres; the
    // sign is kept, so negative lengths always get none.
    int decimals = -1;
    if (length < 100)
        decimals = 0;
    else if (length < 1000)
        decimals = 1;
    else if (length < 1000000)
        decimals = 2;
    return Tarn::lengthToString(length, decimals);
}

} // namespace TarnGui
