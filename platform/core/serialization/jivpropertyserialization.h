/*
 * Property lists: the archived configuration of a QObject (namespace JivSerialization).
 *
 *   int32 count, then per entry a C string name and a QVariant value
 *   (jivqvariantserialization.h); the name reads back as a QString.
 *
 * Saved entries: every declared property that is readable, writable and declared stored,
 * in meta-object order from index 0 (so objectName comes first), then every dynamic
 * property in the order the object reports them. Declared values are read through
 * JivConfigurable ("com.sarvik.JivConfigurable/1.0") when the object implements it, so an
 * operation's own routing and protection apply; dynamic values always through
 * QObject::property.
 *
 * Loading sets every entry in archive order through JivConfigurable::setProperty when the
 * object has it, else QObject::setProperty (an undeclared name becomes a dynamic
 * property). Setter results are not looked at; decoder exceptions propagate, and entries
 * set before the failure stay set.
 *
 * Thread safety: runs in the caller's thread; the object's own accessors do their locking.
 */
#ifndef JIVPROPERTYSERIALIZATION_H
#define JIVPROPERTYSERIALIZATION_H

#include "platform/core/jivcoreglobal.h"
#include "platform/core/serialization/jivqvariantserialization.h"

class QObject;

namespace JivSerialization {

JIVCORE_EXPORT void saveProperties(JivGenericOutputArchive& archive, const QObject* object,
                                   const char* logModule = defaultLogModule);
JIVCORE_EXPORT void loadProperties(JivGenericInputArchive& archive, QObject& object,
                                   const char* logModule = defaultLogModule);

} // namespace JivSerialization

#endif // JIVPROPERTYSERIALIZATION_H
