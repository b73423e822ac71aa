/*
 * Finds a property by name in an object's meta-object and sends writes through one checked path:
 * setDeclaredProperty resolves the name, then writeDeclaredProperty tests the value before the
 * setter sees it.
 */
#include "platform/keel/jivdeclaredproperties.h"

#include "platform/core/jivrefusal.h"
#include "platform/core/jivvaluefit.h"

#include <QCoreApplication>
#include <QMetaProperty>
#include <QObject>
#include <cstring>

namespace JivKeel {

bool writeDeclaredProperty(QObject* object, const QMetaProperty& property, const QVariant& value, const char* logModule)
{
    if (!object || !property.isWritable())
        return false;
    // Tested before the write, because Qt's own conversion would have narrowed the number by the
    // time the setter got it.
    if (!Jiv::fitsType(value, property.metaType())) {
        const QString owner = object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                                             : object->objectName();
        JivRefusal::refuse(logModule, QCoreApplication::translate("JivOperation", "The value %1 is out of the range of the property \"%2\" of \"%3\".")
                                          .arg(value.toString(), QString::fromLatin1(property.name()), owner));
        return false;
    }
    // The scope must be open before the setter runs, and && asks for a refusal only after the
    // write.
    JivRefusal refusal;
    return property.write(object, value) && !refusal.refused();
}

QVariant declaredProperty(const QObject* object, const char* name)
{
    if (!object || !name || std::strchr(name, '.'))
        return QVariant();
    int index = object->metaObject()->indexOfProperty(name);
    return index >= 0 ? object->metaObject()->property(index).read(object) : QVariant();
}

bool setDeclaredProperty(QObject* object, const char* name, const QVariant& value)
{
    if (!object || !name || std::strchr(name, '.'))
        return false;
    // An undeclared name gives -1 and ends here; QObject::setProperty would create a dynamic
    // property instead.
    int index = object->metaObject()->indexOfProperty(name);
    if (index < 0)
        return false;
    return writeDeclaredProperty(object, object->metaObject()->property(index), value);
}

} // namespace JivKeel
