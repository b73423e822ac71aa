/*
 * JivSerializer<Archive>: reads or writes the contents of one class in one archive type.
 *
 * Each archive type has one process-wide map from class name to serializer. A tracked or
 * class-named pointer looks its class name up there: the output map must know every
 * class that is written (else code 3), the input map is optional per class (a class
 * without one is read as its creator made it).
 *
 * serialize() receives the address of the most derived object (what a factory returns,
 * what dynamic_cast<void*> gives) and the class version read or written in front of it.
 *
 * Life cycle: serializers are static objects of the registering module (normally
 * JivSerializerTemplate); they enter the map in their constructor and leave it in their
 * destructor, so a plug-in's serializers are gone once it is unloaded. A later
 * registration under an equal name replaces the earlier one; a destructor removes only
 * entries that still point at its own object.
 *
 * Thread safety: the maps change only while a library is being loaded or unloaded; lookups
 * at other times may come from any thread. The maps are created on first use (static
 * registrations of other libraries can run before jivcore's own) and never destroyed.
 */
#ifndef JIVSERIALIZER_H
#define JIVSERIALIZER_H

#include "platform/core/serialization/jivconstcharwrapper.h"
#include "platform/core/jivcoreglobal.h"

#include <QHash>

class JivGenericInputArchive;
class JivGenericOutputArchive;

template<typename Archive>
class JivSerializer
{
public:
    using Map = QHash<JivConstCharWrapper, const JivSerializer*>;

    // The map of this archive type.
    static Map& map();
    // The serializer registered under the name, or null.
    static const JivSerializer* find(const char* className);

    virtual void serialize(Archive& archive, void* object, unsigned int version) const = 0;
    virtual ~JivSerializer();

    JivSerializer(const JivSerializer&) = delete;
    JivSerializer& operator=(const JivSerializer&) = delete;

protected:
    // Registers this serializer under the name (a string of static storage).
    explicit JivSerializer(const char* className);

private:
    const char* _className;
};

// Both instances live in jivcore, so that every module shares one map per archive type.
extern template class JIVCORE_EXPORT JivSerializer<JivGenericInputArchive>;
extern template class JIVCORE_EXPORT JivSerializer<JivGenericOutputArchive>;

#endif // JIVSERIALIZER_H
