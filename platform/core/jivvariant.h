/*
 * JivVariant: the typed value that travels through operation sockets, engine signals,
 * the wire and archives: a 32-bit type id, a payload and the function table of the
 * payload's type.
 *
 * Type ids: the primitives, QString, QDateTime, QStringList and the matrices listed in
 * JivVariant::Type; "is a matrix" is the range 0x40 to 0x5f. The default variant is
 * invalid (id 0xffffffff, no payload). The observation kinds (0x19117600 to 0x19117680)
 * are registered by the core data model; their masks are listed below.
 *
 * Storage: a payload that fits two pointers and is relocatable (may be moved as bytes:
 * the primitives, QDateTime, and an observation handle, which is a vptr and one record
 * pointer) lives inside the variant, so building and copying such a variant allocates
 * nothing. Larger payloads (QString, QStringList, matrices) live in one shared,
 * immutable box: copying the variant only adds a reference. Either way a copy shares
 * what the payload itself shares (a matrix its elements, an observation its record).
 * Payloads are never changed in place: value<T>() gives a copy.
 *
 * Reading: value<T>() gives the payload when canConvert<T>() holds and a default T
 * otherwise, so a value of another type counts as absent. constData<T>() gives a pointer
 * to the payload without a test (for code that has tested the id itself), and reads a
 * small payload as any of its base classes when they share its address.
 *
 * Function tables (JivVariant::VTable): five functions in this order: constructCopy,
 * destruct, copy (assignment), save (payload to an output archive), load (payload from
 * an input archive). JivVariant::VTableImpl<T> is a table object that enters itself in
 * hashVTables() under its id when constructed (replacing an earlier entry) and leaves it
 * when destroyed. Each type has one table object, VTableImpl<T>::instance.
 *
 * Registering a type of another library (how the core data model registers the
 * observation kinds):
 *
 *     // in the library's header, after the class:
 *     template<> struct JivVariantTraits<TarnLengthObservation> {
 *         static constexpr bool known = true;
 *         static constexpr quint32 typeId = 0x19117640;
 *         using Stored = TarnLengthObservation;      // read as the kind itself
 *         static bool accepts(quint32 id) { return (id & 0xffffffc0) == typeId; }
 *         static TarnLengthObservation fromStored(const Stored& s) { return s; }
 *     };
 *     template<> TARNCORE_EXPORT JivVariant::VTableImpl<TarnLengthObservation>
 *         JivVariant::VTableImpl<TarnLengthObservation>::instance;
 *     // payload archive form, found by argument-dependent lookup:
 *     void jivSaveVariantValue(JivGenericOutputArchive&, const TarnLengthObservation&);
 *     void jivLoadVariantValue(JivGenericInputArchive&, TarnLengthObservation&);
 *
 *     // in one source file of the library (constructed once at load):
 *     template<> JivVariant::VTableImpl<TarnLengthObservation>
 *         JivVariant::VTableImpl<TarnLengthObservation>::instance(0x19117640);
 *
 *     // building a variant:
 *     JivVariant v = JivVariant::fromValue(observation, Tarn::LengthObservation);
 *
 * VTableImpl<T>(id) picks SmallObjectFunctions<T> when T fits the storage (the
 * observation handles do; a static assert below pins that) and SharedObjectFunctions<T>
 * otherwise. The load function is called on a variant without payload: it constructs
 * the value in storage() and, if it throws afterwards, destroys it again before the
 * exception leaves (both provided function sets do).
 *
 * Qt meta types: "JivVariant" and "JivVariantList" (QList<JivVariant>), registered when
 * jivcore is loaded, so string-based queued connections carry them.
 *
 * Thread safety: a variant is a value like QVariant: copies may be used in different
 * threads at once; one variant object must not be written from two threads. The table
 * registry is locked; tables are registered while libraries load.
 */
#ifndef JIVVARIANT_H
#define JIVVARIANT_H

#include "platform/core/jivcoreglobal.h"
#include "platform/core/jivsharedd.h"
#include "platform/core/jivmatrix.h"
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstring>
#include <new>
#include <type_traits>

class JivGenericOutputArchive;
class JivGenericInputArchive;
class JivVariant;

// What a type needs to be held by JivVariant; specialised per type (see above).
template<class T>
struct JivVariantTraits
{
    static constexpr bool known = false;
};

class JIVCORE_EXPORT JivVariant
{
public:
    enum Type : quint32 {
        Char = 0,
        Short = 1,
        Int = 2,
        Int64 = 3,
        UChar = 8,
        UShort = 9,
        UInt = 10,
        UInt64 = 11,
        Float = 16,
        Double = 17,
        Bool = 24,
        String = 0xc0,
        DateTime = 0xc3,
        StringList = 0xc5,

