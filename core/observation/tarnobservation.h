/*
 * TarnObservation: the abstract base of every observation that flows through the
 * inspection graph, the engine and the client.
 *
 * Concept: an observation is its own data map (TarnDataMap) whose shared record also
 * carries the time of the observation, the number of the image source that produced it,
 * the product it belongs to (Tarn::invalidProductId until set) and its running index
 * within that product (-1 until set). Each concrete kind adds fields in a record derived
 * from TarnObservation::Data and answers type() with its variant type id
 * (Tarn::ObservationType).
 *
 * Sharing: copies and clone() share the record (a pointer copy and an atomic increment);
 * every setter and every data-map modification detaches first by cloning the whole record
 * through its virtual clone(), so a record shared by several observations is never
 * changed. Getters never detach. A kind copied from another kind shares the record when
 * the source's type() is its own id and otherwise copies the matching part of the
 * source's record (slicing), so that the kind of an observation always matches the kind
 * of its record. Assigning through a reference to a base kind assigns that base part of
 * the record and keeps the target's kind.
 *
 * Variants: observations travel as JivVariant values that hold the handle itself (see
 * tarnobservationvariant.h); fromVariant() reads any kind through this interface.
 *
 * Thread safety: copies may be used and modified in different threads; one observation
 * object is not modified while another thread uses that same object.
 */
#ifndef TARNOBSERVATION_H
#define TARNOBSERVATION_H

#include "core/tarn.h"
#include "core/tarndatamap.h"

#include <QDateTime>

class TARNCORE_EXPORT TarnObservation : public TarnDataMap
{
public:
    class TARNCORE_EXPORT Data : public TarnDataMap::Data
    {
    public:
        Data();
        Data(const Data& other);
        ~Data() override;
        Data* clone() const override;
        // Assigns this level's fields (and those of the levels below) from other.
        void assignFrom(const Data& other);

        QDateTime time;
        int source = 0;
        Tarn::ProductId productId = Tarn::invalidProductId;
        int index = -1;
    };

    TarnObservation();
    explicit TarnObservation(Data* data);
    // Shares the other observation's record, whatever its kind.
    TarnObservation(const TarnObservation& other);
    virtual ~TarnObservation();

    // The bytes the observation counts as holding, for bandwidth and memory limits.
    virtual int bytesReserved() const;
    // A new observation of the same kind sharing this record; the caller owns it.
    virtual TarnObservation* clone() const = 0;
    virtual unsigned int type() const = 0;

    QDateTime time() const;
    void setTime(const QDateTime& time);
    int source() const;
    void setSource(int source);
    Tarn::ProductId productId() const;
    void setProductId(qint64 productId);
    int index() const;
    void setIndex(int index);

    // The first class id: element (0, 0) of the int matrix under Tarn::ClassificationRole;
    // -1 when the role is absent, holds another type or an empty matrix.
    int classification() const;
    // Milliseconds from the observation's time to now (positive when now is later); -1
    // for an invalid now.
    qint64 age(const QDateTime& now) const;

    // The observation a variant holds, read through the base interface; null when the
    // variant holds no observation kind.
    static const TarnObservation* fromVariant(const JivVariant& variant);

protected:
    // Assignment only through a concrete kind, which keeps records and kinds matched.
    TarnObservation& operator=(const TarnObservation& other) = default;

    // The record a kind's copy constructor takes: other's own when other is of the kind,
    // else a new record copied from the kind's part of other's record.
    template<class Record>
    static Record* kindRecord(const TarnObservation& other, unsigned int kind)
    {
        if (other.type() == kind)
            return static_cast<Record*>(sharedRecordOf(other));
        return new Record(*other.dataAs<Record>());
    }
    // A kind's assignment: shares other's record or copies the kind's part of it as
    // above; assigned through a reference to this kind while the object is of a derived
    // kind, it assigns the kind's part in place and keeps the object's record kind.
    template<class Record>
    void assignKind(const TarnObservation& other, unsigned int kind)
    {
        if (type() != kind)
            detachedDataAs<Record>()->assignFrom(*other.dataAs<Record>());
        else if (other.type() == kind)
            TarnDataMap::operator=(other);
        else
            adoptRecord(new Record(*other.dataAs<Record>()));
    }

private:
    const Data* record() const { return dataAs<Data>(); }
};

/*
 * The variant form of an observation kind: the handle itself lives in the variant's
 * storage, so building and copying such a variant allocates nothing and copies share the
 * record. value<Kind>() accepts the kind's whole family (a derived kind's value is copied
 * into a Kind, slicing its record); read a variant of any kind through the base interface
 * with TarnObservation::fromVariant(). Build one with the exact kind:
 *     JivVariant v = JivVariant::fromValue(defect, Tarn::ImageObservation);
 * The kind's table, JivVariant::VTableImpl<Kind>::instance, is made once when tarncore
 * loads and never removed.
 */
#define TARN_DECLARE_OBSERVATION_VARIANT(Kind, kindId, familyMask)                                     \
    template<>                                                                                        \
    struct JivVariantTraits<Kind>                                                                     \
    {                                                                                                 \
        static constexpr bool known = true;                                                           \
        static constexpr quint32 typeId = kindId;                                                     \
        using Stored = Kind;                                                                          \
        static constexpr bool accepts(quint32 id) { return (id & (familyMask)) == typeId; }           \
        static Kind fromStored(const Stored& stored) { return stored; }                               \
    };                                                                                                \
    template<>                                                                                        \
    TARNCORE_EXPORT JivVariant::VTableImpl<Kind> JivVariant::VTableImpl<Kind>::instance;

#endif // TARNOBSERVATION_H
