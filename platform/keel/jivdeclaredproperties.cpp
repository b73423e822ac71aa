#include "platform/keel/jivdeclaredproperties.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QObject>
#include <cstring>

namespace JivKeel {

namespace {
// The smallest number of value bits that holds magnitude.
int bitsFor(quint64 magnitude)
{
    int bits = 0;
    while (bits < 63 && (magnitude >> bits) != 0)
        ++bits;
    return bits;
}
} // namespace

bool fitsEnumRange(const QMetaProperty& property, const QVariant& value)
{
    if (!property.isEnumType() || value.metaType() == property.metaType())
        return true;
    const QMetaType::Type type = QMetaType::Type(value.metaType().id());
    // Texts are matched against the keys by Qt itself (an unknown key fails the write).
    if (type == QMetaType::QString || type == QMetaType::QByteArray)
        return true;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok)
        return true; // not a number: Qt's conversion decides
    // An enum without a fixed underlying type holds the values of the smallest bit field
    // that holds all its enumerators (two's complement when one is negative).
    const QMetaEnum e = property.enumerator();
    qint64 low = 0;
    qint64 high = 0;
    for (int i = 0; i < e.keyCount(); ++i) {
        low = qMin<qint64>(low, e.value(i));
        high = qMax<qint64>(high, e.value(i));
    }
    const int bits = bitsFor(quint64(qMax(high, low < 0 ? -(low + 1) : 0)));
    const qint64 top = (qint64(1) << bits) - 1;
    const qint64 bottom = low < 0 ? -top - 1 : 0;
    return number >= bottom && number <= top;
}

bool writeDeclaredProperty(QObject* object, const QMetaProperty& property, const QVariant& value)
{
    return object && property.isWritable() && fitsEnumRange(property, value) && property.write(object, value);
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
    int index = object->metaObject()->indexOfProperty(name);
    if (index < 0)
        return false;
    return writeDeclaredProperty(object, object->metaObject()->property(index), value);
}

} // namespace JivKeel
