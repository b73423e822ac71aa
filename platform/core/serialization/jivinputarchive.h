/*
 * JivInputArchive<Archive>: the object-graph protocol on top of an input archive.
 *
 * The reading side of jivoutputarchive.h. Every failure is a JivSerializationException
 * with the code and location of jivserializationlocation.h:
 *   pointer id below -1 or above the next new id       code 1, JivInputArchive:210
 *   object id below 0 or above the next new id         code 1, JivInputArchive:232
 *   no creator for a class name (or not of the kind    code 2, JivInputArchive:298, the name
 *   the reader expects)
 *   version byte above the class version               code 4, JivInputArchive:313, the name
 *   version byte of a tracked object not 0             code 4, JivInputArchive:343
 * A class without an input serializer is read as its creator made it; an object id whose
 * record is already loaded reads nothing more and leaves the target as it was.
 *
 * Creation by name is checked before anything is constructed: a name registered for a
 * class that is not a T gives code 2, so an archive cannot choose a foreign class.
 *
 * Ownership: an object created for a pointer belongs to whoever holds the pointer once the
 * call returns. When reading its version or body throws, the object is deleted and the
 * pointer is null; objects returned earlier stay the caller's.
 *
 * Pointer variables handed to loadTrackedPointer are remembered so that they can be
 * re-aimed when an object read later replaces the placeholder made for them; they must stay
 * valid while the archive reads, or be moved with movePointerVariables (the list readers
 * do). Thread safety: that of the archive (one thread at a time).
 */
#ifndef JIVINPUTARCHIVE_H
#define JIVINPUTARCHIVE_H

#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivmetaobject.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializationlocation.h"
#include "platform/core/serialization/jivserializer.h"

#include <QByteArray>
#include <type_traits>
#include <utility>

template<typename Archive = JivGenericInputArchive>
class JivInputArchive
{
    static_assert(std::is_base_of_v<JivGenericInputArchive, Archive>);

public:
    // Reads a tracked pointer into `pointer`. Returns true when this call created the object
    // (false for null and for an object read earlier).
    template<typename T>
    static bool loadTrackedPointer(Archive& archive, T*& pointer)
    {
        namespace L = JivSerializationLocation;
        const qint32 id = archive.readInt32();
        auto& records = archive.trackedRecords();
        const qint64 count = qint64(records.size());
        if (id == -1) {
            pointer = nullptr;
            return false;
        }
        if (id < -1 || id > count)
            throw JivSerializationException(JivSerializationException::BadNumber, QString(), L::inputArchive, L::pointerId);
        if (id < count) {
            JivArchivePointerInfo& record = records[size_t(id)];
            T* object = record.template as<T>();
            if (!object && record.object) // an object of another kind
                throw JivSerializationException(JivSerializationException::BadNumber, QString(), L::inputArchive, L::pointerId);
            pointer = object;
            archive.addPointerVariable(size_t(id), {&pointer, &assignPointer<T>});
            return false;
        }

        const QByteArray name = archive.readCString();
        if (name == "0") {
            pointer = nullptr;
            return false;
        }
        JivGenericInputArchive::NestingGuard nesting(archive);
        Created<T> created = create<T>(archive, name);
        pointer = created.typed;
        try {
            const unsigned int version = readClassVersion(archive, JivSerialization::metaObjectPointer(created.typed), name);
            JivArchivePointerInfo record;
            record.setObject(created.object, &created.factory->type(), created.factory->raiseFunction(),
                             created.factory->destroyFunction());
            records.push_back(std::move(record));
            const size_t index = records.size() - 1;
            archive.addPointerVariable(index, {&pointer, &assignPointer<T>});
            try {
                if (const auto* serializer = JivSerializer<JivGenericInputArchive>::find(name.constData()))
                    serializer->serialize(archive, created.object, version);
            } catch (...) {
                archive.trackedRecords()[index].setObject(nullptr, nullptr, nullptr, nullptr);
                throw;
            }
        } catch (...) {
            created.factory->destroyFunction()(created.object);
            pointer = nullptr;
            throw;
        }
        return true;
    }

