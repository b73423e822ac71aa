/*
 * Carries a QObject's properties to and from an archive as name and value pairs, leaving the
 * encoding of the values to the QVariant save and load. Saving collects both kinds of property
 * first, because their total goes ahead of the entries. Loading does not look at the object's
 * declarations: it hands whatever names the archive holds to a setter. The versioned pair puts
 * version words in front, so both directions need the same versionWords for a class.
 */
#include "platform/core/serialization/jivpropertyserialization.h"

#include "platform/core/jivconfigurable.h"

#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QVector>

namespace JivSerialization {

namespace {

JivConfigurable* configurableOf(const QObject* object)
{
    // The const is dropped because loading calls setProperty through the same helper; an object
    // without the interface gives null.
    return qobject_cast<JivConfigurable*>(const_cast<QObject*>(object));
}

} // namespace

void saveProperties(JivGenericOutputArchive& archive, const QObject* object, const char* logModule)
{
    // A null object and one with nothing to save look alike in the archive: both are a count of 0.
    if (!object) {
        archive.writeInt32(0);
        return;
    }
    const QMetaObject* meta = object->metaObject();
    QVector<QMetaProperty> declared;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isReadable() && property.isWritable() && property.isStored())
            declared.append(property);
    }
    const QList<QByteArray> dynamicNames = object->dynamicPropertyNames();
    archive.writeInt32(qint32(declared.size() + dynamicNames.size()));

    JivConfigurable* configurable = configurableOf(object);
    for (const QMetaProperty& property : declared) {
        const QVariant value = configurable ? configurable->property(property.name()) : object->property(property.name());
        archive.writeCString(property.name());
        save(archive, value, 0, logModule);
    }
    for (const QByteArray& name : dynamicNames) {
        archive.writeCString(name.constData());
        save(archive, object->property(name.constData()), 0, logModule);
    }
}

void loadProperties(JivGenericInputArchive& archive, QObject& object, const char* logModule)
{
    const qint32 count = archive.readCount(8);   // a name word and a tag per entry
    if (count == 0)
        return;
    JivConfigurable* configurable = configurableOf(&object);
    for (qint32 i = 0; i < count; ++i) {
        const QByteArray name = archive.readString().toLocal8Bit();
        // A fresh value per entry matters: load leaves its target untouched for an unsupported
        // tag, so a shared variable would pass on the previous entry's value.
        QVariant value;
        load(archive, value, 0, logModule);
        if (configurable)
            configurable->setProperty(name.constData(), value);
        else
            object.setProperty(name.constData(), value);
    }
}

void writeVersionWords(JivGenericOutputArchive& archive, int count)
{
    for (int i = 0; i < count; ++i)
        archive.writeUInt32(0);
}

void readVersionWords(JivGenericInputArchive& archive, int count)
{
    // Reading a word here from an older archive would swallow the property count.
    if (archive.formatVersion() <= 0)
        return;
    for (int i = 0; i < count; ++i)
        archive.readUInt32();
}

void saveVersionedProperties(JivGenericOutputArchive& archive, const QObject& object, int versionWords,
                             const char* logModule)
{
    writeVersionWords(archive, versionWords);
    saveProperties(archive, &object, logModule);
}

void loadVersionedProperties(JivGenericInputArchive& archive, QObject& object, int versionWords, const char* logModule)
{
    readVersionWords(archive, versionWords);
    loadProperties(archive, object, logModule);
}

} // namespace JivSerialization
