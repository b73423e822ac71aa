/*
 * Checks one measurement against a half-open interval whose limits sit beside the field number in
 * a detachable record. The setters and load() obtain that record from writableRangeData(), whereas
 * matches() and save() read it in place.
 */
#include "core/classification/tarnrangetest.h"

#include "core/classification/tarnclassificationarchive.h"
#include "platform/core/serialization/jivmetaobject.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"

TarnRangeTest::Data::~Data() = default;

TarnRangeTest::Data* TarnRangeTest::Data::clone() const
{
    return new Data(*this);
}

TarnRangeTest::TarnRangeTest()
    : TarnRangeTest(-1, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity())
{
}

TarnRangeTest::TarnRangeTest(int field, double lowLimit, double highLimit)
    : TarnLeafTest(new Data(field, lowLimit, highLimit))
{
}

TarnRangeTest::TarnRangeTest(const TarnRangeTest& other) noexcept
    : TarnLeafTest(other)
{
}

TarnRangeTest& TarnRangeTest::operator=(const TarnRangeTest& other) noexcept
{
    assign(other);
    return *this;
}

TarnRangeTest::~TarnRangeTest() = default;

TarnRangeTest::Data* TarnRangeTest::writableRangeData()
{
    // Detaching may replace d, so it has to come before the pointer is taken. The cast holds
    // because the constructors here either create a TarnRangeTest::Data or copy from another range
    // test.
    detach();
    return static_cast<Data*>(d);
}

void TarnRangeTest::setLowLimit(double limit)
{
    writableRangeData()->lowLimit = limit;
}

void TarnRangeTest::setHighLimit(double limit)
{
    writableRangeData()->highLimit = limit;
}

bool TarnRangeTest::matches(const TarnDataMap& map) const
{
    // With limits 2 and 5, the value 2 matches and 5 does not, so adjoining ranges such as [2, 5)
    // and [5, 8) never both accept a value.
    const double v = measurementValue(map);
    // Written so that NaN fails both comparisons.
    return v >= rangeData()->lowLimit && v < rangeData()->highLimit;
}

int TarnRangeTest::type() const
{
    return 3;
}

TarnClassificationTest* TarnRangeTest::clone() const
{
    return new TarnRangeTest(*this);
}

JIV_DEFINE_META_OBJECT(TarnRangeTest, "TarnRangeTest", 0)

void TarnRangeTest::save(JivGenericOutputArchive& archive) const
{
    const Data* data = rangeData();
    archive.writeUInt32(0);
    archive.writeInt32(data->field);
    archive.writeDouble(data->lowLimit);
    archive.writeDouble(data->highLimit);
}

void TarnRangeTest::load(JivGenericInputArchive& archive)
{
    // The fields go straight into the record as they are read. If reading stops after the field
    // number, the new number stands beside the old limits.
    Data* data = writableRangeData();
    if (archive.formatVersion() > 0)
        archive.readUInt32();
    data->field = archive.readInt32();
    data->lowLimit = archive.readDouble();
    data->highLimit = archive.readDouble();
}

// Made when the library is loaded, removed when it is unloaded.
static const TarnClassificationArchive::Registration<TarnRangeTest> registration(TarnClassificationArchive::rangeTestName);
