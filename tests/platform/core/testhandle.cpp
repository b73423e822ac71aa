#include "tests/platform/core/testhandle.h"

#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"

namespace TestHandles {

void jivSaveVariantValue(JivGenericOutputArchive& out, const Handle& h)
{
    out.writeInt32(h.d->value);
}

void jivLoadVariantValue(JivGenericInputArchive& in, Handle& h)
{
    h.d->value = in.readInt32();
}

} // namespace TestHandles

// Constructed once when the test program starts, as a library's tables are at load.
template<>
JivVariant::VTableImpl<TestHandles::Handle> JivVariant::VTableImpl<TestHandles::Handle>::instance(TestHandles::handleFamily);
template<>
JivVariant::VTableImpl<TestHandles::DerivedHandle>
    JivVariant::VTableImpl<TestHandles::DerivedHandle>::instance(TestHandles::derivedHandleId);
