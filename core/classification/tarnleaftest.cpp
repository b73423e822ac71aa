#include "core/classification/tarnleaftest.h"

#include "core/tarndatamap.h"
#include "platform/core/jivvariant.h"

#include <limits>

TarnLeafTest::Data::~Data() = default;

TarnLeafTest::TarnLeafTest(Data* data) noexcept
    : TarnClassificationTest(data)
{
}

TarnLeafTest::TarnLeafTest(const TarnLeafTest& other) noexcept
    : TarnClassificationTest(other)
{
}

TarnLeafTest::~TarnLeafTest() = default;

TarnLeafTest::Data* TarnLeafTest::writableLeafData()
{
    detach();
    return static_cast<Data*>(d);
}

void TarnLeafTest::setField(int field)
{
    writableLeafData()->field = field;
}

double TarnLeafTest::measurementValue(const TarnDataMap& map) const
{
    const JivVariant value = map.data(leafData()->field);
    // Only the two numeric kinds that measures write count; an unsigned or a float value
    // is deliberately not a measurement here, so that stored rules keep their meaning.
    switch (value.type()) {
    case JivVariant::Int:
        return double(value.value<int>());
    case JivVariant::Double:
        return value.value<double>();
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}
