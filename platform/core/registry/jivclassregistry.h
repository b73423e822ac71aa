/*
 * JivClassRegistry: the process-wide table of registered classes, and the lookups the
 * operation runtime uses (namespace JivKeel).
 *
 *   JivKeel::pointerOffset(superClassName, className)
 *       the offset of the superclass part in the class, summed along the chain of
 *       registered superclasses; 0 for the class itself; -1 when the class is not
 *       registered or the superclass is not on its chain ("TarnImageMeasure", registered
 *       under "JivOperationCompound", is also a "JivOperation" once "JivOperationCompound"
 *       is registered under "JivOperation").
 *
 *   JivKeel::createResource<T>(className)
 *       a new object made by the default factory of className when the class registry
 *       lists it as derived from T's registry name (JivClassName<T>, the meta-object class
 *       name for QObject types: "JivOperation", "JivEngine", "QWidget"); null otherwise,
 *       never an exception for an unknown or unfitting name. The factory must also create a
 *       real T (checked through the language), so a registry entry cannot make a foreign
 *       object pass for a T. The caller owns the object.
 *
 * Entries are made by JivClassInfoRegisterer objects (see there for the life cycle).
 * Thread safety: as for the registerers.
 */
#ifndef JIVCLASSREGISTRY_H
#define JIVCLASSREGISTRY_H

#include "platform/core/registry/jivclassinforegisterer.h"
#include "platform/core/registry/jivclassname.h"
#include "platform/core/jivcoreglobal.h"
#include "platform/core/serialization/jivserializationfactory.h"

#include <QByteArray>
#include <QList>
#include <QString>

class JIVCORE_EXPORT JivClassRegistry
{
public:
    // The entry of a class, or null.
    static const JivClassInfoRegisterer* find(const char* className);
    // Names of the classes registered by a module (all modules for a null module), sorted.
    static QList<QByteArray> classNames(const char* module = nullptr);

private:
    friend class JivClassInfoRegisterer;
    static void enter(JivClassInfoRegisterer* info);
    static void remove(JivClassInfoRegisterer* info);
};

namespace JivKeel {

JIVCORE_EXPORT int pointerOffset(const char* superClassName, const char* className);

template<typename T>
T* createResource(const char* className)
{
    if (!className || pointerOffset(JivClassName<T>::value(), className) < 0)
        return nullptr;
    JivSerializationFactory* factory = JivSerializationFactory::factory<JivSerialization::Void>(className);
    return factory ? factory->createAs<T>(nullptr) : nullptr;
}

template<typename T>
T* createResource(const QString& className)
{
    const QByteArray name = className.toUtf8();
    return createResource<T>(name.constData());
}

} // namespace JivKeel

#endif // JIVCLASSREGISTRY_H
