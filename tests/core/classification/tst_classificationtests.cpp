// Classification tests and rules: what matches, how copies share and detach, who owns
// which test.

#include "core/classification/tarnandtest.h"
#include "core/classification/tarnclassificationrule.h"
#include "core/tarndatamap.h"
#include "core/classification/tarnexactmatchtest.h"
#include "core/classification/tarnortest.h"
#include "core/classification/tarnrangetest.h"
#include "platform/core/jivlog.h"
#include "platform/core/jivvariant.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Checks the classification tests, which compare one role of a data map or combine other tests,
// and the rules that pair such a test with a class index. Data-driven cases pin down which value
// types and limits match. The rest build tests or rules, copy or clone them, change one side and
// check that the other is untouched. Pointer comparisons show whether a child is still shared or
// has been cloned, and a live-instance count shows when an owner deletes it. Children are handed
// over as heap objects, since the logical test or rule that receives them becomes their owner.
constexpr double inf = std::numeric_limits<double>::infinity();
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// A test that counts its evaluations and answers a fixed result; shows short-circuiting.
// It shares one counter with its copies, as a record would.
class CountingTest : public TarnClassificationTest
{
public:
    // Cloning the record copies the pointer, not the integer behind it, so evaluations through a
    // detached copy still add to the caller's counter. That integer must outlive every test that
    // points to it.
    struct Record : TarnClassificationTest::Data
    {
        Record(bool result, int* calls) : result(result), calls(calls) {}
        Record* clone() const override { return new Record(*this); }
        bool result;
        int* calls;
    };
    // Does not raise liveCount, although the destructor lowers it. New instances therefore have to
    // come from counting(), or the count ends up too low.
    CountingTest(bool result, int* calls) : TarnClassificationTest(new Record(result, calls)) {}
    bool matches(const TarnDataMap&) const override
    {
        auto r = static_cast<const Record*>(constData());
        ++*r->calls;
        return r->result;
    }
    // Differs from 0 to 3, the values expected below from the and, or, exact match and range
    // tests.
    int type() const override { return 99; }
    TarnClassificationTest* clone() const override { return new CountingTest(*this); }
    const JivMetaObject* jivMetaObject() const override { return nullptr; }
    static int liveCount;
    ~CountingTest() override { --liveCount; }

private:
    // Private, so outside code can copy only through clone(). It counts the new instance because
    // clone() bypasses counting(); without this, each deleted clone would push liveCount below the
    // real number.
    CountingTest(const CountingTest& other) : TarnClassificationTest(other) { ++liveCount; }
};
int CountingTest::liveCount = 0;

// Raises the count on behalf of the constructor. The caller owns the result until it is passed to
// a logical test or a rule.
CountingTest* counting(bool result, int* calls)
{
    ++CountingTest::liveCount;
    return new CountingTest(result, calls);
}

TarnDataMap mapWith(int role, const JivVariant& value)
{
    TarnDataMap map;
    map.setData(role, value);
    return map;
}

// The children pass to the new OR test in list order, and the caller owns that OR test in turn,
// normally by handing it straight to another owner.
TarnOrTest* orOf(std::initializer_list<TarnClassificationTest*> tests)
{
    auto* test = new TarnOrTest;
    for (TarnClassificationTest* t : tests)
        test->addTest(t);
    return test;
}

} // namespace

// Qt Test runs the private slots as test functions, and a slot ending in _data supplies the rows
// for the slot of the same name without that suffix. A new test must be declared here to run.
class TestClassificationTests : public QObject
{
    Q_OBJECT

private slots:
    void rangeTest_data();
    void rangeTest();
    void exactMatchTest_data();
    void exactMatchTest();
    void lastNodeOfRepeatedRoleIsRead();
    void logicalTests_data();
    void logicalTests();
    void andAndOrStopEarly();
    void copyOfLogicalTestGetsClonedChildren();
    void removeTestOnSharedRecordRemovesNothing();
    void removeTestHandsOwnershipBack();
    void cloneOfLogicalTestOwnsItsChildren();
    void leafCopiesShareUntilChanged();
    void nullChildIsIgnored();
    void testAtOutsideGivesNull();

    void defaultRule();
    void ruleCopyDetachesWithClonedTest();
    void setTestOwnTestDeletesNothing();
    void takeTestOnSharedRuleReturnsClone();
};

