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
 * The versioned form, the archived form of most configurable classes: count version words
 * 0, then the property list. On reading, the words are consumed only from an archive
 * whose format version is above 0 (older archives have none) and their values are not
 * consulted. JivPropertyForm names a form (how many words, which log module);
 * JivPropertySerializer and JivRegistrationTable::addPropertyClass register a class whose
 * archived form it is.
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

JIVCORE_EXPORT void writeVersionWords(JivGenericOutputArchive& archive, int count);
JIVCORE_EXPORT void readVersionWords(JivGenericInputArchive& archive, int count);

JIVCORE_EXPORT void saveVersionedProperties(JivGenericOutputArchive& archive, const QObject& object, int versionWords,
                                            const char* logModule);
JIVCORE_EXPORT void loadVersionedProperties(JivGenericInputArchive& archive, QObject& object, int versionWords,
                                            const char* logModule);

} // namespace JivSerialization

// A versioned form: the number of version words ahead of the property list and the log
// module of the property messages (borrowed: static storage).
struct JivPropertyForm
{
    int versionWords;
    const char* logModule;
};

#endif // JIVPROPERTYSERIALIZATION_H
