/*
 * TarnSettingCheck: the value tests that the operations' setters share, for the values
 * an engine file, a host or a remote peer may write by name (Qt's property write converts
 * any number, NaN and 1e300 included).
 *
 * Each test is true when the value may be kept; otherwise it refuses the value through
 * JivRefusal (a warning under "TarnBase" naming the operation, the property and the
 * value, and the reason in the writer's scope) and is false, and the setter keeps what
 * it had. Only what a setting cannot mean is refused: numbers that are not finite, and
 * for a setting kept as a whole number, magnitudes beyond an int.
 *
 * Thread safety: pure; callable from any thread.
 */
#ifndef TARNSETTINGCHECK_H
#define TARNSETTINGCHECK_H

#include <QSizeF>
#include <QVariantList>

class QObject;

namespace TarnSettingCheck {

bool finite(const QObject* operation, const char* property, double value);
// Finite, and whole-number magnitude within an int (the value is kept as |value| truncated).
bool intMagnitude(const QObject* operation, const char* property, double value);
bool finite(const QObject* operation, const char* property, const QSizeF& size);
// No entry a floating number that is not finite (other entries are the setter's to convert).
bool finiteNumbers(const QObject* operation, const char* property, const QVariantList& values);

} // namespace TarnSettingCheck

#endif // TARNSETTINGCHECK_H
