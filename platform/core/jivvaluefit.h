/*
 * Whether a value that came from outside (a remote peer, an engine file, a command line)
 * can become a value of the type that a property or an argument declares without losing
 * what it says.
 *
 * Qt's own conversions narrow silently: a double NaN or 1e300 becomes some int, a qint64
 * 2^40 loses its upper bits, -1 becomes a huge unsigned, and any number becomes an
 * enumeration whose setter then reads a value the type may not hold (undefined).
 * Jiv::fitsType(value, type) is false for
 *  - a number (integral, floating or bool) for an integral type that it does not fit: an
 *    integer out of the type's range, a floating value that is not finite or that is out
 *    of the range once rounded to a whole number (Qt rounds such a value);
 *  - a floating value beyond what a float holds for a float (NaN and the infinities stay
 *    what they are);
 *  - a number for an enumeration that is none of its declared values (for a flag type,
 *    one with a bit that no flag declares), when the enumeration is known to the
 *    meta-object system (Q_ENUM, Q_ENUM_NS, Q_FLAG); otherwise one out of the range of
 *    its size. A value of the enumeration's own type is tested the same way.
 * A text that reads as a whole number (as a number, for a float) is judged as that
 * number; Qt reads it so and narrows it the same way. Everything else is true: a value of
 * exactly the (non-enumeration) type, other texts (enumerator names), user types, and
 * conversions that Qt refuses by itself anyway. What a value means (a speed
 * that must be positive) is for the setter to judge.
 *
 * Thread safety: pure functions.
 */
#ifndef JIVVALUEFIT_H
#define JIVVALUEFIT_H

#include "platform/core/jivcoreglobal.h"

#include <QMetaEnum>
#include <QMetaType>
#include <QVariant>

namespace Jiv {

JIVCORE_EXPORT bool fitsType(const QVariant& value, QMetaType type);
// Whether number is one of the values that e declares (for a flag type: is made of them).
JIVCORE_EXPORT bool isDeclaredValue(const QMetaEnum& e, qint64 number);
// The enumeration of an enumeration or flag type, found through its meta-object; an
// invalid one when the type is none or is not known so.
JIVCORE_EXPORT QMetaEnum metaEnum(QMetaType type);

} // namespace Jiv

#endif // JIVVALUEFIT_H
