/*
 * Decides whether a data map satisfies every child in the list that logicalData() holds, and
 * copies itself by handing a clone of that record to the private constructor.
 */
#include "core/classification/tarnandtest.h"

#include "core/classification/tarnclassificationarchive.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivmetaobject.h"

TarnAndTest::TarnAndTest()
    : TarnLogicalTest(new Data)
{
}

TarnAndTest::TarnAndTest(Data* data) noexcept
    : TarnLogicalTest(data)
{
}

TarnAndTest::TarnAndTest(const TarnAndTest& other) noexcept
    : TarnLogicalTest(other)
{
}

TarnAndTest& TarnAndTest::operator=(const TarnAndTest& other) noexcept
{
    assign(other);
    return *this;
}

TarnAndTest::~TarnAndTest() = default;

bool TarnAndTest::matches(const TarnDataMap& map) const
{
    // Children are dereferenced without a check, so the list must hold no null entry.
    for (const TarnClassificationTest* child : logicalData()->tests)
        if (!child->matches(map))
            return false;
    return true;
}

int TarnAndTest::type() const
{
    // Must differ from the values of the other test classes: comparing rules casts on equal types.
    return 0;
}

TarnClassificationTest* TarnAndTest::clone() const
{
    return new TarnAndTest(logicalData()->clone());
}

JIV_DEFINE_META_OBJECT(TarnAndTest, "TarnAndTest", 0)

// Made when the library is loaded, removed when it is unloaded.
static const TarnClassificationArchive::Registration<TarnAndTest> registration(TarnClassificationArchive::andTestName);
