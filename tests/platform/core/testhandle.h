// A value of the shape of an observation handle (a vptr and one shared record
// pointer), registered with JivVariant the way the core data model registers its kinds.
#ifndef TESTHANDLE_H
#define TESTHANDLE_H

#include "platform/core/jivsharedd.h"
#include "platform/core/jivvariant.h"

namespace TestHandles {

struct Record : JivSharedD
{
    qint32 value = 0;
};

class Handle
{
public:
    Handle() : d(new Record) {}
    Handle(const Handle& other) : d(other.d) { d->ref(); }
    Handle& operator=(const Handle& other)
    {
        other.d->ref();
        d->release();
        d = other.d;
        return *this;
    }
    virtual ~Handle() { d->release(); }
    virtual int kind() const { return 1; }
    Record* d;
};

class DerivedHandle : public Handle
{
public:
    int kind() const override { return 2; }
};

// The family of the handles: (id & 0xfffffff0) == handleFamily.
constexpr quint32 handleFamily = 0x7000;
constexpr quint32 derivedHandleId = 0x7008;

// Payload archive form, found by argument-dependent lookup: the record's value.
void jivSaveVariantValue(JivGenericOutputArchive& out, const Handle& h);
void jivLoadVariantValue(JivGenericInputArchive& in, Handle& h);

} // namespace TestHandles

template<>
struct JivVariantTraits<TestHandles::Handle>
{
    static constexpr bool known = true;
    static constexpr quint32 typeId = TestHandles::handleFamily;
    using Stored = TestHandles::Handle;
    static bool accepts(quint32 id) { return (id & 0xfffffff0) == TestHandles::handleFamily; }
    static TestHandles::Handle fromStored(const Stored& s) { return s; }
};

#endif // TESTHANDLE_H
