/*
 * JivRemoteValue: checks a value read from the wire against the type its receiver expects.
 *
 * The codec decodes whatever type a peer wrote; a receiver accepts it only as the type it
 * declared (a property's type, a parameter's type). Accepted without change: a value of
 * exactly that type, and anything where the receiver takes a QVariant. Converted: a
 * number, bool or text of a built-in type to another built-in type or to an enumeration
 * (the codec writes enumerations as int; qlonglong and int meet on the way), when Qt
 * converts it without loss of meaning: a number the type cannot hold (2^40 or NaN for an
 * int, -1 for an unsigned, an undeclared value of an enumeration; Jiv::fitsType) is
 * refused, never narrowed. Everything else (a user type where another is
 * expected, a list for a number, an invalid value for a value type) is refused with
 * JivException naming what was expected, so that no receiver ever sees a type it did not
 * declare.
 *
 * Thread safety: stateless.
 */
#ifndef JIVREMOTEVALUE_H
#define JIVREMOTEVALUE_H

#include "platform/remote/jivremoteglobal.h"

#include <QMetaType>
#include <QVariant>

namespace JivRemoteValue {

// Makes value a value of expected or throws JivException (what names the value's role).
JIVREMOTE_EXPORT void check(QVariant& value, QMetaType expected, const QByteArray& what);

// A meta-call's argument of the type as a value; a QVariant argument is the value itself.
inline QVariant fromArgument(QMetaType type, const void* argument)
{
    return type == QMetaType::fromType<QVariant>() ? *static_cast<const QVariant*>(argument) : QVariant(type, argument);
}

// Puts value (of the type, checked) into a meta-call's argument of that type.
inline void toArgument(QMetaType type, const QVariant& value, void* argument)
{
    if (type == QMetaType::fromType<QVariant>()) {
        *static_cast<QVariant*>(argument) = value;
    } else {
        type.destruct(argument);
        type.construct(argument, value.constData());
    }
}

} // namespace JivRemoteValue

#endif // JIVREMOTEVALUE_H