        // Matrices: 0x40 plus the element kind.
        MatrixFirst = 0x40,
        IntMatrix = 0x42,
        UCharMatrix = 0x48,
        FloatMatrix = 0x50,
        DoubleMatrix = 0x51,
        ColorUCharMatrix = 0x59,   // JivColor<uchar>
        Color4UCharMatrix = 0x5a,  // JivColor4<uchar>
        ColorUShortMatrix = 0x5b,  // JivColor<ushort>
        ColorFloatMatrix = 0x5c,   // JivColor<float>
        MatrixLast = 0x5f,

        // Observation kinds (registered by the core data model) and their families:
        // a kind belongs to a family when (id & mask) == family id.
        Observation = 0x19117600,          // mask ObservationMask: any observation
        LengthObservation = 0x19117640,    // mask FamilyMask: the length family
        LocationObservation = 0x19117648,  // mask KindMask: location and image
        ImageObservation = 0x19117649,
        SideEdgeObservation = 0x19117650,  // mask KindMask
        EndEdgeObservation = 0x19117658,   // mask KindMask
        ProductObservation = 0x19117680,   // mask FamilyMask: the product family
        ObservationMask = 0xfffffe00,
        FamilyMask = 0xffffffc0,
        KindMask = 0xfffffff8,

        Invalid = 0xffffffff
    };
    static constexpr quint32 InvalidType = Invalid;
    // Bytes of the in-place storage: an observation handle (vptr and record pointer).
    static constexpr int SmallSize = 2 * int(sizeof(void*));

    struct VTable
    {
        void (*constructCopy)(JivVariant& target, const JivVariant& source);
        void (*destruct)(JivVariant& variant);
        void (*copy)(JivVariant& target, const JivVariant& source);
        void (*save)(JivGenericOutputArchive& archive, const JivVariant& variant);
        void (*load)(JivGenericInputArchive& archive, JivVariant& variant);
    };

    // Shared, immutable box of a payload that does not fit the storage.
    template<class T>
    struct Box : JivSharedD
    {
        explicit Box(const T& v) : value(v) {}
        T value;
    };

    template<class T>
    static constexpr bool fitsSmall = sizeof(T) <= sizeof(void*) * 2 && alignof(T) <= alignof(void*);

    // Table functions of a payload kept in the variant's own storage.
    template<class T>
    struct SmallObjectFunctions
    {
        static_assert(fitsSmall<T>, "the value does not fit the variant's storage");
        static void constructCopyImpl(JivVariant& target, const JivVariant& source)
        {
            new (target.storage()) T(*source.storageAs<T>());
        }
        static void destructImpl(JivVariant& variant) { variant.storageAs<T>()->~T(); }
        static void copyImpl(JivVariant& target, const JivVariant& source)
        {
            *target.storageAs<T>() = *source.storageAs<T>();
        }
        static void saveImpl(JivGenericOutputArchive& archive, const JivVariant& variant)
        {
            jivSaveVariantValue(archive, *variant.storageAs<T>());
        }
        static void loadImpl(JivGenericInputArchive& archive, JivVariant& variant)
        {
            T* value = new (variant.storage()) T();
            try {
                jivLoadVariantValue(archive, *value);
            } catch (...) {
                value->~T();
                throw;
            }
        }
        static constexpr VTable table = {&constructCopyImpl, &destructImpl, &copyImpl, &saveImpl, &loadImpl};
    };

    // Table functions of a payload kept in a shared box.
    template<class T>
    struct SharedObjectFunctions
    {
        static void constructCopyImpl(JivVariant& target, const JivVariant& source)
        {
            Box<T>* box = source.boxAs<T>();
            box->ref();
            target.setBox(box);
        }
        static void destructImpl(JivVariant& variant) { variant.boxAs<T>()->release(); }
        static void copyImpl(JivVariant& target, const JivVariant& source)
        {
            Box<T>* box = source.boxAs<T>();
            box->ref();
            target.boxAs<T>()->release();
            target.setBox(box);
        }
        static void saveImpl(JivGenericOutputArchive& archive, const JivVariant& variant)
        {
            jivSaveVariantValue(archive, variant.boxAs<T>()->value);
        }
        static void loadImpl(JivGenericInputArchive& archive, JivVariant& variant)
        {
            T value{};
            jivLoadVariantValue(archive, value);
            variant.setBox(new Box<T>(value));
        }
        static constexpr VTable table = {&constructCopyImpl, &destructImpl, &copyImpl, &saveImpl, &loadImpl};
    };

