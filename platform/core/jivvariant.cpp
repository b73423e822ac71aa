/*
 * Gives JivVariant its copy, move and destroy behaviour and its built-in payload types. A variant
 * is a type id, a small raw storage and a pointer to a table of functions that copy, destroy, save
 * and load the payload; a null pointer means that there is no payload. Numbers and date-times sit
 * in the storage itself, while strings, string lists and matrices sit in a Box. A registry behind
 * a read-write lock maps type ids to tables, and the constant-initialised built-in tables answer
 * for ids that it lacks.
 */
#include "platform/core/jivvariant.h"

#include "platform/core/jivexception.h"
#include "platform/core/jivreadwritelock.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivqvariantserialization.h"
#include "platform/core/serialization/jivserializationlocation.h"
#include "platform/core/jivvariantserialization.h"

JivVariantDetail::HandleShape::~HandleShape() = default;

namespace {

// The hash holds bare pointers and nothing here deletes a table, so whoever registers one must
// keep it alive until it is unregistered. The functions below that look up or change entries take
// the lock first.
struct Registry
{
    JivReadWriteLock lock;
    QHash<quint32, const JivVariant::VTable*> tables;
};

// Never destroyed: tables of libraries unloaded during exit still unregister safely.
Registry& registry()
{
    // Built on the first call, so a table can be registered while libraries are still being
    // initialised, before the initialisers of this file have run.
    static Registry* r = new Registry;
    return *r;
}

// ---- payload functions of the built-in types ------------------------------------

template<class T>
void writePrimitive(JivGenericOutputArchive& out, const T& v)
{
    // The chain is resolved at compile time. The last branch takes every type that is not listed,
    // so a new primitive type needs its own branch or it is written as a bool.
    if constexpr (std::is_same_v<T, char>)
        out.writeChar(qint8(v));
    else if constexpr (std::is_same_v<T, short>)
        out.writeInt16(v);
    else if constexpr (std::is_same_v<T, int>)
        out.writeInt32(v);
    else if constexpr (std::is_same_v<T, qint64>)
        out.writeInt64(v);
    else if constexpr (std::is_same_v<T, uchar>)
        out.writeUInt8(v);
    else if constexpr (std::is_same_v<T, ushort>)
        out.writeUInt16(v);
    else if constexpr (std::is_same_v<T, uint>)
        out.writeUInt32(v);
    else if constexpr (std::is_same_v<T, quint64>)
        out.writeUInt64(v);
    else if constexpr (std::is_same_v<T, float>)
        out.writeFloat(v);
    else if constexpr (std::is_same_v<T, double>)
        out.writeDouble(v);
    else
        out.writeBool(v);
}

// Each branch must stay the counterpart of the one in writePrimitive. A type written with one
// width and read with another would shift everything that follows it in the archive.
template<class T>
T readPrimitive(JivGenericInputArchive& in)
{
    if constexpr (std::is_same_v<T, char>)
        return char(in.readChar());
    else if constexpr (std::is_same_v<T, short>)
        return in.readInt16();
    else if constexpr (std::is_same_v<T, int>)
        return in.readInt32();
    else if constexpr (std::is_same_v<T, qint64>)
        return in.readInt64();
    else if constexpr (std::is_same_v<T, uchar>)
        return in.readUInt8();
    else if constexpr (std::is_same_v<T, ushort>)
        return in.readUInt16();
    else if constexpr (std::is_same_v<T, uint>)
        return in.readUInt32();
    else if constexpr (std::is_same_v<T, quint64>)
        return in.readUInt64();
    else if constexpr (std::is_same_v<T, float>)
        return in.readFloat();
    else if constexpr (std::is_same_v<T, double>)
        return in.readDouble();
    else
        return in.readBool();
}

// Functions for payloads that live directly in the variant's storage. load constructs a new object
// there and destroys nothing, so the variant must hold no payload when it is called.
template<class T>
struct PrimitiveFunctions
{
    using Small = JivVariant::SmallObjectFunctions<T>;
    static void save(JivGenericOutputArchive& out, const JivVariant& v) { writePrimitive(out, *v.storageAs<T>()); }
    static void load(JivGenericInputArchive& in, JivVariant& v)
    {
        // The value is read before anything is constructed, so a read that throws leaves no
        // half-made payload in the storage.
        const T value = readPrimitive<T>(in);
        new (v.storage()) T(value);
    }
    // Being constexpr, the table can initialise the constinit instances further down. The order of
    // the entries is that of the VTable members: construct a copy, destruct, copy, save, load.
    static constexpr JivVariant::VTable table = {&Small::constructCopyImpl, &Small::destructImpl, &Small::copyImpl, &save, &load};
};

// Date-time form: three ints (date, time, time spec), as the observation records
// write it. A null date writes 0, a null time -1; a date-time in a named time zone is
// written in UTC. The offset of an offset date-time is not kept.
void writeDateTime(JivGenericOutputArchive& out, const QDateTime& value)
{
    QDateTime v = value;
    // The conversion must come before the date is packed, because it can change the day as well as
    // the time: 00:30 on 2 May in a zone two hours ahead of UTC is written as 22:30 on 1 May.
    if (v.timeSpec() == Qt::TimeZone)
        v = v.toUTC();
    out.writeInt32(JivSerialization::packDate(v.date()));
    out.writeInt32(JivSerialization::packTime(v.time()));
    out.writeInt32(qint32(v.timeSpec())); // LocalTime 0, UTC 1, OffsetFromUTC 2
}

QDateTime readDateTime(JivGenericInputArchive& in)
{
    // The three reads are separate statements because C++ does not fix the order in which function
    // arguments are evaluated; they must follow the order of writeDateTime.
    const QDate date = JivSerialization::unpackDate(in.readInt32());
    const QTime time = JivSerialization::unpackTime(in.readInt32());
    // A number outside the three known specs is pulled to the nearest one, so 7 becomes 2 and -1
    // becomes 0, and the cast below yields a spec that writeDateTime can also write.
    const int spec = std::clamp(in.readInt32(), 0, 2);
    return QDateTime(date, time, Qt::TimeSpec(spec));
}

// A QDateTime sits in the storage like a number, but it has a destructor, so the table's destruct
// function must run before the storage is used again.
struct DateTimeFunctions
{
    using Small = JivVariant::SmallObjectFunctions<QDateTime>;
    static void save(JivGenericOutputArchive& out, const JivVariant& v) { writeDateTime(out, *v.storageAs<QDateTime>()); }
    static void load(JivGenericInputArchive& in, JivVariant& v)
    {
        const QDateTime value = readDateTime(in);
        new (v.storage()) QDateTime(value);
    }
    static constexpr JivVariant::VTable table = {&Small::constructCopyImpl, &Small::destructImpl, &Small::copyImpl, &save, &load};
};

// The string lives in a Box on the heap, so save reaches it through boxAs, not storageAs, and load
// hands over a new Box.
struct StringFunctions
{
    using Shared = JivVariant::SharedObjectFunctions<QString>;
    static void save(JivGenericOutputArchive& out, const JivVariant& v) { out.writeString(v.boxAs<QString>()->value); }
    static void load(JivGenericInputArchive& in, JivVariant& v)
    {
        v.setBox(new JivVariant::Box<QString>(in.readString()));
    }
    static constexpr JivVariant::VTable table = {&Shared::constructCopyImpl, &Shared::destructImpl, &Shared::copyImpl, &save, &load};
};

// String list: the count (int), then each string.
struct StringListFunctions
{
    using Shared = JivVariant::SharedObjectFunctions<QStringList>;
    static void save(JivGenericOutputArchive& out, const JivVariant& v)
    {
        const QStringList& list = v.boxAs<QStringList>()->value;
        out.writeInt32(qint32(list.size()));
        for (const QString& s : list)
            out.writeString(s);
    }
    static void load(JivGenericInputArchive& in, JivVariant& v)
    {
        const qint32 count = in.readInt32();
        // A string takes at least its 4-byte length word.
        in.checkCount(count, 4, JivSerializationLocation::inputArchive, JivSerializationLocation::marker);
        QStringList list;
        // Only the room set aside depends on reservation(); the loop appends count strings however
        // much that was.
        list.reserve(JivGenericInputArchive::reservation(count));
        for (qint32 i = 0; i < count; ++i)
            list.append(in.readString());
        v.setBox(new JivVariant::Box<QStringList>(list));
    }
    static constexpr JivVariant::VTable table = {&Shared::constructCopyImpl, &Shared::destructImpl, &Shared::copyImpl, &save, &load};
};

// Every matrix type is boxed as a plain JivTypelessMatrix, so save is the same for all of them and
// typelessMatrix() can read any built-in one. E matters only in load, where it sets the element
// type to read.
template<class E>
struct MatrixFunctions
{
    using Shared = JivVariant::SharedObjectFunctions<JivTypelessMatrix>;
    static void save(JivGenericOutputArchive& out, const JivVariant& v)
    {
        Jiv::saveMatrix(out, v.boxAs<JivTypelessMatrix>()->value);
    }
    static void load(JivGenericInputArchive& in, JivVariant& v)
    {
        JivMatrix<E> m;
        Jiv::loadMatrix(in, m);
        // Boxing the matrix shares its block and copies no element; once m goes out of scope the
        // box is left as the holder.
        v.setBox(new JivVariant::Box<JivTypelessMatrix>(m));
    }
    static constexpr JivVariant::VTable table = {&Shared::constructCopyImpl, &Shared::destructImpl, &Shared::copyImpl, &save, &load};
};

} // namespace

