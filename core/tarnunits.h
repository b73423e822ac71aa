/*
 * Unit texts for the operator: speeds, areas and lengths, given in millimetre units,
 * written in the measurement system of the default locale.
 *
 * One function, usesImperialUnits(), decides the measurement system for the whole
 * system: only the US system counts as imperial. Qt 6 reports en_GB as the UK imperial
 * system, which the system has always shown in metric units, so every place that
 * chooses units calls this function instead of reading QLocale::measurementSystem().
 *
 * The texts are built with Qt's localized place markers, so numbers carry the default
 * locale's decimal point and digit grouping ("1,281 ft" in English). The unit is chosen
 * by the size of the value: small defects read in millimetres or inches, long products in
 * metres, kilometres, feet or miles. Intermediate integers are 64-bit, so very long
 * lengths and very large areas are formatted instead of overflowing.
 *
 * Thread safety: reentrant; the default locale is read at every call.
 */
#ifndef TARNUNITS_H
#define TARNUNITS_H

#include "core/tarncore_global.h"

#include <QLocale>
#include <QString>

namespace Tarn {

// True only for QLocale::ImperialUSSystem (the same value as QLocale::ImperialSystem).
TARNCORE_EXPORT bool usesImperialUnits(const QLocale& locale = QLocale());

// A speed in millimetres per second: "60.000 m/min" or "196.850 ft/min".
TARNCORE_EXPORT QString speedToString(double speed);
// An area in square millimetres: mm², cm², m², or in², ft² and in², ft².
TARNCORE_EXPORT QString areaToString(double area);
// A length in millimetres: mm, m, km, or in, ft and in, mi and ft. A negative number of
// decimals chooses the defaults of each unit.
TARNCORE_EXPORT QString lengthToString(double length, int decimals = -1);

} // namespace Tarn

#endif // TARNUNITS_H