// The range is half open: low <= value < high. Only int and double count as measurements, so the
// rejected types mostly carry a value that would fit, such as 7u in [5, 10); the type alone makes
// them fail.
void TestClassificationTests::rangeTest_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<JivVariant>("value");
    QTest::addColumn<bool>("matches");

    QTest::newRow("int at low limit") << 5.0 << 10.0 << JivVariant(5) << true;
    QTest::newRow("double at high limit") << 5.0 << 10.0 << JivVariant(10.0) << false;
    QTest::newRow("double just below high") << 5.0 << 10.0 << JivVariant(9.999) << true;
    QTest::newRow("double just below low") << 5.0 << 10.0 << JivVariant(4.999999) << false;
    QTest::newRow("int above high") << 5.0 << 10.0 << JivVariant(11) << false;
    QTest::newRow("unsigned int is not a measurement") << 5.0 << 10.0 << JivVariant(7u) << false;
    QTest::newRow("float is not a measurement") << 5.0 << 10.0 << JivVariant(7.0f) << false;
    QTest::newRow("qint64 is not a measurement") << 5.0 << 10.0 << JivVariant(qint64(7)) << false;
    // True converted to a number would be 1, which lies inside [0, 10), so this row fails if bools
    // are ever converted.
    QTest::newRow("bool is not a measurement") << 0.0 << 10.0 << JivVariant(true) << false;
    QTest::newRow("string is not a measurement") << -inf << inf << JivVariant(QStringLiteral("7")) << false;
    QTest::newRow("matrix is not a measurement") << -inf << inf << JivVariant(JivMatrix<int>(1, 1, {7})) << false;
    QTest::newRow("missing role") << -inf << inf << JivVariant() << false;
    // Written as a subtraction because 2147483648 does not fit a 32-bit int; the negated literal
    // would have a wider type and the variant would no longer hold an int.
    QTest::newRow("infinite limits accept any int") << -inf << inf << JivVariant(-2147483647 - 1) << true;
    QTest::newRow("infinite limits accept any double") << -inf << inf << JivVariant(1e300) << true;
    QTest::newRow("NaN never matches") << -inf << inf << JivVariant(notANumber) << false;
    // With both limits at 3, the value passes 3 <= 3 but fails 3 < 3, so equal limits match
    // nothing.
    QTest::newRow("empty range") << 3.0 << 3.0 << JivVariant(3) << false;
}

void TestClassificationTests::rangeTest()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(JivVariant, value);
    QFETCH(bool, matches);

    const TarnRangeTest test(1002, low, high);
    QCOMPARE(test.matches(mapWith(1002, value)), matches);
    // Another role is never read.
    QVERIFY(!test.matches(mapWith(1003, value)));
    QCOMPARE(test.type(), 3);
}

void TestClassificationTests::exactMatchTest_data()
{
    QTest::addColumn<double>("expected");
    QTest::addColumn<JivVariant>("value");
    QTest::addColumn<bool>("matches");

    QTest::newRow("int equal") << 2.0 << JivVariant(2) << true;
    QTest::newRow("double equal") << 2.0 << JivVariant(2.0) << true;
    QTest::newRow("float equal is not a measurement") << 2.0 << JivVariant(2.0f) << false;
    QTest::newRow("int differs") << 2.0 << JivVariant(3) << false;
    // The comparison has no tolerance: a difference of 0.0000000001 is enough to fail.
    QTest::newRow("double close but not equal") << 2.0 << JivVariant(2.0000000001) << false;
    QTest::newRow("negative int") << -1.0 << JivVariant(-1) << true;
    QTest::newRow("NaN value never matches NaN") << notANumber << JivVariant(notANumber) << false;
    QTest::newRow("NaN value never matches a number") << notANumber << JivVariant(0) << false;
    QTest::newRow("missing role") << 0.0 << JivVariant() << false;
    // A double represents every 32-bit int exactly, so converting the int for the comparison loses
    // nothing even at its maximum.
    QTest::newRow("large int exactly") << 2147483647.0 << JivVariant(2147483647) << true;
}

void TestClassificationTests::exactMatchTest()
{
    QFETCH(double, expected);
    QFETCH(JivVariant, value);
    QFETCH(bool, matches);

    const TarnExactMatchTest test(1000, expected);
    QCOMPARE(test.matches(mapWith(1000, value)), matches);
    QCOMPARE(test.type(), 2);

    const TarnExactMatchTest defaultTest;
    QCOMPARE(defaultTest.field(), -1);
    QVERIFY(std::isnan(defaultTest.value()));
    // The row's value is stored under -1, the default field. The default expected value is NaN,
    // which equals nothing, not even another NaN, so no row may match.
    QVERIFY(!defaultTest.matches(mapWith(-1, value)));
}

