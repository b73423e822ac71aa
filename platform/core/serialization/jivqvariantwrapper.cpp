/*
 * Keeps a process-wide table from meta type id to wrapper class name, with a name built from the
 * type's own name as fallback. The table stores bare pointers, so the caller's string must outlive
 * its entry.
 */
#include "platform/core/serialization/jivqvariantwrapper.h"

#include <QHash>

JivQVariantWrapper::~JivQVariantWrapper() = default;

QByteArray JivQVariantWrapper::className(const char* typeName)
{
    return QByteArrayLiteral("JivQVariantWrapper<") + typeName + '>';
}

namespace {

QHash<int, const char*>& typeNames()
{
    // Never destroyed, like the other registries.
    static QHash<int, const char*>* instance = new QHash<int, const char*>;
    return *instance;
}

} // namespace

QByteArray JivQVariantWrapper::classNameFor(QMetaType type)
{
    if (const char* name = typeNames().value(type.id(), nullptr))
        return QByteArray(name);
    const char* typeName = type.name();
    return className(typeName ? typeName : "");
}

void JivQVariantWrapper::enterTypeName(QMetaType type, const char* className)
{
    typeNames().insert(type.id(), className);
}

void JivQVariantWrapper::removeTypeName(QMetaType type, const char* className)
{
    auto it = typeNames().find(type.id());
    // Compares addresses, not text: if a later insert replaced the entry for this type, removing
    // the earlier name leaves the newer one in place.
    if (it != typeNames().end() && it.value() == className)
        typeNames().erase(it);
}
