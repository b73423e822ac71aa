/*
 * Formats speeds, areas and lengths as text, in metric or US units as usesImperialUnits() decides
 * from the default locale. The area and length functions first derive a rounded whole number in
 * one unit, choose the unit of the text from its size, and then mostly print the original value
 * with decimals. The compound imperial texts instead split the value into whole units and a
 * remainder.
 */
#include "core/tarnunits.h"

#include "core/tarnrounding.h"

#include <cmath>

namespace Tarn {

namespace {

constexpr double mmPerInch = 25.4;
constexpr double mmPerFoot = 12 * mmPerInch;
constexpr double squareMmPerSquareInch = 645.16;
constexpr qint64 feetPerMile = 5280;

// Powers of ten as exact integers; decimals beyond what a double can carry add nothing.
qint64 powerOfTen(int exponent)
{
    qint64 result = 1;
    // 10^18 is the largest power of ten that fits in a qint64, hence the limit of 18.
    for (int i = 0; i < qBound(0, exponent, 18); ++i)
        result *= 10;
    return result;
}

QString metricArea(double area)
{
    // Rounding to whole mm² first moves the limit between units: 99.4 gives 0 and reads "99.40
    // mm²", while 99.6 gives 1 and reads "1.00 cm²".
    const qint64 squareCm = roundHalfUp64(area) / 100;
    if (squareCm == 0)
        return QStringLiteral("%L1 mm²").arg(area, 0, 'f', 2);
    if (squareCm <= 999)
        return QStringLiteral("%L1 cm²").arg(area / 100, 0, 'f', 2);
    if (squareCm <= 9999)
        return QStringLiteral("%L1 m²").arg(area / 1000000, 0, 'f', 3);
    if (squareCm <= 999999)
        return QStringLiteral("%L1 m²").arg(area / 1000000, 0, 'f', 2);
    // From 100 m² the integer division drops the rest, so no decimals are shown.
    return QStringLiteral("%L1 m²").arg(squareCm / 10000);
}

QString imperialArea(double area)
{
    const double squareInches = area / squareMmPerSquareInch;
    // Rounding to four decimals before the division lets 143.9999 in² count as 1 ft². The
    // remainder below is then slightly negative, rounds to 0 and reads "1 ft² 0 in²".
    const qint64 squareFeet = roundHalfUp64(squareInches / 144 * 10000) / 10000;
    if (squareFeet == 0)
        return QStringLiteral("%L1 in²").arg(squareInches, 0, 'f', 4);
    if (std::llabs(squareFeet) <= 99) {
        const qint64 inches = std::llabs(roundHalfUp64(squareInches - 144.0 * double(squareFeet)));
        return QStringLiteral("%L1 ft² %L2 in²").arg(squareFeet).arg(inches);
    }
    return QStringLiteral("%L1 ft²").arg(squareFeet);
}

QString metricLength(double length, int decimals)
{
    // Rounds to whole millimetres only to choose the unit: 999.6 mm gives 1 and reads "1.000 m",
    // 999.4 mm stays in millimetres.
    const qint64 metres = roundHalfUp64(length / 1000 * 1000) / 1000;
    if (metres == 0)
        return QStringLiteral("%L1 mm").arg(length, 0, 'f', decimals < 0 ? 2 : decimals);
    if (std::llabs(metres) <= 999)
        return QStringLiteral("%L1 m").arg(length / 1000, 0, 'f', decimals < 0 ? 3 : decimals);
    return QStringLiteral("%L1 km").arg(length / 1000000, 0, 'f', decimals < 0 ? 3 : decimals);
}

QString imperialLength(double length, int decimals)
{
    const double inches = length / mmPerInch;
    // Below one inch (negative lengths and NaN included) one more decimal is shown.
    const int shown = decimals >= 0 ? decimals : (inches >= 1.0 ? 3 : 4);
    // Whole feet on a scale one decimal finer than shown, so that a length just below a
    // whole number of feet does not read as one foot less and 12 inches.
    const qint64 scale = powerOfTen(shown + 1);
    // With three decimals the scale is 10000: 11.9999 in gives 9999.9, rounded to 10000, so 1
    // foot, and the text is "1 ft".
    const qint64 feet = roundHalfAwayFromZero(inches / 12 * double(scale)) / scale;
    if (feet == 0)
        return QStringLiteral("%L1 in").arg(inches, 0, 'f', shown);

    // The remainder loses its sign, as the feet in front already carry it.
    const double inchesLeft = std::fabs(inches - 12.0 * double(feet));
    if (std::llabs(feet) <= 9) {
        QString text = QStringLiteral("%L1 ft").arg(feet);
        const double power = double(powerOfTen(shown));
        // Rounding before the test for zero leaves the inches out where they would read as 0.000.
        const double roundedInches = double(roundHalfAwayFromZero(inchesLeft * power)) / power;
        if (roundedInches != 0.0)
            text += QStringLiteral(" %L1 in").arg(roundedInches, 0, 'f', shown);
        return text;
    }

    const qint64 miles = feet / feetPerMile;
    if (miles != 0) {
        QString text = QStringLiteral("%L1 mi").arg(miles);
        // From one mile on the inches are dropped: 5281 ft reads "1 mi 1 ft".
        const qint64 feetLeft = std::llabs(feet - feetPerMile * miles);
        if (feetLeft != 0)
            text += QStringLiteral(" %L1 ft").arg(feetLeft);
        return text;
    }
    QString text = QStringLiteral("%L1 ft").arg(feet);
    const qint64 wholeInches = roundHalfAwayFromZero(inchesLeft);
    if (wholeInches != 0)
        text += QStringLiteral(" %L1 in").arg(wholeInches);
    return text;
}

} // namespace

bool usesImperialUnits(const QLocale& locale)
{
    return locale.measurementSystem() == QLocale::ImperialUSSystem;
}

QString speedToString(double speed)
{
    if (usesImperialUnits())
        return QStringLiteral("%L1 ft/min").arg(speed / mmPerFoot * 60, 0, 'f', 3);
    return QStringLiteral("%L1 m/min").arg(speed / 1000 * 60, 0, 'f', 3);
}

QString areaToString(double area)
{
    return usesImperialUnits() ? imperialArea(area) : metricArea(area);
}

QString lengthToString(double length, int decimals)
{
    return usesImperialUnits() ? imperialLength(length, decimals) : metricLength(length, decimals);
}

} // namespace Tarn
