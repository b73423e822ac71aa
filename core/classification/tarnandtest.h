/*
 * TarnAndTest: matches when every child matches (an empty AND matches every map).
 *
 * The children are evaluated in list order and evaluation stops at the first child that
 * does not match. The classifier pages build one AND per rule, with one OR per measurement.
 *
 * Archive: the body of TarnLogicalTest under the class name "TarnAndTest", version 0.
 * Life cycle and thread rules: those of TarnLogicalTest.
 */
#ifndef TARNANDTEST_H
#define TARNANDTEST_H

#include "core/classification/tarnlogicaltest.h"

class TARNCORE_EXPORT TarnAndTest : public TarnLogicalTest
{
public:
    TarnAndTest();
    TarnAndTest(const TarnAndTest& other) noexcept;
    TarnAndTest& operator=(const TarnAndTest& other) noexcept;
    ~TarnAndTest() override;

    bool matches(const TarnDataMap& map) const override;
    int type() const override;
    // A new AND with clones of the children (its own record).
    TarnClassificationTest* clone() const override;
    const JivMetaObject* jivMetaObject() const override;

private:
    explicit TarnAndTest(Data* data) noexcept;
};

#endif // TARNANDTEST_H
