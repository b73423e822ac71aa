/*
 * Copies settings between writers through Qt's property system, filed by exact class name, so a
 * subclass never receives its base's settings.
 */
#include "engine/tarnwritersettings.h"

#include <QMetaProperty>
#include <QObject>

namespace {

bool carried(const QMetaProperty& property)
{
    static const QByteArray notCarried[] = {"databaseUri", "path", "defectRuleClassifier", "productRuleClassifier"};
    if (!property.isWritable())
        return false;
    for (const QByteArray& name : notCarried)
        if (name == property.name())
            return false;
    return true;
}

} // namespace

void TarnWriterSettings::keep(const QObject* writer)
{
    if (!writer)
        return;
    const QMetaObject* meta = writer->metaObject();
    QVariantMap settings;
    // Starting past QObject's own properties skips objectName (index 0), while properties
    // inherited from classes in between are still taken.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (carried(property))
            settings.insert(QString::fromLatin1(property.name()), property.read(writer));
    }
    // Replaces the whole earlier map for this class, so the latest writer's values win.
    _byClass.insert(QByteArray(meta->className()), settings);
}

void TarnWriterSettings::give(QObject* writer) const
{
    if (!writer)
        return;
    const auto kept = _byClass.constFind(QByteArray(writer->metaObject()->className()));
    if (kept == _byClass.constEnd())
        return;
    // QVariantMap iterates in key order, so setters run alphabetically by property name, not in
    // declaration order.
    for (auto it = kept->cbegin(); it != kept->cend(); ++it)
        writer->setProperty(it.key().toLatin1().constData(), it.value());
}
