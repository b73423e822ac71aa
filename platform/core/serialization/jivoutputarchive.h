/*
 * JivOutputArchive<Archive>: the object-graph protocol on top of an output archive.
 *
 * Every archive numbers the objects it tracks from 0 in order of first writing, one
 * sequence shared by tracked objects and tracked pointers; -1 is the null pointer.
 *
 *   tracked pointer     int32 id; for an object new to the archive: C string class name,
 *                       uint8 version (when the meta object stores it, or there is no meta
 *                       object), then the body that the output serializer registered under
 *                       the class name writes (none registered: code 3, JivOutputArchive:235).
 *   tracked object      int32 id; unless its contents were written already: uint8 version 0,
 *                       then the body.
 *   class-named pointer C string class name ("0" for null), uint8 version, body; no id.
 *
 * An object is identified by an address. For tracked pointers it is the address of the most
 * derived object. For tracked objects it is JivTrackedIdentity<T>::identity(value): by
 * default the value's own address, which the caller keeps alive for the archive's life;
 * implicitly shared types specialise it to their shared record and hand the archive a
 * keeper (a copy) that pins the record until the archive is destroyed, so that no later
 * value can reuse the address and be mistaken for a repeat. A null identity makes the value
 * new on every write.
 *
 * All functions are static and take the archive; the tables live in the archive itself
 * (JivGenericOutputArchive), so code holding only a generic archive uses the same protocol.
 * Thread safety: that of the archive (one thread at a time).
 */
#ifndef JIVOUTPUTARCHIVE_H
#define JIVOUTPUTARCHIVE_H

#include "platform/core/registry/jivclassname.h"
#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivmetaobject.h"
#include "platform/core/serialization/jivserializationlocation.h"
#include "platform/core/serialization/jivserializer.h"

#include <any>
#include <type_traits>
#include <utility>

template<typename T>
struct JivTrackedIdentity
{
    // True in specialisations whose identity survives copies of the value (a shared record).
    static constexpr bool shared = false;
    static const void* identity(const T& value) { return &value; }
    static std::any keeper(const T&) { return std::any(); }
};

template<typename Archive = JivGenericOutputArchive>
class JivOutputArchive
{
    static_assert(std::is_base_of_v<JivGenericOutputArchive, Archive>);

public:
    // The address that names a polymorphic object: its most derived object.
    template<typename T>
    static const void* objectAddress(const T* object)
    {
        if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<const void*>(object);
        else
            return object;
    }

    // Writes a tracked pointer. baseName is the class name used when the object has no meta
    // object (JivClassName<T>: "JivOperation" for operations).
    template<typename T>
    static void saveTrackedPointer(Archive& archive, const T* object, const char* baseName = JivClassName<T>::value())
    {
        if (!object) {
            archive.writeInt32(-1);
            return;
        }
        const void* address = objectAddress(object);
        if (const JivTrackedPointerHolder* entry = archive.trackedEntry(address)) {
            archive.writeInt32(entry->id);
            return;
        }
        archive.writeInt32(archive.addTracked(address, false).id);
        writeClassHeaderAndBody(archive, JivSerialization::metaObjectPointer(object), baseName, address);
    }

    // Writes a class-named pointer; an object without meta object goes under an empty name.
    template<typename T>
    static void saveUntrackedPointer(Archive& archive, const T* object)
    {
        if (!object) {
            archive.writeCString("0");
            return;
        }
        writeClassHeaderAndBody(archive, JivSerialization::metaObjectPointer(object), "", objectAddress(object));
    }

    // Writes a tracked object: the id and, the first time its contents are written, the
    // version byte 0 and what writeBody(archive) writes.
    template<typename Body>
    static void saveTrackedObject(Archive& archive, const void* identity, std::any keeper, Body&& writeBody)
    {
        if (JivTrackedPointerHolder* entry = identity ? archive.trackedEntry(identity) : nullptr) {
            archive.writeInt32(entry->id);
            if (entry->written)
                return;
            entry->written = true;
            archive.keep(std::move(keeper));
        } else {
            archive.writeInt32(archive.addTracked(identity, true, std::move(keeper)).id);
        }
        archive.writeUInt8(0);
        std::forward<Body>(writeBody)(archive);
    }

    // Writes a tracked object identified by JivTrackedIdentity<T>, its body by writeBody.
    template<typename T, typename Body>
    static void saveTrackedObject(Archive& archive, const T& value, Body&& writeBody)
    {
        saveTrackedObject(archive, JivTrackedIdentity<T>::identity(value), JivTrackedIdentity<T>::keeper(value),
                          std::forward<Body>(writeBody));
    }

    // A QByteArray as a new tracked object (copies taken out of values are new every time).
    static void saveByteArray(Archive& archive, const QByteArray& bytes)
    {
        saveTrackedObject(archive, nullptr, std::any(), [&bytes](Archive& a) {
            a.writeUInt32(quint32(bytes.size()));
            a.writeBytes(bytes.constData(), bytes.size());
        });
    }

private:
    static void writeClassHeaderAndBody(Archive& archive, const JivMetaObject* meta, const char* baseName,
                                        const void* address)
    {
        const char* name = meta ? meta->className : baseName;
        const unsigned int version = meta ? unsigned(meta->version) : 0u;
        archive.writeCString(name);
        if (!meta || meta->versionStored)
            archive.writeUInt8(quint8(version));
        const JivSerializer<JivGenericOutputArchive>* serializer = JivSerializer<JivGenericOutputArchive>::find(name);
        if (!serializer) {
            throw JivSerializationException(JivSerializationException::NoSerializer, QString::fromUtf8(name),
                                            JivSerializationLocation::outputArchive,
                                            JivSerializationLocation::noSerializer);
        }
        serializer->serialize(archive, const_cast<void*>(address), version);
    }
};

#endif // JIVOUTPUTARCHIVE_H
