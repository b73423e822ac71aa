#include "platform/keel/jivdeclaredproperties.h"

#include <QMetaProperty>
#include <QObject>
#include <cstring>

namespace JivKeel {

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
    int index = object->metaObject()->indexOfProperty(name);
    if (index < 0)
        return false;
    QMetaProperty property = object->metaObject()->property(index);
    return property.isWritable() && property.write(object, value);
}

} // namespace JivKeel
