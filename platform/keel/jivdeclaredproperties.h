/*
 * Reading and writing an object's declared Qt properties by name (namespace JivKeel),
 * for the JivConfigurable implementations of drivers: a name that is not declared (or
 * that holds a point, which is routing) reads as invalid and is refused on writing;
 * nothing creates a dynamic property.
 *
 * Enum-typed properties: Qt converts any number to the enum, but a value outside the
 * range the enum can hold is undefined where the setter reads it (an engine file or a
 * peer may hold any number). writeDeclaredProperty refuses such a value; a name of an
 * enumerator and every value in the enum's range pass as before.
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
// Writes a declared, writable property; false when the write fails or the value is out of
// an enum property's range.
JIVKEEL_EXPORT bool writeDeclaredProperty(QObject* object, const QMetaProperty& property, const QVariant& value);
// Whether value may be written to the property as far as its enum range goes (true for a
// property that is not an enum).
JIVKEEL_EXPORT bool fitsEnumRange(const QMetaProperty& property, const QVariant& value);

} // namespace JivKeel

#endif // JIVDECLAREDPROPERTIES_H
