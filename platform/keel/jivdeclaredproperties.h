/*
 * Reading and writing an object's declared Qt properties by name (namespace JivKeel),
 * for the JivConfigurable implementations of drivers: a name that is not declared (or
 * that holds a point, which is routing) reads as invalid and is refused on writing;
 * nothing creates a dynamic property.
 *
 * Values from outside: Qt converts any number to any numeric or enum type, narrowing
 * silently (an engine file or a peer may hold any number). writeDeclaredProperty first
 * refuses a value that does not fit the property's type (Jiv::fitsType: an int out of
 * range, NaN for an int, an enum value that is not declared; a name of an enumerator is
 * matched by Qt), then writes it inside a JivRefusal scope, so a setter that refuses the
 * value makes the write fail too. Every refusal is logged once under the module given.
 */
#ifndef JIVDECLAREDPROPERTIES_H
#define JIVDECLAREDPROPERTIES_H

#include "platform/keel/jivkeelglobal.h"
#include <QVariant>

class QMetaProperty;
class QObject;

namespace JivKeel {

JIVKEEL_EXPORT QVariant declaredProperty(const QObject* object, const char* name);
JIVKEEL_EXPORT bool setDeclaredProperty(QObject* object, const char* name, const QVariant& value);
// Writes a declared, writable property; false when the value does not fit the property's
// type, does not convert or is refused by the setter.
JIVKEEL_EXPORT bool writeDeclaredProperty(QObject* object, const QMetaProperty& property, const QVariant& value,
                                          const char* logModule = "Jiv");

} // namespace JivKeel

#endif // JIVDECLAREDPROPERTIES_H
