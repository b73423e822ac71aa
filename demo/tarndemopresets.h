/*
 * The two kinds of preset of the material demonstration engines that go past the
 * engine's own setters: a property of a child operation found by object name, and a
 * setting of the emulated camera (a "driver." property of the image source).
 *
 * A preset that cannot be applied is an error at construction: a child that is not
 * there, a property the child (or the camera) does not have, or a value it refuses
 * throws JivExecutionException naming the preset. The engine's factory reports it and
 * makes no engine, so a renamed property never leaves a demonstration silently
 * misconfigured.
 *
 * Thread safety: called from the engine's constructor, in the constructing thread.
 */
#ifndef TARNDEMOPRESETS_H
#define TARNDEMOPRESETS_H

#include "platform/core/jivexception.h"
#include "platform/keel/jivoperationcompound.h"

#include <QCoreApplication>
#include <QVariant>

namespace TarnDemo {

inline void setChildProperty(JivOperationCompound* engine, const char* child, const char* name, const QVariant& value)
{
    const QString preset = QStringLiteral("%1.%2").arg(QLatin1String(child), QLatin1String(name));
    JivOperation* operation = engine->childOperation(QLatin1String(child));
    if (!operation) {
        throw JivExecutionException(
            QCoreApplication::translate("TarnDemo", "The preset %1 names the operation %2, which the engine does not have.")
                .arg(preset, QLatin1String(child)));
    }
    if (operation->setProperty(name, value))
        return;
    if (!operation->property(name).isValid()) {
        throw JivExecutionException(
            QCoreApplication::translate("TarnDemo", "The preset %1 names a property that %2 does not have.")
                .arg(preset, QLatin1String(child)));
    }
    throw JivExecutionException(
        QCoreApplication::translate("TarnDemo", "The preset %1 was refused the value %2.").arg(preset, value.toString()));
}

// name begins with "driver.".
inline void setCameraSetting(JivOperationCompound* engine, const char* name, const QVariant& value)
{
    setChildProperty(engine, "imageSource", name, value);
}

} // namespace TarnDemo

#endif // TARNDEMOPRESETS_H
