/*
 * TarnLeafTest: the abstract base of the tests that read the value of one data role.
 *
 * Concept: the record adds the role read (field, -1 by default). measurementValue() turns
 * the role's value into a double for the comparisons of the concrete leaves: an int is
 * converted, a double used as it is, and everything else (a missing role, an invalid
 * value, unsigned, 64-bit, float, bool, matrix and string values) gives NaN, which no
 * leaf test accepts.
 *
 * Life cycle and thread rules: those of TarnClassificationTest.
 */
#ifndef TARNLEAFTEST_H
#define TARNLEAFTEST_H

#include "core/classification/tarnclassificationtest.h"

class TARNCORE_EXPORT TarnLeafTest : public TarnClassificationTest
{
public:
    class TARNCORE_EXPORT Data : public TarnClassificationTest::Data
    {
    public:
        explicit Data(int field = -1) noexcept : field(field) {}
        Data(const Data& other) = default;
        ~Data() override;

        int field;
    };

    ~TarnLeafTest() override;

    int field() const noexcept { return leafData()->field; }
    void setField(int field);

    // The value of field() in the map as a double; NaN unless it is an int or a double.
    double measurementValue(const TarnDataMap& map) const;

protected:
    explicit TarnLeafTest(Data* data) noexcept;
    TarnLeafTest(const TarnLeafTest& other) noexcept;

    const Data* leafData() const noexcept { return static_cast<const Data*>(constData()); }
    // Detaches, then gives the record for writing.
    Data* writableLeafData();
};

#endif // TARNLEAFTEST_H
