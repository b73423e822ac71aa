/*
 * Lets one matching child decide the result, while the base class keeps the list of children in
 * its record. Evaluation and cloning both reach that list through logicalData(), and the static
 * registration makes the class known to the classification archive.
 */
#include "core/classification/tarnortest.h"

#include "core/classification/tarnclassificationarchive.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivmetaobject.h"

TarnOrTest::TarnOrTest()
    : TarnLogicalTest(new Data)
{
}

TarnOrTest::TarnOrTest(Data* data) noexcept
    : TarnLogicalTest(data)
{
}

TarnOrTest::TarnOrTest(const TarnOrTest& other) noexcept
    : TarnLogicalTest(other)
{
}

TarnOrTest& TarnOrTest::operator=(const TarnOrTest& other) noexcept
{
    assign(other);
    return *this;
}

TarnOrTest::~TarnOrTest() = default;

bool TarnOrTest::matches(const TarnDataMap& map) const
{
    for (const TarnClassificationTest* child : logicalData()->tests)
        if (child->matches(map))
            return true;
    return false;
}

int TarnOrTest::type() const
{
    return 1;
}

TarnClassificationTest* TarnOrTest::clone() const
{
    // Passes a cloned record to the private constructor, so the new test is built around that
    // record and does not go through the copy constructor.
    return new TarnOrTest(logicalData()->clone());
}

JIV_DEFINE_META_OBJECT(TarnOrTest, "TarnOrTest", 0)

// Made when the library is loaded, removed when it is unloaded.
static const TarnClassificationArchive::Registration<TarnOrTest> registration(TarnClassificationArchive::orTestName);
