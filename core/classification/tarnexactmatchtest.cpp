/*
 * Compares one role's number with a stored double. The base class turns the role's value into a
 * double or NaN, and matches() needs only one == on the result. Writes go through
 * writableExactData(), which detaches first, so tests that share the record keep their value.
 */
#include "core/classification/tarnexactmatchtest.h"

#include "core/classification/tarnclassificationarchive.h"
#include "platform/core/serialization/jivmetaobject.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"

#include <limits>

TarnExactMatchTest::Data::~Data() = default;

TarnExactMatchTest::Data* TarnExactMatchTest::Data::clone() const
{
    return new Data(*this);
}

TarnExactMatchTest::TarnExactMatchTest()
    : TarnExactMatchTest(-1, std::numeric_limits<double>::quiet_NaN())
{
}

TarnExactMatchTest::TarnExactMatchTest(int field, double value)
    : TarnLeafTest(new Data(field, value))
{
}

TarnExactMatchTest::TarnExactMatchTest(const TarnExactMatchTest& other) noexcept
    : TarnLeafTest(other)
{
}

TarnExactMatchTest& TarnExactMatchTest::operator=(const TarnExactMatchTest& other) noexcept
{
    assign(other);
    return *this;
}

TarnExactMatchTest::~TarnExactMatchTest() = default;

TarnExactMatchTest::Data* TarnExactMatchTest::writableExactData()
{
    detach();
    // The cast holds because the constructors install this Data type and its clone() returns the
    // same type.
    return static_cast<Data*>(d);
}

void TarnExactMatchTest::setValue(double value)
{
    writableExactData()->value = value;
}

bool TarnExactMatchTest::matches(const TarnDataMap& map) const
{
    // With value 3, an int 3 becomes 3.0 and matches, while a double 3.5 does not; a missing role
    // gives NaN and fails without a check of its own.
    return measurementValue(map) == exactData()->value;
}

int TarnExactMatchTest::type() const
{
    return 2;
}

TarnClassificationTest* TarnExactMatchTest::clone() const
{
    // The copy shares the record, so no field is copied until one of the two tests is changed.
    return new TarnExactMatchTest(*this);
}

JIV_DEFINE_META_OBJECT(TarnExactMatchTest, "TarnExactMatchTest", 0)

void TarnExactMatchTest::save(JivGenericOutputArchive& archive) const
{
    const Data* data = exactData();
    archive.writeUInt32(0);
    archive.writeInt32(data->field);
    archive.writeDouble(data->value);
}

void TarnExactMatchTest::load(JivGenericInputArchive& archive)
{
    Data* data = writableExactData();
    // Format version 0 has no number before the field; reading one there would consume the field
    // itself.
    if (archive.formatVersion() > 0)
        archive.readUInt32();
    data->field = archive.readInt32();
    data->value = archive.readDouble();
}

// Made when the library is loaded, removed when it is unloaded.
static const TarnClassificationArchive::Registration<TarnExactMatchTest> registration(TarnClassificationArchive::exactMatchTestName);
