/*
 * TarnClassificationArchive: the archive frames shared by the classification values.
 *
 * Test pointers. A test (the test of a rule, a child of a logical test) travels as a
 * tracked pointer to TarnClassificationTest: int32 number (-1 for none), and for a test
 * new to the archive the class name of its meta object, the version byte 0 and the body
 * its class's serializer writes. Reading a number that names a test read earlier gives a
 * clone of that test, never a second owner of it; a number naming a logical test that is
 * still being read (a child referring back to its own ancestor), a test that is gone
 * already, or an object that is no test fails with code 1 (JivInputArchive:210). Null
 * children are dropped by the logical test reader.
 *
 * Shared records. Rules and classifiers are archived as their shared record, as a tracked
 * pointer with an empty class name: int32 number (-1 none; a number already given names
 * the record written then, which the reader shares; the next free number a new record:
 * C string "" (read: "0" means none), uint8 record version 0, then the record's fields).
 * The writer pins every record it writes for the archive's life, so that no record
 * allocated later at the same address is mistaken for a repeat. The reader shares an
 * earlier record only while it is alive (tarnarchivereadregistry.h).
 *
 * Lists of rules and of class descriptions: int32 count, then each element as a tracked
 * object (int32 number, uint8 class version 0, fields). Every element is a new object of
 * the archive. Counts are checked against the bytes left before anything is allocated.
 *
 * Registration: every archived class registers, under its archive class name, an input
 * serializer, an output serializer and a default-construction factory (Registration<T>,
 * one static object in the class's source file); the three values that travel in QVariants
 * register their Qt meta type first and their QVariant wrapper last (ValueRegistration<T>).
 * The serializers call the class's own save(archive) and load(archive). The objects are
 * made while the library loads and removed, in reverse order, when it is unloaded; the Qt
 * meta types stay.
 *
 * Thread safety: that of the archive (one thread at a time); the check for tests still
 * being read is kept per thread.
 */
#ifndef TARNCLASSIFICATIONARCHIVE_H
#define TARNCLASSIFICATIONARCHIVE_H

#include "core/tarncore_global.h"
#include "core/classification/tarnarchivereadregistry.h"
#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivinputarchive.h"
#include "platform/core/serialization/jivoutputarchive.h"
#include "platform/core/serialization/jivqvariantwrapper.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializer.h"
#include "platform/core/serialization/jivserializationlocation.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <any>
#include <memory>

class TarnClassificationTest;
class TarnDataMap;
class JivSharedD;