// ---- the built-in tables (constant-initialised) ------------------------------------

#define JIV_BUILTIN_TABLE(TYPE, ID, FUNCTIONS)                                                                            \
    template<>                                                                                                            \
    constinit JivVariant::VTableImpl<TYPE> JivVariant::VTableImpl<TYPE>::instance(ID, FUNCTIONS::table,                   \
                                                                                   JivVariant::VTableImpl<TYPE>::BuiltIn{});

// These instances are ready before any dynamic initialiser runs, which is why builtInTable can
// hand them out at any time. The macro does not check that the three arguments belong together: a
// JivMatrix<float> entry must name FloatMatrix and MatrixFunctions<float>.
JIV_BUILTIN_TABLE(char, JivVariant::Char, PrimitiveFunctions<char>)
JIV_BUILTIN_TABLE(short, JivVariant::Short, PrimitiveFunctions<short>)
JIV_BUILTIN_TABLE(int, JivVariant::Int, PrimitiveFunctions<int>)
JIV_BUILTIN_TABLE(qint64, JivVariant::Int64, PrimitiveFunctions<qint64>)
JIV_BUILTIN_TABLE(uchar, JivVariant::UChar, PrimitiveFunctions<uchar>)
JIV_BUILTIN_TABLE(ushort, JivVariant::UShort, PrimitiveFunctions<ushort>)
JIV_BUILTIN_TABLE(uint, JivVariant::UInt, PrimitiveFunctions<uint>)
JIV_BUILTIN_TABLE(quint64, JivVariant::UInt64, PrimitiveFunctions<quint64>)
JIV_BUILTIN_TABLE(float, JivVariant::Float, PrimitiveFunctions<float>)
JIV_BUILTIN_TABLE(double, JivVariant::Double, PrimitiveFunctions<double>)
JIV_BUILTIN_TABLE(bool, JivVariant::Bool, PrimitiveFunctions<bool>)
JIV_BUILTIN_TABLE(QString, JivVariant::String, StringFunctions)
JIV_BUILTIN_TABLE(QDateTime, JivVariant::DateTime, DateTimeFunctions)
JIV_BUILTIN_TABLE(QStringList, JivVariant::StringList, StringListFunctions)
JIV_BUILTIN_TABLE(JivMatrix<int>, JivVariant::IntMatrix, MatrixFunctions<int>)
JIV_BUILTIN_TABLE(JivMatrix<uchar>, JivVariant::UCharMatrix, MatrixFunctions<uchar>)
JIV_BUILTIN_TABLE(JivMatrix<float>, JivVariant::FloatMatrix, MatrixFunctions<float>)
JIV_BUILTIN_TABLE(JivMatrix<double>, JivVariant::DoubleMatrix, MatrixFunctions<double>)
JIV_BUILTIN_TABLE(JivMatrix<JivColor<uchar>>, JivVariant::ColorUCharMatrix, MatrixFunctions<JivColor<uchar>>)
JIV_BUILTIN_TABLE(JivMatrix<JivColor4<uchar>>, JivVariant::Color4UCharMatrix, MatrixFunctions<JivColor4<uchar>>)
JIV_BUILTIN_TABLE(JivMatrix<JivColor<ushort>>, JivVariant::ColorUShortMatrix, MatrixFunctions<JivColor<ushort>>)
JIV_BUILTIN_TABLE(JivMatrix<JivColor<float>>, JivVariant::ColorFloatMatrix, MatrixFunctions<JivColor<float>>)

