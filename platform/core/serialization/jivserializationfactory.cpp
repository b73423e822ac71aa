/*
 * Holds the two process-wide maps from class name to factory, which factories enter on
 * construction and leave on destruction, and picks the factory an archive reader should use for a
 * name.
 */
#include "platform/core/serialization/jivserializationfactory.h"

JivSerializationFactory::~JivSerializationFactory() = default;

JivSerializationFactory::Map& JivSerializationFactory::voidMap()
{
    // Never destroyed: plug-ins may unregister after jivcore's statics are gone.
    static Map* instance = new Map;
    return *instance;
}

JivSerializationFactory::Map& JivSerializationFactory::inputArchiveMap()
{
    static Map* instance = new Map;
    return *instance;
}

void JivSerializationFactory::enter(Map& map, const char* className, JivSerializationFactory* factory)
{
    const JivConstCharWrapper key(className);
    // QHash::insert() on an equal key would replace the value but keep the old key, whose
    // characters belong to the earlier registrant.
    map.remove(key);
    map.insert(key, factory);
}

void JivSerializationFactory::removeFrom(Map& map, const JivSerializationFactory* factory)
{
    for (auto it = map.begin(); it != map.end();) {
        if (it.value() == factory)
            it = map.erase(it);
        else
            ++it;
    }
}

JivSerializationFactory* JivSerializationFactory::readerFactory(const char* className)
{
    if (JivSerializationFactory* f = factory<JivGenericInputArchive>(className))
        return f;
    return factory<JivSerialization::Void>(className);
}