    // Reads a tracked pointer that may only name null or an object read before: a reference
    // that does not own (an end point, the owner of an exposed socket). A number that would
    // make a new object is refused with code 1 (JivInputArchive:210) before anything is
    // created, so such a reference can neither leak an object nobody owns nor instantiate a
    // class the archive picked.
    template<typename T>
    static void loadTrackedReference(Archive& archive, T*& pointer)
    {
        namespace L = JivSerializationLocation;
        const qint32 id = archive.readInt32();
        auto& records = archive.trackedRecords();
        if (id == -1) {
            pointer = nullptr;
            return;
        }
        if (id < -1 || id >= qint64(records.size()))
            throw JivSerializationException(JivSerializationException::BadNumber, QString(), L::inputArchive, L::pointerId);
        JivArchivePointerInfo& record = records[size_t(id)];
        T* object = record.template as<T>();
        if (!object && record.object)
            throw JivSerializationException(JivSerializationException::BadNumber, QString(), L::inputArchive, L::pointerId);
        pointer = object;
        archive.addPointerVariable(size_t(id), {&pointer, &assignPointer<T>});
    }

    // Reads a class-named pointer (no id, no record).
    template<typename T>
    static void loadUntrackedPointer(Archive& archive, T*& pointer)
    {
        const QByteArray name = archive.readCString();
        if (name == "0") {
            pointer = nullptr;
            return;
        }
        JivGenericInputArchive::NestingGuard nesting(archive);
        Created<T> created = create<T>(archive, name);
        try {
            const unsigned int version = readClassVersion(archive, JivSerialization::metaObjectPointer(created.typed), name);
            if (const auto* serializer = JivSerializer<JivGenericInputArchive>::find(name.constData()))
                serializer->serialize(archive, created.object, version);
        } catch (...) {
            created.factory->destroyFunction()(created.object);
            pointer = nullptr;
            throw;
        }
        pointer = created.typed;
    }

    // Reads a tracked object into `target`: the id, then for an object not read before the
    // version byte (not 0: code 4 with versionMessage, JivInputArchive:343) and what
    // readBody(archive, target) reads. Returns false when the id names an object already
    // read (nothing more is read, the target is unchanged).
    template<typename T, typename Body>
    static bool loadTrackedObject(Archive& archive, T& target, Body&& readBody, const char* versionMessage = "")
    {
        namespace L = JivSerializationLocation;
        const qint32 id = archive.readInt32();
        auto& records = archive.trackedRecords();
        const qint64 count = qint64(records.size());
        if (id < 0 || id > count)
            throw JivSerializationException(JivSerializationException::BadNumber, QString(), L::inputArchive, L::objectId);
        JivGenericInputArchive::NestingGuard nesting(archive);
        size_t placeholderIndex = size_t(-1);
        if (id < count) {
            JivArchivePointerInfo& record = records[size_t(id)];
            if (record.loaded)
                return false;
            // A placeholder made for a pointer; only an object of its own class can replace it.
            if (!record.object || !record.type || *record.type != typeid(T) || !record.destroy)
                throw JivSerializationException(JivSerializationException::BadNumber, QString(), L::inputArchive, L::objectId);
            record.loaded = true;
            placeholderIndex = size_t(id);
        } else {
            JivArchivePointerInfo record;
            record.setObject(&target, &typeid(T), &JivSerializationDetail::raise<T>, nullptr);
            record.loaded = true;
            records.push_back(std::move(record));
        }
        const quint8 version = archive.readUInt8();
        if (version != 0) {
            throw JivSerializationException(JivSerializationException::BadVersion, QString::fromUtf8(versionMessage),
                                            L::inputArchive, L::marker);
        }
        std::forward<Body>(readBody)(archive, target);
        if (placeholderIndex != size_t(-1))
            replacePlaceholder(archive, placeholderIndex, &target);
        return true;
    }

