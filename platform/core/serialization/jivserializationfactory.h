/*
 * JivSerializationFactory: creates objects of a registered class by its name.
 *
 * Two process-wide maps from class name to factory:
 *   map<JivSerialization::Void>()      default construction (createOperation, createResource,
 *                                      and every archive reader as the fallback);
 *   map<JivGenericInputArchive>()      construction of an empty object that an input archive
 *                                      then fills (a class whose default constructor builds
 *                                      children the archive would duplicate).
 * Readers use the input-archive map first, then the default map.
 *
 * Factories are static JivSerializationFactory::Template<T, Archive> objects of the
 * registering module. The constructor enters the factory under its name (an equal name
 * already present keeps its key and gets the new factory: the later registration wins);
 * the destructor removes every entry that points at it (removeFrom). The name is borrowed
 * (JivConstCharWrapper), never copied.
 *
 * create() returns the address of the complete object, not adjusted to any base. Typed
 * creation (create<T, Archive>, createAs<T>) checks that the registered class is a T before
 * it constructs anything, and converts the address to T* through the language's own
 * derived-to-base conversion: the factory throws a pointer of its class and the caller
 * catches a T*, which matches exactly when T is an unambiguous public base. Archives name
 * classes, and archives come from outside: an archive naming a registered class of the
 * wrong kind gets null, never a reinterpreted pointer, and the wrong class is never
 * instantiated.
 *
 * Thread safety: the maps change only while libraries are loaded or unloaded; lookups and
 * creations at other times may come from any thread. The maps are created on first use and
 * never destroyed.
 */
#ifndef JIVSERIALIZATIONFACTORY_H
#define JIVSERIALIZATIONFACTORY_H

#include "platform/core/serialization/jivconstcharwrapper.h"
#include "platform/core/jivcoreglobal.h"
#include "platform/core/serialization/jivserializationvoid.h"

#include <QHash>
#include <typeinfo>

class JivGenericInputArchive;

class JIVCORE_EXPORT JivSerializationFactory
{
public:
    using Map = QHash<JivConstCharWrapper, JivSerializationFactory*>;
    using RaiseFunction = void (*)(void* object);
    using DestroyFunction = void (*)(void* object);

    template<typename T, typename Archive> class Template;

    // A new object of the factory's class; the argument is the archive or null.
    virtual void* create(void* argument) const = 0;
    virtual ~JivSerializationFactory();

    // Throws the given address as a pointer of the factory's class (see above).
    virtual RaiseFunction raiseFunction() const = 0;
    // Deletes an object this factory made.
    virtual DestroyFunction destroyFunction() const = 0;
    virtual const std::type_info& type() const = 0;

    // True when the factory's class is T or derives from it (nothing is constructed).
    template<typename T> bool creates() const;
    // A new object as a T*; null when the class is not a T.
    template<typename T> T* createAs(void* argument) const
    {
        void* object = nullptr;
        return createAs<T>(argument, object);
    }
    // The same, also giving the address of the complete object (what destroyFunction takes).
    template<typename T> T* createAs(void* argument, void*& object) const;

    // The map of an archive type: JivSerialization::Void or JivGenericInputArchive.
    template<typename Archive> static Map& map();
    // Enters the factory under the name; an equal name already present is given this factory
    // and this factory's key (the earlier module may be unloaded first).
    static void enter(Map& map, const char* className, JivSerializationFactory* factory);
    // Removes every entry of the map that points at the factory.
    static void removeFrom(Map& map, const JivSerializationFactory* factory);
    // The factory registered under the name in the map of the archive type, or null.
    template<typename Archive> static JivSerializationFactory* factory(const char* className);
    // The factory an archive reader uses: input-archive map first, then the default map.
    static JivSerializationFactory* readerFactory(const char* className);

    // A new T made by the factory under the name: for JivSerialization::Void from the default
    // map; for JivGenericInputArchive from the input-archive map, else the default map.
    // Null when no factory is registered or its class is not a T.
    template<typename T, typename Archive> static T* create(const char* className, Archive& argument);

protected:
    JivSerializationFactory() = default;

private:
    static Map& voidMap();
    static Map& inputArchiveMap();
};

template<> inline JivSerializationFactory::Map& JivSerializationFactory::map<JivSerialization::Void>()
{
    return voidMap();
}

template<> inline JivSerializationFactory::Map& JivSerializationFactory::map<JivGenericInputArchive>()
{
    return inputArchiveMap();
}

template<typename Archive>
JivSerializationFactory* JivSerializationFactory::factory(const char* className)
{
    const Map& m = map<Archive>();
    // An empty map is answered without hashing.
    if (m.isEmpty() || !className)
        return nullptr;
    return m.value(JivConstCharWrapper(className), nullptr);
}

template<typename T>
bool JivSerializationFactory::creates() const
{
    try {
        raiseFunction()(nullptr);
    } catch (T*) {
        return true;
    } catch (...) {
    }
    return false;
}

template<typename T>
T* JivSerializationFactory::createAs(void* argument, void*& object) const
{
    object = nullptr;
    if (!creates<T>())
        return nullptr;
    object = create(argument);
    if (!object)
        return nullptr;
    if (type() == typeid(T))
        return static_cast<T*>(object);
    try {
        raiseFunction()(object);
    } catch (T* converted) {
        return converted;
    } catch (...) {
    }
    destroyFunction()(object);
    object = nullptr;
    return nullptr;
}

template<typename T, typename Archive>
T* JivSerializationFactory::create(const char* className, Archive& argument)
{
    JivSerializationFactory* f = nullptr;
    if constexpr (std::is_same_v<Archive, JivGenericInputArchive>)
        f = readerFactory(className);
    else
        f = factory<JivSerialization::Void>(className);
    return f ? f->template createAs<T>(const_cast<void*>(static_cast<const void*>(&argument))) : nullptr;
}

namespace JivSerializationDetail {

template<typename T> void raise(void* object) { throw static_cast<T*>(object); }
template<typename T> void destroy(void* object) { delete static_cast<T*>(object); }

template<typename T, typename Archive>
T* construct()
{
    if constexpr (std::is_same_v<Archive, JivSerialization::Void>)
        return new T();
    else
        return new T(JivSerialization::Void());
}

} // namespace JivSerializationDetail

/*
 * The registering factory of class T: Archive JivSerialization::Void creates with T(),
 * Archive JivGenericInputArchive with T(JivSerialization::Void()). One static object per
 * class and map in the class's source file:
 *
 *     static JivSerializationFactory::Template<TarnLaneMarker, JivSerialization::Void> laneMarkerFactory("TarnLaneMarker");
 */
template<typename T, typename Archive>
class JivSerializationFactory::Template : public JivSerializationFactory
{
public:
    explicit Template(const char* className) { enter(map<Archive>(), className, this); }
    ~Template() override { removeFrom(map<Archive>(), this); }

    void* create(void*) const override { return JivSerializationDetail::construct<T, Archive>(); }
    RaiseFunction raiseFunction() const override { return &JivSerializationDetail::raise<T>; }
    DestroyFunction destroyFunction() const override { return &JivSerializationDetail::destroy<T>; }
    const std::type_info& type() const override { return typeid(T); }
};

#endif // JIVSERIALIZATIONFACTORY_H