void TestClassificationTests::lastNodeOfRepeatedRoleIsRead()
{
    // setData never repeats a role, but merge of sub-maps and archives can; the leaf reads
    // whatever data() gives, which is the last node of the role.
    TarnDataMap map;
    map.setData(1002, JivVariant(1));
    map.setData(1002, JivVariant(7));
    // 7 lies in [5, 10) and outside [0, 2). Had the earlier 1 been read, both checks would turn
    // out the other way.
    QVERIFY(TarnRangeTest(1002, 5, 10).matches(map));
    QVERIFY(!TarnRangeTest(1002, 0, 2).matches(map));
}

void TestClassificationTests::logicalTests_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("area");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<bool>("matches");

    // Rule: (shade 0 or shade 2) and (area in [10, 20) or area in [50, 60)) and diameter >= 1.
    QTest::newRow("all parts hold") << 2 << 55 << 1.0 << true;
    QTest::newRow("first alternative of each") << 0 << 10 << 3.5 << true;
    QTest::newRow("shade not accepted") << 1 << 15 << 3.5 << false;
    // 20 is the excluded end of [10, 20) and is below 50, so neither alternative accepts it.
    QTest::newRow("area between the ranges") << 0 << 20 << 3.5 << false;
    QTest::newRow("diameter below") << 0 << 15 << 0.999 << false;
}

void TestClassificationTests::logicalTests()
{
    QFETCH(int, shape);
    QFETCH(int, area);
    QFETCH(double, diameter);
    QFETCH(bool, matches);

    TarnAndTest rule;
    rule.addTest(orOf({new TarnExactMatchTest(1000, 0), new TarnExactMatchTest(1000, 2)}));
    rule.addTest(orOf({new TarnRangeTest(1003, 10, 20), new TarnRangeTest(1003, 50, 60)}));
    // An infinite upper limit turns the half-open range into a plain "at least 1.0" for finite
    // values.
    rule.addTest(new TarnRangeTest(1002, 1.0, inf));

    TarnDataMap map;
    map.setData(1000, JivVariant(shape));
    map.setData(1003, JivVariant(area));
    map.setData(1002, JivVariant(diameter));
    QCOMPARE(rule.matches(map), matches);

    // An OR of the AND and of nothing gives the same; the empty cases are fixed.
    TarnOrTest outer;
    // The outer test deletes its children, so it gets a clone; passing the address of the local
    // rule would end in deleting a stack object.
    outer.addTest(rule.clone());
    // An empty OR matches nothing and so cannot change the result of the outer OR. An empty AND,
    // checked below, matches everything.
    outer.addTest(new TarnOrTest);
    QCOMPARE(outer.matches(map), matches);
    QVERIFY(TarnAndTest().matches(map));
    QVERIFY(!TarnOrTest().matches(map));
    QCOMPARE(TarnAndTest().type(), 0);
    QCOMPARE(TarnOrTest().type(), 1);
}

// The counters run on through both blocks: the first child is evaluated once in each, giving 1 and
// then 2, while the second stays at 0 because the first answer already decides the result. The
// blocks also end the lifetime of the logical tests before liveCount is checked.
void TestClassificationTests::andAndOrStopEarly()
{
    int firstCalls = 0;
    int secondCalls = 0;
    const TarnDataMap map;
    {
        TarnAndTest test;
        test.addTest(counting(false, &firstCalls));
        test.addTest(counting(true, &secondCalls));
        QVERIFY(!test.matches(map));
        QCOMPARE(firstCalls, 1);
        QCOMPARE(secondCalls, 0);
    }
    {
        TarnOrTest test;
        test.addTest(counting(true, &firstCalls));
        test.addTest(counting(false, &secondCalls));
        QVERIFY(test.matches(map));
        QCOMPARE(firstCalls, 2);
        QCOMPARE(secondCalls, 0);
    }
    QCOMPARE(CountingTest::liveCount, 0);
}

