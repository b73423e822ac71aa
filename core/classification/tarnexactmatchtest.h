/*
 * TarnExactMatchTest: matches when the value of its role equals its value exactly.
 *
 * For enumerated roles (the shade class, the lane number): the role's int or double value
 * is compared with floating-point equality. NaN equals nothing, so a default test (value
 * NaN) never matches, and neither does a missing or non-numeric value.
 *
 * Archive body (class name "TarnExactMatchTest", version 0): uint32 0 (read only at
 * format versions above 0), int32 field, double value.
 *
 * Life cycle and thread rules: those of TarnClassificationTest.
 */
#ifndef TARNEXACTMATCHTEST_H
#define TARNEXACTMATCHTEST_H

#include "core/classification/tarnleaftest.h"

class JivGenericInputArchive;
class JivGenericOutputArchive;

class TARNCORE_EXPORT TarnExactMatchTest : public TarnLeafTest
{
public:
    class TARNCORE_EXPORT Data : public TarnLeafTest::Data
    {
    public:
        Data(int field, double value) noexcept : TarnLeafTest::Data(field), value(value) {}
        Data(const Data& other) = default;
        ~Data() override;
        Data* clone() const override;

        double value;
    };

    TarnExactMatchTest();
    TarnExactMatchTest(int field, double value);
    TarnExactMatchTest(const TarnExactMatchTest& other) noexcept;
    TarnExactMatchTest& operator=(const TarnExactMatchTest& other) noexcept;
    ~TarnExactMatchTest() override;

    double value() const noexcept { return exactData()->value; }
    void setValue(double value);

    bool matches(const TarnDataMap& map) const override;
    int type() const override;
    TarnClassificationTest* clone() const override;
    const JivMetaObject* jivMetaObject() const override;

    // The archive body (see above); load() detaches first.
    void save(JivGenericOutputArchive& archive) const;
    void load(JivGenericInputArchive& archive);

private:
    const Data* exactData() const noexcept { return static_cast<const Data*>(constData()); }
    Data* writableExactData();
};

#endif // TARNEXACTMATCHTEST_H