    template<class T>
    using StorageFunctions = std::conditional_t<fitsSmall<T>, SmallObjectFunctions<T>, SharedObjectFunctions<T>>;

    // The registered table of one type. Construct instance once per type, at load.
    template<class T>
    struct VTableImpl : VTable
    {
        // Fills the table with StorageFunctions<T> and registers it under typeId.
        explicit VTableImpl(quint32 typeId) : VTableImpl(typeId, StorageFunctions<T>::table) {}
        VTableImpl(quint32 typeId, const VTable& functions) : VTable(functions), _typeId(typeId), _registered(true)
        {
            JivVariant::registerVTable(typeId, this);
        }
        // jivcore's own tables: constant-initialised, so that variants of the built-in
        // types work during static initialisation of any library; jivcore registers
        // them itself.
        struct BuiltIn { };
        constexpr VTableImpl(quint32 typeId, const VTable& functions, BuiltIn) : VTable(functions), _typeId(typeId) {}
        ~VTableImpl()
        {
            if (_registered)
                JivVariant::unregisterVTable(_typeId, this);
        }
        VTableImpl(const VTableImpl&) = delete;
        VTableImpl& operator=(const VTableImpl&) = delete;

        quint32 typeId() const { return _typeId; }

        static VTableImpl instance;

    private:
        quint32 _typeId;
        bool _registered = false;
    };

    // The registry of tables by type id. Prefer vTableByType(): it locks.
    static QHash<quint32, const VTable*>& hashVTables();
    static const VTable* vTableByType(quint32 typeId);
    static void registerVTable(quint32 typeId, const VTable* table);
    // Removes the entry only while it is still table (a later registration stays).
    static void unregisterVTable(quint32 typeId, const VTable* table);

    JivVariant() noexcept = default;
    JivVariant(char v) { setSmall(Char, v); }
    JivVariant(short v) { setSmall(Short, v); }
    JivVariant(int v) { setSmall(Int, v); }
    JivVariant(qint64 v) { setSmall(Int64, v); }
    JivVariant(uchar v) { setSmall(UChar, v); }
    JivVariant(ushort v) { setSmall(UShort, v); }
    JivVariant(uint v) { setSmall(UInt, v); }
    JivVariant(quint64 v) { setSmall(UInt64, v); }
    JivVariant(float v) { setSmall(Float, v); }
    JivVariant(double v) { setSmall(Double, v); }
    JivVariant(bool v) { setSmall(Bool, v); }
    // Defined below, after the built-in tables are declared.
    inline JivVariant(const QString& v);
    JivVariant(const char* v) : JivVariant(QString::fromUtf8(v)) {}
    JivVariant(const QDateTime& v) { setSmall(DateTime, v); }
    inline JivVariant(const QStringList& v);
    template<class T>
    JivVariant(const JivMatrix<T>& m)
    {
        static_assert(JivVariantTraits<JivMatrix<T>>::known, "no variant type id for this element type");
        setShared<JivTypelessMatrix>(JivVariantTraits<JivMatrix<T>>::typeId, m,
                                     &VTableImpl<JivMatrix<T>>::instance);
    }
    // Pointers would otherwise turn into bool.
    template<class T>
    JivVariant(T*) = delete;

    JivVariant(const JivVariant& other);
    JivVariant(JivVariant&& other) noexcept;
    JivVariant& operator=(const JivVariant& other);
    JivVariant& operator=(JivVariant&& other) noexcept;
    ~JivVariant();

    // A variant of type id typeId holding value, with table (by default T's instance).
    template<class T>
    static JivVariant fromValue(const T& value, quint32 typeId, const VTable* table = &VTableImpl<T>::instance)
    {
        JivVariant v;
        if constexpr (fitsSmall<T>)
            new (v.storage()) T(value);
        else
            v.setBox(new Box<T>(value));
        v._type = typeId;
        v._vtable = table;
        return v;
    }

    quint32 type() const noexcept { return _type; }
    bool isValid() const noexcept { return _type != Invalid; }
    bool hasValue() const noexcept { return _vtable != nullptr; }
    bool isMatrix() const noexcept { return _type >= MatrixFirst && _type <= MatrixLast; }
    static bool isMatrixType(quint32 typeId) noexcept { return typeId >= MatrixFirst && typeId <= MatrixLast; }
    // True when typeId is family or one of its kinds ((typeId & mask) == family).
    static bool isInFamily(quint32 typeId, quint32 family, quint32 mask) noexcept { return (typeId & mask) == family; }
    const VTable* vTable() const noexcept { return _vtable; }
    void clear() noexcept;

