/*
 * TarnRangeTest: matches when the value of its role lies in [low limit, high limit).
 *
 * The low limit is inclusive, the high limit exclusive; the defaults (-infinity,
 * +infinity) accept every int or double value of the role. A missing or non-numeric
 * value is NaN and never matches, not even with infinite limits.
 *
 * Archive body (class name "TarnRangeTest", version 0): uint32 0 (read only at format
 * versions above 0), int32 field, double low limit, double high limit.
 *
 * Life cycle and thread rules: those of TarnClassificationTest.
 */
#ifndef TARNRANGETEST_H
#define TARNRANGETEST_H

#include "core/classification/tarnleaftest.h"

#include <limits>

class JivGenericInputArchive;
class JivGenericOutputArchive;

class TARNCORE_EXPORT TarnRangeTest : public TarnLeafTest
{
public:
    class TARNCORE_EXPORT Data : public TarnLeafTest::Data
    {
    public:
        Data(int field, double lowLimit, double highLimit) noexcept
            : TarnLeafTest::Data(field), lowLimit(lowLimit), highLimit(highLimit) {}
        Data(const Data& other) = default;
        ~Data() override;
        Data* clone() const override;

        double lowLimit;
        double highLimit;
    };

    TarnRangeTest();
    TarnRangeTest(int field, double lowLimit, double highLimit);
    TarnRangeTest(const TarnRangeTest& other) noexcept;
    TarnRangeTest& operator=(const TarnRangeTest& other) noexcept;
    ~TarnRangeTest() override;

    double lowLimit() const noexcept { return rangeData()->lowLimit; }
    void setLowLimit(double limit);
    double highLimit() const noexcept { return rangeData()->highLimit; }
    void setHighLimit(double limit);

    bool matches(const TarnDataMap& map) const override;
    int type() const override;
    TarnClassificationTest* clone() const override;
    const JivMetaObject* jivMetaObject() const override;

    // The archive body (see above); load() detaches first.
    void save(JivGenericOutputArchive& archive) const;
    void load(JivGenericInputArchive& archive);

private:
    const Data* rangeData() const noexcept { return static_cast<const Data*>(constData()); }
    Data* writableRangeData();
};

#endif // TARNRANGETEST_H