#undef JIV_BUILTIN_TABLE

namespace {

// The built-in table of an id, independent of the registry (which may not be filled
// yet while libraries are being initialised).
const JivVariant::VTable* builtInTable(quint32 id)
{
    // A new built-in type needs a table above, a case here and an entry in builtInIds; a matrix
    // type also needs a case in matrixElementSize. Unknown ids give null.
    switch (id) {
    case JivVariant::Char: return &JivVariant::VTableImpl<char>::instance;
    case JivVariant::Short: return &JivVariant::VTableImpl<short>::instance;
    case JivVariant::Int: return &JivVariant::VTableImpl<int>::instance;
    case JivVariant::Int64: return &JivVariant::VTableImpl<qint64>::instance;
    case JivVariant::UChar: return &JivVariant::VTableImpl<uchar>::instance;
    case JivVariant::UShort: return &JivVariant::VTableImpl<ushort>::instance;
    case JivVariant::UInt: return &JivVariant::VTableImpl<uint>::instance;
    case JivVariant::UInt64: return &JivVariant::VTableImpl<quint64>::instance;
    case JivVariant::Float: return &JivVariant::VTableImpl<float>::instance;
    case JivVariant::Double: return &JivVariant::VTableImpl<double>::instance;
    case JivVariant::Bool: return &JivVariant::VTableImpl<bool>::instance;
    case JivVariant::String: return &JivVariant::VTableImpl<QString>::instance;
    case JivVariant::DateTime: return &JivVariant::VTableImpl<QDateTime>::instance;
    case JivVariant::StringList: return &JivVariant::VTableImpl<QStringList>::instance;
    case JivVariant::IntMatrix: return &JivVariant::VTableImpl<JivMatrix<int>>::instance;
    case JivVariant::UCharMatrix: return &JivVariant::VTableImpl<JivMatrix<uchar>>::instance;
    case JivVariant::FloatMatrix: return &JivVariant::VTableImpl<JivMatrix<float>>::instance;
    case JivVariant::DoubleMatrix: return &JivVariant::VTableImpl<JivMatrix<double>>::instance;
    case JivVariant::ColorUCharMatrix: return &JivVariant::VTableImpl<JivMatrix<JivColor<uchar>>>::instance;
    case JivVariant::Color4UCharMatrix: return &JivVariant::VTableImpl<JivMatrix<JivColor4<uchar>>>::instance;
    case JivVariant::ColorUShortMatrix: return &JivVariant::VTableImpl<JivMatrix<JivColor<ushort>>>::instance;
    case JivVariant::ColorFloatMatrix: return &JivVariant::VTableImpl<JivMatrix<JivColor<float>>>::instance;
    default: return nullptr;
    }
}

// The ids that are entered in the registry at load. Each must have a case in builtInTable, or a
// null pointer would be registered for it.
const quint32 builtInIds[] = {
    JivVariant::Char, JivVariant::Short, JivVariant::Int, JivVariant::Int64, JivVariant::UChar, JivVariant::UShort,
    JivVariant::UInt, JivVariant::UInt64, JivVariant::Float, JivVariant::Double, JivVariant::Bool, JivVariant::String,
    JivVariant::DateTime, JivVariant::StringList, JivVariant::IntMatrix, JivVariant::UCharMatrix,
    JivVariant::FloatMatrix, JivVariant::DoubleMatrix, JivVariant::ColorUCharMatrix, JivVariant::Color4UCharMatrix,
    JivVariant::ColorUShortMatrix, JivVariant::ColorFloatMatrix};

// At load of jivcore: the built-in tables enter the registry and the meta types are
// declared by name (string-based queued connections look the names up).
const bool initialised = [] {
    {
        Registry& r = registry();
        JivWriteLocker lock(&r.lock);
        // A table that another library registered for the same id before this point is kept. The
        // enclosing block releases the lock before the calls into Qt's type registration.
        for (quint32 id : builtInIds)
            if (!r.tables.contains(id))
                r.tables.insert(id, builtInTable(id));
    }
    qRegisterMetaType<JivVariant>("JivVariant");
    qRegisterMetaType<JivVariantList>("JivVariantList");
    return true;
}();

} // namespace