void TestClassificationTests::copyOfLogicalTestGetsClonedChildren()
{
    TarnAndTest source;
    source.addTest(new TarnRangeTest(1, 0, 5));
    TarnClassificationTest* sourceChild = source.testAt(0);

    TarnAndTest copy(source);
    QCOMPARE(copy.testAt(0), sourceChild); // shared record: the same child

    // Adding to a shared record detaches it first: the copy gets a clone of the range on role 1
    // and then the new child, while the source keeps its original child.
    copy.addTest(new TarnRangeTest(2, 0, 5));
    QCOMPARE(source.testCount(), 1);
    QCOMPARE(source.testAt(0), sourceChild);
    QCOMPARE(copy.testCount(), 2);
    QVERIFY(copy.testAt(0) != sourceChild);
    QCOMPARE(static_cast<TarnRangeTest*>(copy.testAt(0))->field(), 1);
    // The copy now also requires role 2, which this map lacks, so its AND fails where the source
    // still matches.
    QVERIFY(!copy.matches(mapWith(1, JivVariant(1))));
    QVERIFY(source.matches(mapWith(1, JivVariant(1))));
}

void TestClassificationTests::removeTestOnSharedRecordRemovesNothing()
{
    TarnOrTest source;
    source.addTest(new TarnRangeTest(1, 0, 5));
    TarnOrTest copy = source;
    TarnClassificationTest* child = copy.testAt(0);

    // Detaching first replaces the children with clones: the pointer is no child any more.
    QVERIFY(!copy.removeTest(child));
    QCOMPARE(copy.testCount(), 1);
    QCOMPARE(source.testAt(0), child);
    QVERIFY(copy.testAt(0) != child);
}

void TestClassificationTests::removeTestHandsOwnershipBack()
{
    TarnClassificationTest* removed = nullptr;
    int calls = 0;
    {
        TarnAndTest test;
        test.addTest(counting(true, &calls));
        test.addTest(new TarnRangeTest);
        // The pointer is fetched after both additions and from an unshared record, so it is still
        // a child when removeTest looks for it.
        removed = test.testAt(0);
        QVERIFY(test.removeTest(removed));
        QCOMPARE(test.testCount(), 1);
        // A second removal finds no such child and reports false.
        QVERIFY(!test.removeTest(removed));
    }
    // Still alive after the logical test is gone.
    QCOMPARE(CountingTest::liveCount, 1);
    QVERIFY(removed->matches(TarnDataMap()));
    // removeTest only unlinks the child and leaves deletion to the caller; the logical test's
    // destructor no longer reaches it.
    delete removed;
    QCOMPARE(CountingTest::liveCount, 0);

    TarnOrTest test;
    test.addTest(counting(true, &calls));
    test.addTest(counting(true, &calls));
    // Unlike removeTest, clear deletes the children, which brings the live count back to 0.
    test.clear();
    QCOMPARE(test.testCount(), 0);
    QCOMPARE(CountingTest::liveCount, 0);
}

void TestClassificationTests::cloneOfLogicalTestOwnsItsChildren()
{
    TarnAndTest source;
    source.addTest(orOf({new TarnRangeTest(1, 0, 5)}));
    std::unique_ptr<TarnClassificationTest> clone(source.clone());
    auto* cloned = dynamic_cast<TarnAndTest*>(clone.get());
    QVERIFY(cloned);

    // A child edited through the clone leaves the source unchanged, also one level down.
    auto* innerOr = static_cast<TarnOrTest*>(cloned->testAt(0));
    QVERIFY(innerOr != source.testAt(0));
    // Widens the cloned range from [0, 5) to [0, 100). The value 50 then matches through the clone
    // but not through the source, which proves that the nested range was cloned as well.
    static_cast<TarnRangeTest*>(innerOr->testAt(0))->setHighLimit(100);
    innerOr->addTest(new TarnRangeTest(2, 0, 1));
    const TarnDataMap map = mapWith(1, JivVariant(50));
    QVERIFY(cloned->matches(map));
    QVERIFY(!source.matches(map));
    QCOMPARE(static_cast<TarnOrTest*>(source.testAt(0))->testCount(), 1);
}

void TestClassificationTests::leafCopiesShareUntilChanged()
{
    TarnRangeTest source(1, 0, 5);
    TarnRangeTest copy = source;
    std::unique_ptr<TarnClassificationTest> clone(source.clone());
    // Each setter detaches only the object it is called on, so the new limit appears in neither
    // the source nor the clone, and the clone's new field does not reach the copy.
    copy.setLowLimit(3);
    static_cast<TarnRangeTest*>(clone.get())->setField(2);
    QCOMPARE(source.lowLimit(), 0.0);
    QCOMPARE(source.field(), 1);
    QCOMPARE(copy.lowLimit(), 3.0);
    QCOMPARE(copy.field(), 1);
    QCOMPARE(static_cast<TarnRangeTest*>(clone.get())->field(), 2);

    TarnExactMatchTest exact(5, 1.0);
    TarnExactMatchTest other;
    other = exact;
    other = other; // self-assignment keeps the record
    other.setValue(2.0);
    QCOMPARE(exact.value(), 1.0);
    QCOMPARE(other.value(), 2.0);
    QCOMPARE(other.field(), 5);
}

