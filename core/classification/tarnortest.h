/*
 * TarnOrTest: matches when at least one child matches (an empty OR matches no map).
 *
 * The children are evaluated in list order and evaluation stops at the first child that
 * matches. The classifier pages hold the accepted ranges or values of one measurement in
 * one OR.
 *
 * Archive: the body of TarnLogicalTest under the class name "TarnOrTest", version 0.
 * Life cycle and thread rules: those of TarnLogicalTest.
 */
#ifndef TARNORTEST_H
#define TARNORTEST_H

#include "core/classification/tarnlogicaltest.h"

class TARNCORE_EXPORT TarnOrTest : public TarnLogicalTest
{
public:
    TarnOrTest();
    TarnOrTest(const TarnOrTest& other) noexcept;
    TarnOrTest& operator=(const TarnOrTest& other) noexcept;
    ~TarnOrTest() override;

    bool matches(const TarnDataMap& map) const override;
    int type() const override;
    // A new OR with clones of the children (its own record).
    TarnClassificationTest* clone() const override;
    const JivMetaObject* jivMetaObject() const override;

private:
    explicit TarnOrTest(Data* data) noexcept;
};

#endif // TARNORTEST_H
