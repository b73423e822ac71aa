/*
 * Reading and writing an object's declared Qt properties by name (namespace JivKeel),
 * for the JivConfigurable implementations of drivers: a name that is not declared (or
 * that holds a point, which is routing) reads as invalid and is refused on writing;
 * nothing creates a dynamic property.
 */
#ifndef JIVDECLAREDPROPERTIES_H
#define JIVDECLAREDPROPERTIES_H

#include "platform/keel/jivkeelglobal.h"
#include <QVariant>

class QObject;

namespace JivKeel {

JIVKEEL_EXPORT QVariant declaredProperty(const QObject* object, const char* name);
JIVKEEL_EXPORT bool setDeclaredProperty(QObject* object, const char* name, const QVariant& value);

} // namespace JivKeel

#endif // JIVDECLAREDPROPERTIES_H