void TestClassificationTests::nullChildIsIgnored()
{
    TarnAndTest test;
    test.addTest(nullptr);
    QCOMPARE(test.testCount(), 0);
    QVERIFY(test.matches(TarnDataMap()));
}

void TestClassificationTests::testAtOutsideGivesNull()
{
    // Has to exist before the calls below so that it captures their warnings. Index 1 equals the
    // count and -1 is negative; each logs one warning, and the valid index 0 logs none, which
    // gives 2.
    Jiv::LogCapture log;
    TarnOrTest test;
    test.addTest(new TarnRangeTest);
    QVERIFY(test.testAt(0));
    QVERIFY(!test.testAt(1));
    QVERIFY(!test.testAt(-1));
    QCOMPARE(log.count("TarnCore", QtWarningMsg), 2);
}

void TestClassificationTests::defaultRule()
{
    const TarnClassificationRule rule;
    QVERIFY(!rule.test());
    QCOMPARE(rule.classIndex(), -1);
    QVERIFY(!rule.isValid());
    QVERIFY(!rule.matches(TarnDataMap()));

    // Class index -2 is valid, whereas -1, the default, means no class. A valid rule needs both a
    // test and an index other than -1.
    const TarnClassificationRule rejecting(new TarnAndTest, -2);
    QVERIFY(rejecting.isValid());
    QVERIFY(rejecting.matches(TarnDataMap()));
    QVERIFY(!TarnClassificationRule(new TarnAndTest, -1).isValid());
    QVERIFY(!TarnClassificationRule(nullptr, 3).isValid());
}

void TestClassificationTests::ruleCopyDetachesWithClonedTest()
{
    TarnClassificationRule first(new TarnRangeTest(1, 0, 5), 2);
    TarnClassificationRule second = first;
    // Reading test() does not detach, so both rules return the same pointer while they share a
    // record.
    QCOMPARE(second.test(), first.test());
    QVERIFY(second.sharesRecordWith(first));

    // Changing just the index still detaches the whole record, and the test is cloned with it,
    // since two records cannot both own one test.
    second.setClassIndex(4);
    QCOMPARE(first.classIndex(), 2);
    QCOMPARE(second.classIndex(), 4);
    QVERIFY(second.test() != first.test());
    QVERIFY(second.test());
    QCOMPARE(static_cast<TarnRangeTest*>(second.test())->field(), 1);
    // Equality compares content, not pointers: this temporary rule has its own range test and is
    // still equal to the first.
    QVERIFY(first == TarnClassificationRule(new TarnRangeTest(1, 0, 5), 2));
    QVERIFY(first != second);
}

void TestClassificationTests::setTestOwnTestDeletesNothing()
{
    int calls = 0;
    TarnClassificationRule rule(counting(true, &calls), 0);
    // Deleting the old test before storing the new one would leave a dangling pointer here, as
    // both are the same object. The count of 1 and the successful match show that it survives.
    rule.setTest(rule.test());
    QCOMPARE(CountingTest::liveCount, 1);
    QVERIFY(rule.matches(TarnDataMap()));

    rule.setTest(new TarnAndTest);
    QCOMPARE(CountingTest::liveCount, 0);
    // Null is accepted and leaves the rule without a test; such a rule matches nothing, even with
    // class index 0.
    rule.setTest(nullptr);
    QVERIFY(!rule.test());
    QVERIFY(!rule.matches(TarnDataMap()));
}

void TestClassificationTests::takeTestOnSharedRuleReturnsClone()
{
    TarnClassificationRule first(new TarnRangeTest(1, 0, 5), 0);
    TarnClassificationRule second = first;
    TarnClassificationTest* original = first.test();

    // Taking from a shared rule detaches it first, so the caller receives and owns a clone. The
    // original stays with the first rule, which still matches through it.
    std::unique_ptr<TarnClassificationTest> taken(second.takeTest());
    QVERIFY(taken.get() != original);
    QVERIFY(!second.test());
    QCOMPARE(first.test(), original);
    QVERIFY(first.matches(mapWith(1, JivVariant(3))));
    QVERIFY(taken->matches(mapWith(1, JivVariant(3))));
}

// Runs the tests with a core application only, so no display is needed. The moc include that
// follows is required because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(TestClassificationTests)
#include "tst_classificationtests.moc"