    // Enters an object the caller read by a protocol of its own (a data map's sub-map) as the
    // next record; returns its number. The archive never deletes it.
    template<typename T>
    static qint32 addRecord(Archive& archive, T* object, bool loaded)
    {
        JivArchivePointerInfo record;
        record.setObject(object, &typeid(T), &JivSerializationDetail::raise<T>, nullptr);
        record.loaded = loaded;
        archive.trackedRecords().push_back(std::move(record));
        return qint32(archive.trackedRecords().size() - 1);
    }

    // Where the tables stood before an element was read into a temporary.
    struct Mark
    {
        size_t records = 0;
        size_t variables = 0;
    };
    static Mark mark(const Archive& archive)
    {
        return {archive.trackedRecords().size(), archive.pointerVariableLog().size()};
    }

    // After an element read in `temporary` (since `since`) was stored at `stored`: records
    // that name the temporary name the stored element, with their pointer variables re-aimed,
    // and pointer variables that lived inside the temporary move to the same place in the
    // stored element. Costs only what the element's reading added.
    template<typename T>
    static void retarget(Archive& archive, const Mark& since, T* temporary, T* stored)
    {
        auto& records = archive.trackedRecords();
        for (size_t i = since.records; i < records.size(); ++i) {
            if (records[i].object == temporary)
                reaim(records[i], stored);
        }
        const quintptr begin = reinterpret_cast<quintptr>(temporary);
        const quintptr end = begin + sizeof(T);
        const auto& log = archive.pointerVariableLog();
        for (size_t i = since.variables; i < log.size(); ++i) {
            auto& v = records[log[i].first].pointers[log[i].second];
            const quintptr at = reinterpret_cast<quintptr>(v.variable);
            if (at >= begin && at < end)
                v.variable = reinterpret_cast<char*>(stored) + (at - begin);
        }
    }

private:
    template<typename T>
    struct Created
    {
        JivSerializationFactory* factory = nullptr;
        void* object = nullptr;
        T* typed = nullptr;
    };

    template<typename T>
    static bool assignPointer(void* variable, const JivArchivePointerInfo& record)
    {
        T* object = record.template as<T>();
        *static_cast<T**>(variable) = object;
        return object != nullptr;
    }

    template<typename T>
    static Created<T> create(Archive& archive, const QByteArray& name)
    {
        namespace L = JivSerializationLocation;
        Created<T> created;
        created.factory = JivSerializationFactory::readerFactory(name.constData());
        if (created.factory)
            created.typed = created.factory->template createAs<T>(static_cast<JivGenericInputArchive*>(&archive), created.object);
        if (!created.typed)
            throw JivSerializationException(JivSerializationException::NoFactory, QString::fromUtf8(name),
                                            L::inputArchive, L::noFactory);
        return created;
    }

    // Aims a record at another object of type T, keeping its loaded flag, and re-aims its
    // pointer variables.
    template<typename T>
    static void reaim(JivArchivePointerInfo& record, T* object)
    {
        const bool loaded = record.loaded;
        record.setObject(object, &typeid(T), &JivSerializationDetail::raise<T>, nullptr);
        record.loaded = loaded;
        for (const auto& v : record.pointers)
            v.assign(v.variable, record);
    }

    static unsigned int readClassVersion(Archive& archive, const JivMetaObject* meta, const QByteArray& name)
    {
        const unsigned int classVersion = meta ? unsigned(meta->version) : 0u;
        if (meta && !meta->versionStored)
            return 0;
        const unsigned int version = archive.readUInt8();
        if (version > classVersion) {
            throw JivSerializationException(JivSerializationException::BadVersion, QString::fromUtf8(name),
                                            JivSerializationLocation::inputArchive,
                                            JivSerializationLocation::classVersion);
        }
        return version;
    }

    template<typename T>
    static void replacePlaceholder(Archive& archive, size_t index, T* target)
    {
        auto& records = archive.trackedRecords();
        void* placeholder = records[index].object;
        const JivArchivePointerInfo::DestroyFunction destroy = records[index].destroy;
        for (JivArchivePointerInfo& record : records) {
            if (record.object == placeholder)
                reaim(record, target);
        }
        destroy(placeholder);
    }
};

#endif // JIVINPUTARCHIVE_H
