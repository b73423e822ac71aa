/*
 * The two kinds of preset of the material demonstration engines that go past the
 * engine's own setters: a property of a child operation found by object name, and a
 * setting of the emulated camera (a "driver." property of the image source). Results
 * are not looked at: a name the child or the camera does not know is ignored, and the
 * presets after it still apply.
 */
#ifndef TARNDEMOPRESETS_H
#define TARNDEMOPRESETS_H

#include "platform/keel/jivoperationcompound.h"

#include <QVariant>

namespace TarnDemo {

inline void setChildProperty(JivOperationCompound* engine, const char* child, const char* name, const QVariant& value)
{
    if (JivOperation* operation = engine->childOperation(QLatin1String(child)))
        operation->setProperty(name, value);
}

// name begins with "driver.".
inline void setCameraSetting(JivOperationCompound* engine, const char* name, const QVariant& value)
{
    setChildProperty(engine, "imageSource", name, value);
}

} // namespace TarnDemo

#endif // TARNDEMOPRESETS_H