    template<class T>
    bool canConvert() const noexcept
    {
        static_assert(JivVariantTraits<T>::known, "type unknown to JivVariant");
        return _vtable && JivVariantTraits<T>::accepts(_type);
    }
    template<class T>
    T value() const
    {
        using Traits = JivVariantTraits<T>;
        static_assert(Traits::known, "type unknown to JivVariant");
        if (!_vtable || !Traits::accepts(_type))
            return T();
        return Traits::fromStored(*constData<typename Traits::Stored>());
    }
    // The payload as S without any test (S must be the stored type or, for a small
    // payload, a base class at the same address).
    template<class S>
    const S* constData() const noexcept
    {
        if constexpr (fitsSmall<S>)
            return storageAs<S>();
        else
            return &boxAs<S>()->value;
    }
    // The elements of a matrix variant of any element type; null for other values.
    const JivTypelessMatrix* typelessMatrix() const noexcept;

    // Raw storage, for function tables.
    void* storage() noexcept { return _storage; }
    const void* storage() const noexcept { return _storage; }
    template<class T>
    T* storageAs() noexcept { return std::launder(reinterpret_cast<T*>(_storage)); }
    template<class T>
    const T* storageAs() const noexcept { return std::launder(reinterpret_cast<const T*>(_storage)); }
    template<class T>
    Box<T>* boxAs() const noexcept
    {
        Box<T>* box;
        std::memcpy(&box, _storage, sizeof(box));
        return box;
    }
    template<class T>
    void setBox(Box<T>* box) noexcept { std::memcpy(_storage, &box, sizeof(box)); }

    // After a table's load has constructed a payload in storage() (or, with a null
    // table, for an id without payload): the variant takes typeId and table. The
    // variant must hold no payload before (clear() it).
    void adoptPayload(quint32 typeId, const VTable* table) noexcept
    {
        Q_ASSERT(!_vtable);
        _type = typeId;
        _vtable = table;
    }

private:
    template<class T>
    void setSmall(quint32 typeId, const T& v);
    template<class T>
    void setShared(quint32 typeId, const T& v, const VTable* table = &VTableImpl<T>::instance)
    {
        setBox(new Box<T>(v));
        _type = typeId;
        _vtable = table;
    }
    alignas(void*) unsigned char _storage[SmallSize] = {};
    quint32 _type = Invalid;
    const VTable* _vtable = nullptr;
};

using JivVariantList = QList<JivVariant>;

