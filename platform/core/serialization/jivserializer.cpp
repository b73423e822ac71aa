#include "platform/core/serialization/jivserializer.h"

#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"

template<typename Archive>
typename JivSerializer<Archive>::Map& JivSerializer<Archive>::map()
{
    // Never destroyed: plug-ins may unregister after jivcore's statics are gone.
    static Map* instance = new Map;
    return *instance;
}

template<typename Archive>
const JivSerializer<Archive>* JivSerializer<Archive>::find(const char* className)
{
    const Map& m = map();
    if (m.isEmpty() || !className)
        return nullptr;
    return m.value(JivConstCharWrapper(className), nullptr);
}

template<typename Archive>
JivSerializer<Archive>::JivSerializer(const char* className)
    : _className(className ? className : "")
{
    // The new entry takes this module's key: the earlier registrant may be unloaded first.
    Map& m = map();
    m.remove(JivConstCharWrapper(_className));
    m.insert(JivConstCharWrapper(_className), this);
}

template<typename Archive>
JivSerializer<Archive>::~JivSerializer()
{
    Map& m = map();
    auto it = m.find(JivConstCharWrapper(_className));
    if (it != m.end() && it.value() == this)
        m.erase(it);
}

template class JivSerializer<JivGenericInputArchive>;
template class JivSerializer<JivGenericOutputArchive>;