namespace TarnClassificationArchive {

inline constexpr const char* andTestName = "TarnAndTest";
inline constexpr const char* orTestName = "TarnOrTest";
inline constexpr const char* rangeTestName = "TarnRangeTest";
inline constexpr const char* exactMatchTestName = "TarnExactMatchTest";
inline constexpr const char* testBaseName = "TarnClassificationTest";
inline constexpr const char* ruleName = "TarnClassificationRule";
inline constexpr const char* classInfoName = "TarnClassInfo";
inline constexpr const char* outputInfoName = "TarnOutputInfo";
inline constexpr const char* ruleClassifierName = "TarnRuleClassifier";

// Test pointers (see above).
TARNCORE_EXPORT void saveTest(JivGenericOutputArchive& archive, const TarnClassificationTest* test);
TARNCORE_EXPORT std::unique_ptr<TarnClassificationTest> loadTest(JivGenericInputArchive& archive);

// Marks a logical test as being read while it lives, so that its children cannot refer
// back to it.
class ReadingScope
{
public:
    explicit ReadingScope(const TarnClassificationTest* test);
    ~ReadingScope();
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;

private:
    const TarnClassificationTest* _test;
};

// The data-map body of a description's own entries.
void saveDataMap(JivGenericOutputArchive& archive, const TarnDataMap& map);
void loadDataMap(JivGenericInputArchive& archive, TarnDataMap& map);

// The list version byte: not 0 fails with code 4, an empty message (JivInputArchive:343).
void readListVersion(JivGenericInputArchive& archive);
// A record version byte: not 0 fails with code 4 and the class name (JivInputArchive:313).
void readRecordVersion(JivGenericInputArchive& archive, const QByteArray& className);

// Holds a reference on a record read from the archive for as long as the archive can name
// it again, where the archive offers that.
template<class Archive, class Keeper>
void keepWhileReading(Archive& archive, Keeper keeper)
{
    if constexpr (requires { archive.keep(std::any()); })
        archive.keep(std::any(std::move(keeper)));
    else
        (void)keeper;
}

// Writes the record pointer of a shared record. Handle is the value type that holds the
// record (a copy of it pins the record); writeFields writes what follows the version byte.
template<class Handle, class Fields>
void saveRecord(JivGenericOutputArchive& archive, const JivSharedD* record, const Handle& handle, Fields&& writeFields)
{
    if (JivTrackedPointerHolder* entry = archive.trackedEntry(record)) {
        archive.writeInt32(entry->id);
        return;
    }
    archive.writeInt32(archive.addTracked(record, false, std::any(handle)).id);
    archive.writeCString("");
    archive.writeUInt8(0);
    writeFields(archive);
}

// Reads the record pointer of a shared record into `record`, which the caller holds
// (count 1, a fresh default record) and which this call may replace. Returns true when a
// new record follows, whose fields the caller then reads; false when there is none (the
// default record stays) or an earlier record is now shared.
template<class Data, class Handle>
bool loadRecord(JivGenericInputArchive& archive, Data*& record, const Handle& handle)
{
    namespace L = JivSerializationLocation;
    const qint32 id = archive.readInt32();
    auto& records = archive.trackedRecords();
    const qint64 count = qint64(records.size());
    if (id == -1)
        return false;
    if (id < -1 || id > count)
        throw JivSerializationException(JivSerializationException::BadNumber, QString(), L::inputArchive, L::pointerId);
    if (id < count) {
        // Only a record of this kind that is still alive can be shared (see
        // tarnarchivereadregistry.h); anything else is a damaged archive.
        Data* shared = records[size_t(id)].template as<Data>();
        if (!shared || !TarnArchiveReadRegistry::refIfAlive(&archive, id, shared))
            throw JivSerializationException(JivSerializationException::BadNumber, QString(), L::inputArchive, L::pointerId);
        record->release();
        record = shared;
        return false;
    }
    const QByteArray name = archive.readCString();
    if (name == "0")
        return false;
    JivArchivePointerInfo info;
    info.setObject(record, &typeid(Data), &JivSerializationDetail::raise<Data>, nullptr);
    records.push_back(std::move(info));
    TarnArchiveReadRegistry::add(&archive, id, record);
    keepWhileReading(archive, handle);
    readRecordVersion(archive, name);
    return true;
}

// A list of tracked objects: int32 count, then each element (element.save(archive)).
template<class T>
void saveObjectList(JivGenericOutputArchive& archive, const QList<T>& list)
{
    archive.writeInt32(qint32(list.size()));
    for (const T& element : list)
        JivOutputArchive<>::saveTrackedObject(archive, nullptr, std::any(),
                                              [&element](JivGenericOutputArchive& a) { element.save(a); });
}

// Reads a list written by saveObjectList, replacing the list's content. An element whose
// number names an object read before is a default element. versionMessage is the text of
// a bad version byte's exception (the class name).
template<class T>
void loadObjectList(JivGenericInputArchive& archive, QList<T>& list, const char* versionMessage)
{
    const qint32 count = archive.readInt32();
    list.clear();
    if (count <= 0)
        return;
    // Each element takes at least its int32 number.
    archive.checkCount(count, 4, JivSerializationLocation::inputArchive, JivSerializationLocation::objectId);
    // Reserved up front: stored elements do not move while the archive may still name them.
    // The whole count, unlike other readers: it fits the bytes left, an element is a
    // handle to shared data, and these lists (rules, classes) hold no list of this kind.
    list.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        const auto mark = JivInputArchive<>::mark(archive);
        T element;
        JivInputArchive<>::loadTrackedObject(archive, element,
                                             [](JivGenericInputArchive& a, T& e) { e.load(a); }, versionMessage);
        list.append(element);
        JivInputArchive<>::retarget(archive, mark, &element, &list.last());
    }
}

// The serializer of class T for one archive type: T::load(archive) or T::save(archive).
template<class Archive, class T>
class MemberSerializer final : public JivSerializer<Archive>
{
public:
    explicit MemberSerializer(const char* className) : JivSerializer<Archive>(className) {}

    void serialize(Archive& archive, void* object, unsigned int) const override
    {
        if constexpr (std::is_same_v<Archive, JivGenericInputArchive>)
            static_cast<T*>(object)->load(archive);
        else
            static_cast<const T*>(object)->save(archive);
    }
};

// Input serializer, output serializer and factory of T under its archive class name.
template<class T>
class Registration
{
public:
    explicit Registration(const char* className) : _input(className), _output(className), _factory(className) {}

private:
    MemberSerializer<JivGenericInputArchive, T> _input;
    MemberSerializer<JivGenericOutputArchive, T> _output;
    JivSerializationFactory::Template<T, JivSerialization::Void> _factory;
};

// The Qt meta type of T (named as its archive class), its Registration and its QVariant
// wrapper "JivQVariantWrapper<name>", whose body is what T::save writes.
template<class T>
class ValueRegistration
{
public:
    explicit ValueRegistration(const char* className)
        : _metaType(qRegisterMetaType<T>(className)), _archive(className), _wrapper(&saveValue, &loadValue)
    {
    }

private:
    static void saveValue(JivGenericOutputArchive& archive, const T& value) { value.save(archive); }
    static void loadValue(JivGenericInputArchive& archive, T& value) { value.load(archive); }

    int _metaType;
    Registration<T> _archive;
    JivQVariantWrapper::Registration<T> _wrapper;
};

} // namespace TarnClassificationArchive

#endif // TARNCLASSIFICATIONARCHIVE_H