// A variant moves as bytes: its small payloads are relocatable by contract.
Q_DECLARE_TYPEINFO(JivVariant, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(JivVariant)

// The observation handle's shape (a polymorphic class with one record pointer) fits.
namespace JivVariantDetail {
struct HandleShape
{
    virtual ~HandleShape();
    void* record;
};
static_assert(JivVariant::fitsSmall<HandleShape>, "an observation handle must fit the variant's storage");
} // namespace JivVariantDetail

// The tables of the built-in types (defined in jivcore).
template<> JIVCORE_EXPORT JivVariant::VTableImpl<char> JivVariant::VTableImpl<char>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<short> JivVariant::VTableImpl<short>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<int> JivVariant::VTableImpl<int>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<qint64> JivVariant::VTableImpl<qint64>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<uchar> JivVariant::VTableImpl<uchar>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<ushort> JivVariant::VTableImpl<ushort>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<uint> JivVariant::VTableImpl<uint>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<quint64> JivVariant::VTableImpl<quint64>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<float> JivVariant::VTableImpl<float>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<double> JivVariant::VTableImpl<double>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<bool> JivVariant::VTableImpl<bool>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<QString> JivVariant::VTableImpl<QString>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<QDateTime> JivVariant::VTableImpl<QDateTime>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<QStringList> JivVariant::VTableImpl<QStringList>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<JivMatrix<int>> JivVariant::VTableImpl<JivMatrix<int>>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<JivMatrix<uchar>> JivVariant::VTableImpl<JivMatrix<uchar>>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<JivMatrix<float>> JivVariant::VTableImpl<JivMatrix<float>>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<JivMatrix<double>> JivVariant::VTableImpl<JivMatrix<double>>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<JivMatrix<JivColor<uchar>>> JivVariant::VTableImpl<JivMatrix<JivColor<uchar>>>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<JivMatrix<JivColor4<uchar>>> JivVariant::VTableImpl<JivMatrix<JivColor4<uchar>>>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<JivMatrix<JivColor<ushort>>> JivVariant::VTableImpl<JivMatrix<JivColor<ushort>>>::instance;
template<> JIVCORE_EXPORT JivVariant::VTableImpl<JivMatrix<JivColor<float>>> JivVariant::VTableImpl<JivMatrix<JivColor<float>>>::instance;

inline JivVariant::JivVariant(const QString& v) { setShared(String, v); }
inline JivVariant::JivVariant(const QStringList& v) { setShared(StringList, v); }

template<class T>
void JivVariant::setSmall(quint32 typeId, const T& v)
{
    new (storage()) T(v);
    _type = typeId;
    _vtable = &VTableImpl<T>::instance;
}

// Traits of the built-in types: the exact id only.
#define JIV_DECLARE_VARIANT_TYPE(TYPE, ID)                                        \
    template<>                                                                    \
    struct JivVariantTraits<TYPE>                                                 \
    {                                                                             \
        static constexpr bool known = true;                                       \
        static constexpr quint32 typeId = ID;                                     \
        using Stored = TYPE;                                                      \
        static constexpr bool accepts(quint32 id) { return id == typeId; }        \
        static TYPE fromStored(const Stored& s) { return s; }                     \
    };

JIV_DECLARE_VARIANT_TYPE(char, JivVariant::Char)
JIV_DECLARE_VARIANT_TYPE(short, JivVariant::Short)
JIV_DECLARE_VARIANT_TYPE(int, JivVariant::Int)
JIV_DECLARE_VARIANT_TYPE(qint64, JivVariant::Int64)
JIV_DECLARE_VARIANT_TYPE(uchar, JivVariant::UChar)
JIV_DECLARE_VARIANT_TYPE(ushort, JivVariant::UShort)
JIV_DECLARE_VARIANT_TYPE(uint, JivVariant::UInt)
JIV_DECLARE_VARIANT_TYPE(quint64, JivVariant::UInt64)
JIV_DECLARE_VARIANT_TYPE(float, JivVariant::Float)
JIV_DECLARE_VARIANT_TYPE(double, JivVariant::Double)
JIV_DECLARE_VARIANT_TYPE(bool, JivVariant::Bool)
JIV_DECLARE_VARIANT_TYPE(QString, JivVariant::String)
JIV_DECLARE_VARIANT_TYPE(QDateTime, JivVariant::DateTime)
JIV_DECLARE_VARIANT_TYPE(QStringList, JivVariant::StringList)

// Matrices are stored type-free; the id decides the element type.
#define JIV_DECLARE_VARIANT_MATRIX(ELEMENT, ID)                                   \
    template<>                                                                    \
    struct JivVariantTraits<JivMatrix<ELEMENT>>                                   \
    {                                                                             \
        static constexpr bool known = true;                                       \
        static constexpr quint32 typeId = ID;                                     \
        using Stored = JivTypelessMatrix;                                         \
        static constexpr bool accepts(quint32 id) { return id == typeId; }        \
        static JivMatrix<ELEMENT> fromStored(const Stored& s)                     \
        {                                                                         \
            return JivMatrix<ELEMENT>::fromTypeless(s);                           \
        }                                                                         \
    };

JIV_DECLARE_VARIANT_MATRIX(int, JivVariant::IntMatrix)
JIV_DECLARE_VARIANT_MATRIX(uchar, JivVariant::UCharMatrix)
JIV_DECLARE_VARIANT_MATRIX(float, JivVariant::FloatMatrix)
JIV_DECLARE_VARIANT_MATRIX(double, JivVariant::DoubleMatrix)
JIV_DECLARE_VARIANT_MATRIX(JivColor<uchar>, JivVariant::ColorUCharMatrix)
JIV_DECLARE_VARIANT_MATRIX(JivColor4<uchar>, JivVariant::Color4UCharMatrix)
JIV_DECLARE_VARIANT_MATRIX(JivColor<ushort>, JivVariant::ColorUShortMatrix)
JIV_DECLARE_VARIANT_MATRIX(JivColor<float>, JivVariant::ColorFloatMatrix)

namespace Jiv {

// Bytes of one element of the matrix type id; 0 for an id that is no known matrix.
JIVCORE_EXPORT int matrixElementSize(quint32 typeId) noexcept;

// A QVariant holding the payload of v as T (a default T when v holds no T).
template<class T>
QVariant createQVariant(const JivVariant& v)
{
    return QVariant::fromValue(v.value<T>());
}

} // namespace Jiv

#endif // JIVVARIANT_H
