/*
 * JivMetaObject: what an archive needs to know about a polymorphic class.
 *
 * The class name is written in front of a tracked or class-named pointer and is the key
 * under which the class's factory and serializers are registered; the version, when the
 * flag says it is stored, follows as one byte, and readers refuse a byte above the
 * version of the class as it is compiled. A class exposes its meta object through a
 * virtual member
 *
 *     virtual const JivMetaObject* jivMetaObject() const;
 *
 * which JivSerialization::metaObjectPointer() finds for any type that declares one (and
 * answers null for every other type). Define the member out of line with
 * JIV_DEFINE_META_OBJECT in the class's source file: the object is constant-initialised,
 * so it exists before the first call from any thread and needs no guard.
 *
 * Thread safety: meta objects are immutable.
 */
#ifndef JIVMETAOBJECT_H
#define JIVMETAOBJECT_H

#include <concepts>

struct JivMetaObject
{
    const char* className = "";
    int version = 0;
    bool versionStored = true;
};

namespace JivSerialization {

template<typename T>
concept HasJivMetaObject = requires(const T* object) {
    { object->jivMetaObject() } -> std::convertible_to<const JivMetaObject*>;
};

// The meta object of an object, or null (no object, or a type without meta object).
template<typename T>
const JivMetaObject* metaObjectPointer(const T* object)
{
    if constexpr (HasJivMetaObject<T>) {
        return object ? object->jivMetaObject() : nullptr;
    } else {
        (void)object;
        return nullptr;
    }
}

} // namespace JivSerialization

// Defines Class::jivMetaObject() (declared in the class) in a source file.
#define JIV_DEFINE_META_OBJECT(Class, name, version)                        \
    const JivMetaObject* Class::jivMetaObject() const                       \
    {                                                                       \
        static constexpr JivMetaObject meta{name, version, true};           \
        return &meta;                                                       \
    }

#endif // JIVMETAOBJECT_H