// ---- registry ----------------------------------------------------------------------

QHash<quint32, const JivVariant::VTable*>& JivVariant::hashVTables()
{
    return registry().tables;
}

// The registry is asked first, so a registered table takes the place of the built-in one. The
// fallback needs no lock, as it only reads constants. The result is null when neither knows the
// id.
const JivVariant::VTable* JivVariant::vTableByType(quint32 typeId)
{
    Registry& r = registry();
    {
        JivReadLocker lock(&r.lock);
        const auto it = r.tables.constFind(typeId);
        if (it != r.tables.constEnd())
            return it.value();
    }
    return builtInTable(typeId);
}

void JivVariant::registerVTable(quint32 typeId, const VTable* table)
{
    Registry& r = registry();
    JivWriteLocker lock(&r.lock);
    // Inserting replaces an earlier table of the same id, so the last one registered is in force.
    r.tables.insert(typeId, table);
}

void JivVariant::unregisterVTable(quint32 typeId, const VTable* table)
{
    Registry& r = registry();
    JivWriteLocker lock(&r.lock);
    const auto it = r.tables.find(typeId);
    // Only the table that is in force can be removed. If A and then B were registered under one
    // id, unregistering A changes nothing and B stays.
    if (it != r.tables.end() && it.value() == table) {
        r.tables.erase(it);
        // Puts the built-in table back so that the hash is complete again. A table other than the
        // built-in one that had been replaced earlier does not return.
        if (const VTable* builtIn = builtInTable(typeId))
            r.tables.insert(typeId, builtIn);
    }
}

// ---- value semantics -----------------------------------------------------------------

JivVariant::JivVariant(const JivVariant& other) : _type(other._type), _vtable(nullptr)
{
    if (other._vtable)
        other._vtable->constructCopy(*this, other);
    // Set last, so that a non-null table pointer stands for a payload that has really been
    // constructed.
    _vtable = other._vtable;
}

JivVariant::JivVariant(JivVariant&& other) noexcept : _type(other._type), _vtable(other._vtable)
{
    // Payloads are relocatable: the bytes move, the source gives them up.
    std::memcpy(_storage, other._storage, sizeof _storage);
    // Without this reset both destructors would destroy the same payload. Moving by bytes also
    // means that a type kept in the storage must not point into itself.
    other._type = Invalid;
    other._vtable = nullptr;
}

JivVariant& JivVariant::operator=(const JivVariant& other)
{
    if (this == &other)
        return *this;
    // With the same table on both sides the payloads have the same form, so the table can assign
    // over the existing one without destroying it first.
    if (_vtable && _vtable == other._vtable) {
        _vtable->copy(*this, other);
        _type = other._type;
        return *this;
    }
    // Otherwise the copy is made before the old payload is touched: if copying throws, this
    // variant keeps its value. The move that follows cannot throw.
    JivVariant copy(other);
    *this = std::move(copy);
    return *this;
}

JivVariant& JivVariant::operator=(JivVariant&& other) noexcept
{
    // Without this test a self-move would destroy the payload in clear() and then take over its
    // dead bytes.
    if (this == &other)
        return *this;
    // The old payload must go before its bytes are overwritten; afterwards nothing could release
    // it.
    clear();
    std::memcpy(_storage, other._storage, sizeof _storage);
    _type = other._type;
    _vtable = other._vtable;
    other._type = Invalid;
    other._vtable = nullptr;
    return *this;
}

JivVariant::~JivVariant()
{
    if (_vtable)
        _vtable->destruct(*this);
}

void JivVariant::clear() noexcept
{
    if (_vtable)
        _vtable->destruct(*this);
    // Resetting the pointer keeps a later clear(), assignment or destructor from destroying the
    // payload a second time.
    _vtable = nullptr;
    _type = Invalid;
}

const JivTypelessMatrix* JivVariant::typelessMatrix() const noexcept
{
    // The table is compared as well as the id, because another table registered for a matrix id
    // may store its payload in a different form, and the cast below holds only for the built-in
    // one. The returned pointer leads into the box and is good only while this variant keeps that
    // payload.
    if (!_vtable || !isMatrix() || _vtable != builtInTable(_type))
        return nullptr;
    return &boxAs<JivTypelessMatrix>()->value;
}

namespace Jiv {

// Bytes per element, to match the element type that MatrixFunctions loads for the same id. Every
// id that is not a built-in matrix gives 0, so the result also tells whether the id is one.
int matrixElementSize(quint32 typeId) noexcept
{
    switch (typeId) {
    case JivVariant::IntMatrix: return int(sizeof(int));
    case JivVariant::UCharMatrix: return 1;
    case JivVariant::FloatMatrix: return int(sizeof(float));
    case JivVariant::DoubleMatrix: return int(sizeof(double));
    case JivVariant::ColorUCharMatrix: return int(sizeof(JivColor<uchar>));
    case JivVariant::Color4UCharMatrix: return int(sizeof(JivColor4<uchar>));
    case JivVariant::ColorUShortMatrix: return int(sizeof(JivColor<ushort>));
    case JivVariant::ColorFloatMatrix: return int(sizeof(JivColor<float>));
    default: return 0;
    }
}

} // namespace Jiv
