// The rule classifier and the class and output descriptions: what classify() writes in a
// map, the channel helpers, list maintenance, defaults and copy-on-write.

#include "core/tarn.h"
#include "core/classification/tarnandtest.h"
#include "core/classification/tarnclassinfo.h"
#include "core/tarndatamap.h"
#include "core/classification/tarnexactmatchtest.h"
#include "core/classification/tarnortest.h"
#include "core/classification/tarnoutputinfo.h"
#include "core/classification/tarnrangetest.h"
#include "core/classification/tarnruleclassifier.h"
#include "platform/core/jivlog.h"
#include "platform/core/jivvariant.h"

#include <QtTest>

#include <algorithm>

namespace {

// Storage level or class ids "not written".
constexpr int absent = -99;
// Output channels: the map held [9] before classifying; "removed" when the role is gone.
const QList<int> untouched{9};
// The same number as absent, but classify() compares the whole list to choose the branch that
// requires the output role to be gone, so no row may use -99 as a real channel.
const QList<int> removed{-99};

// Makes one row per value in a single column. An empty list gives 0 rows and 1 column, unlike the
// 0 by 0 matrix of a default class info.
JivMatrix<int> column(const QList<int>& values)
{
    return JivMatrix<int>(int(values.size()), 1, values);
}

// Reads column 0 only, so a test that cares about the number of columns must check it separately,
// as classify() does.
QList<int> columnValues(const JivVariant& value)
{
    const JivMatrix<int> m = value.value<JivMatrix<int>>();
    QList<int> values;
    for (int r = 0; r < m.rows(); ++r)
        values.append(m.at(r, 0));
    return values;
}

TarnClassInfo classInfo(int classId, const QList<int>& channels, int storageLevel)
{
    TarnClassInfo info;
    info.setClassId(classId);
    info.setOutputChannels(column(channels));
    info.setStorageLevel(storageLevel);
    return info;
}

// Class indices 0 to 5. Own data maps: 0 and 1 both hold role 1500 (the lower index must
// win), 1 adds 1501, 2 carries a sub-map under 2005.
QList<TarnClassInfo> fixtureClasses()
{
    TarnClassInfo c0 = classInfo(7, {3, 1}, 1);
    c0.setData(1500, JivVariant(0.5));
    TarnClassInfo c1 = classInfo(8, {}, 2);
    c1.setData(1500, JivVariant(1.5));
    c1.setData(1501, JivVariant(QStringLiteral("x")));
    TarnClassInfo c2 = classInfo(5, {1, 2}, 2);
    c2.setData2(2005, 1, JivVariant(4));
    const TarnClassInfo c3 = classInfo(9, {2, -1}, Tarn::ForcedDiscard);
    const TarnClassInfo c4 = classInfo(7, {4}, Tarn::Discarded);
    const TarnClassInfo c5 = classInfo(11, {}, Tarn::NumericalDataAndImageStored);
    // The position in this list is the class index that rules refer to, while the class id is what
    // classify() writes into the map. Reordering the list changes the expected results.
    return {c0, c1, c2, c3, c4, c5};
}

} // namespace

// Qt Test runs the private slots as test functions and calls a slot ending in _data first to fill
// the table for its namesake. Each function builds its own classifiers and maps, so none relies on
// an earlier one.
class TestRuleClassifier : public QObject
{
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
    void classifyReadsMeasurements();
    void classifyWithoutClassInfos();
    void nullMapIsIgnored();
    void append_data();
    void append();
    void sortAndRemoveDuplicates_data();
    void sortAndRemoveDuplicates();
    void classInfoListMaintenance();
    void ruleAtOutsideGivesDefaultRule();
    void classifierCopiesShareUntilChanged();
    void classifierEquality();

    void classInfoDefaults();
    void classInfoCopyOnWrite();
    void classInfoOrder();
    void outputInfoDefaults();
};

void TestRuleClassifier::classify_data()
{
    QTest::addColumn<QList<int>>("matching");
    // An empty list means the role is written with no rows, while a list holding only absent means
    // the role must not be there at all.
    QTest::addColumn<QList<int>>("classIds");
    QTest::addColumn<int>("storageLevel");
    QTest::addColumn<QList<int>>("outputs");
    QTest::addColumn<JivVariant>("role1500");

    const JivVariant none;
    // Without a match the classification is still written, as an empty column, but the storage
    // level is not, and the channels stay as they were.
    QTest::newRow("no matching rule") << QList<int>{} << QList<int>{} << absent << untouched << none;
    QTest::newRow("one class") << QList<int>{0} << QList<int>{7} << 1 << QList<int>{1, 3} << JivVariant(0.5);
    // Class 0 gives channels 3, 1 and class 2 gives 1, 2; together they become 1, 2, 3. The higher
    // of the storage levels 1 and 2 is kept.
    QTest::newRow("ids in class index order, not rule order")
        << QList<int>{2, 0} << QList<int>{7, 5} << 2 << QList<int>{1, 2, 3} << JivVariant(0.5);
    // Both classes hold role 1500. As merge() lets the incoming value win, the 0.5 of class 0 fits
    // class 0 being merged after class 1.
    QTest::newRow("lowest class index wins a merged role")
        << QList<int>{1, 0} << QList<int>{7, 8} << 2 << QList<int>{1, 3} << JivVariant(0.5);
    QTest::newRow("class without channels leaves outputs") << QList<int>{1} << QList<int>{8} << 2 << untouched
                                                           << JivVariant(1.5);
    QTest::newRow("three rules of one class tag it once")
        << QList<int>{1, 1, 1} << QList<int>{8} << 2 << untouched << JivVariant(1.5);
    QTest::newRow("forced discard at the higher index")
        << QList<int>{1, 3} << QList<int>{8, 9} << 0 << removed << JivVariant(1.5);
    // The forced discard is at index 3 and the storing class at index 5, so a class with a higher
    // index must not raise the level again.
    QTest::newRow("forced discard at the lower index")
        << QList<int>{5, 3} << QList<int>{9, 11} << 0 << removed << none;
    QTest::newRow("channel -1 beside another channel removes outputs")
        << QList<int>{4, 3} << QList<int>{9, 7} << 0 << removed << none;
    // Repeats are dropped by class index, not by id: indices 0 and 4 are different classes that
    // share id 7, so both are listed. Level 1 of class 0 wins over the Discarded of class 4.
    QTest::newRow("duplicate class id is listed twice")
        << QList<int>{4, 0} << QList<int>{7, 7} << 1 << QList<int>{1, 3, 4} << JivVariant(0.5);
    // A rejection keeps the classification and the channels from being written and sets level 0,
    // yet role 1500 shows that the data of matching classes was still merged.
    QTest::newRow("rejected after merging the classes above")
        << QList<int>{0, Tarn::iRejectedClassIndex, 2} << QList<int>{absent} << 0 << untouched << JivVariant(0.5);
    QTest::newRow("only rejecting rules")
        << QList<int>{Tarn::iRejectedClassIndex, Tarn::iRejectedClassIndex} << QList<int>{absent} << 0 << untouched
        << none;
    // Index 6 is the first one past the six classes. -1 and -7 are negative like the rejecting
    // index but must not count as a rejection, so the result equals that of no matching rule.
    QTest::newRow("index -1 and indices past the list are ignored")
        << QList<int>{-1, 6, 99, -7} << QList<int>{} << absent << untouched << none;
}

void TestRuleClassifier::classify()
{
    QFETCH(QList<int>, matching);
    QFETCH(QList<int>, classIds);
    QFETCH(int, storageLevel);
    QFETCH(QList<int>, outputs);
    QFETCH(JivVariant, role1500);

    // The outcome depends on the set of matching indices only: try both rule orders, with
    // rules that never match in between.
    for (bool reversed : {false, true}) {
        QList<int> order = matching;
        if (reversed)
            std::reverse(order.begin(), order.end());
        // addRule() appends, so each order needs a new classifier; otherwise the rules of the
        // first pass would still match in the second.
        TarnRuleClassifier classifier;
        classifier.setClassInfos(fixtureClasses());
        // An empty AND matches, so each index adds exactly one matching rule. The OR before it
        // points at class 0 and would bring in id 7 if it ever matched.
        for (int index : order) {
            classifier.addRule(new TarnOrTest, 0); // an empty OR never matches
            classifier.addRule(new TarnAndTest, index);
        }
        classifier.addRule(nullptr, 1); // a rule without test never matches

        TarnDataMap map;
        map.setData(Tarn::OutputChannelRole, JivVariant(column({9})));
        map.setData(1000, JivVariant(1));
        classifier.classify(&map);

        if (classIds == QList<int>{absent}) {
            QVERIFY(!map.hasData(Tarn::ClassificationRole));
        } else {
            const JivVariant ids = map.data(Tarn::ClassificationRole);
            QCOMPARE(ids.type(), quint32(JivVariant::IntMatrix));
            // One column is required even when no class matched, so a reader finds the same shape
            // in an empty result.
            QCOMPARE(ids.value<JivMatrix<int>>().columns(), 1);
            QCOMPARE(columnValues(ids), classIds);
        }
        if (storageLevel == absent) {
            QVERIFY(!map.hasData(Tarn::StorageLevelRole));
        } else {
            QCOMPARE(map.data(Tarn::StorageLevelRole).type(), quint32(JivVariant::Int));
            QCOMPARE(map.data(Tarn::StorageLevelRole).value<int>(), storageLevel);
        }
        // find() is stricter than hasData(), which is also false for a node that has no value but
        // still holds a sub-map. Here the node itself has to be gone.
        if (outputs == removed)
            QVERIFY(!map.find(Tarn::OutputChannelRole));
        else
            QCOMPARE(columnValues(map.data(Tarn::OutputChannelRole)), outputs);
        QCOMPARE(map.data(1500).type(), role1500.type());
        if (role1500.isValid())
            QCOMPARE(map.data(1500).value<double>(), role1500.value<double>());
        // Roles of the map that no class holds stay.
        QCOMPARE(map.data(1000).value<int>(), 1);
    }
}

void TestRuleClassifier::classifyReadsMeasurements()
{
    // Rules as the pages build them: an AND of ORs over measurements.
    TarnRuleClassifier classifier;
    classifier.setClassInfos(fixtureClasses());
    // The AND holds a single OR with one range, so this rule depends on the diameter alone, with
    // limits 5.0 and 1e9.
    auto* large = new TarnAndTest;
    auto* diameter = new TarnOrTest;
    diameter->addTest(new TarnRangeTest(Tarn::DefectDiameterRole, 5.0, 1e9));
    large->addTest(diameter);
    classifier.addRule(large, 2);
    auto* dark = new TarnOrTest;
    dark->addTest(new TarnExactMatchTest(Tarn::DefectShadeClassRole, Tarn::DarkShade));
    classifier.addRule(dark, 0);

    TarnDataMap small;
    small.setData(Tarn::DefectDiameterRole, JivVariant(4.9));
    small.setData(Tarn::DefectShadeClassRole, JivVariant(int(Tarn::LightShade)));
    classifier.classify(&small);
    QCOMPARE(columnValues(small.data(Tarn::ClassificationRole)), QList<int>{});

    TarnDataMap bigDark;
    // A diameter equal to the low limit has to match, while the 4.9 above falls just short of it.
    bigDark.setData(Tarn::DefectDiameterRole, JivVariant(5.0));
    bigDark.setData(Tarn::DefectShadeClassRole, JivVariant(int(Tarn::DarkShade)));
    classifier.classify(&bigDark);
    QCOMPARE(columnValues(bigDark.data(Tarn::ClassificationRole)), (QList<int>{7, 5}));
    // Class 2's sub-map was merged in, and the map's own entries come first.
    QCOMPARE(bigDark.data2(2005, 1).value<int>(), 4);
    QList<int> roles;
    for (auto i = bigDark.begin(); i != bigDark.end(); ++i)
        roles.append(i.role());
    // Role 2005 from class 2 stands before 1500 from class 0, which shows merging from the highest
    // class index down, with new roles going to the end of the map. Outputs, storage level and
    // classification follow in the order they are first written, so changing either order breaks
    // this check.
    QCOMPARE(roles, (QList<int>{int(Tarn::DefectDiameterRole), int(Tarn::DefectShadeClassRole), 2005, 1500,
                                int(Tarn::OutputChannelRole), int(Tarn::StorageLevelRole),
                                int(Tarn::ClassificationRole)}));
    // The classes themselves are not changed by merging.
    QVERIFY(!classifier.classInfo(2).hasData(1500));
}

void TestRuleClassifier::classifyWithoutClassInfos()
{
    TarnRuleClassifier classifier;
    // Index 0 is already outside the empty class list, so the matching rule is ignored and the
    // outcome is an empty classification without a storage level.
    classifier.addRule(new TarnAndTest, 0);
    TarnDataMap map;
    classifier.classify(&map);
    QVERIFY(map.hasData(Tarn::ClassificationRole));
    QCOMPARE(map.data(Tarn::ClassificationRole).value<JivMatrix<int>>().rows(), 0);
    QVERIFY(!map.hasData(Tarn::StorageLevelRole));

    // A rejecting rule refers to no class info, so it takes effect without a class list.
    classifier.addRule(new TarnAndTest, Tarn::iRejectedClassIndex);
    TarnDataMap rejected;
    classifier.classify(&rejected);
    QVERIFY(!rejected.hasData(Tarn::ClassificationRole));
    QCOMPARE(rejected.data(Tarn::StorageLevelRole).value<int>(), 0);
}

void TestRuleClassifier::nullMapIsIgnored()
{
    TarnRuleClassifier classifier;
    classifier.setClassInfos(fixtureClasses());
    classifier.addRule(new TarnAndTest, 0);
    classifier.classify(nullptr);
    classifier.tag(nullptr, column({0}));
    // A matrix without columns names no class.
    TarnDataMap map;
    // The matrix has three rows but no column 0 to read, so the rows must not be walked as if each
    // held an index.
    classifier.tag(&map, JivMatrix<int>(3, 0));
    QCOMPARE(map.data(Tarn::ClassificationRole).value<JivMatrix<int>>().rows(), 0);
}

void TestRuleClassifier::append_data()
{
    QTest::addColumn<QList<int>>("source");
    QTest::addColumn<QList<int>>("target");
    QTest::addColumn<bool>("result");

    QTest::newRow("empty source") << QList<int>{} << QList<int>{8} << true;
    QTest::newRow("channels appended in order") << QList<int>{2, 0, 2} << QList<int>{8, 2, 0, 2} << true;
    // Channel 4 is already in the target when -1 is met, so a false result can leave the target
    // partly extended; 5 is not reached.
    QTest::newRow("stops at -1") << QList<int>{4, -1, 5} << QList<int>{8, 4} << false;
    QTest::newRow("-1 first") << QList<int>{-1} << QList<int>{8} << false;
    QTest::newRow("other negatives are channels") << QList<int>{-3} << QList<int>{8, -3} << true;
}

void TestRuleClassifier::append()
{
    QFETCH(QList<int>, source);
    QFETCH(QList<int>, target);
    QFETCH(bool, result);

    JivMatrix<int> t = column({8});
    QCOMPARE(TarnRuleClassifier::append(t, column(source)), result);
    QCOMPARE(columnValues(JivVariant(t)), target);
    // Rows without a column count as nothing to append, which gives true, unlike a -1.
    JivMatrix<int> noColumns(2, 0);
    QVERIFY(TarnRuleClassifier::append(t, noColumns));
}

void TestRuleClassifier::sortAndRemoveDuplicates_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("sorted, repeats removed") << QList<int>{3, 1, 3, 2} << QList<int>{1, 2, 3};
    QTest::newRow("no rows") << QList<int>{} << QList<int>{};
    QTest::newRow("one row") << QList<int>{5} << QList<int>{5};
    QTest::newRow("all equal") << QList<int>{2, 2, 2} << QList<int>{2};
    QTest::newRow("negatives first") << QList<int>{5, -1, -2, 5} << QList<int>{-2, -1, 5};
}

void TestRuleClassifier::sortAndRemoveDuplicates()
{
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, expected);

    JivMatrix<int> m = column(values);
    // This second copy must keep the unsorted values, although the function changes its argument
    // in place.
    const JivMatrix<int> shared = m;
    TarnRuleClassifier::sortAndRemoveDuplicates(m);
    QCOMPARE(columnValues(JivVariant(m)), expected);
    QCOMPARE(m.columns(), 1);
    QCOMPARE(columnValues(JivVariant(shared)), values);
}

void TestRuleClassifier::classInfoListMaintenance()
{
    TarnRuleClassifier classifier;
    TarnClassInfo info;
    info.setName(QStringLiteral("holes"));
    // Setting index 5 in an empty list grows it to six entries, with default infos of id -1 at 0
    // to 4.
    classifier.setClassInfo(5, info);
    QCOMPARE(classifier.classCount(), 6);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(classifier.classInfo(i).classId(), -1);
    QVERIFY(classifier.classInfo(5).isSharedWith(info));

    classifier.resizeClassInfoList(2); // never shrinks
    QCOMPARE(classifier.classCount(), 6);
    classifier.resizeClassInfoList(8);
    QCOMPARE(classifier.classCount(), 8);

    Jiv::LogCapture log;
    classifier.setClassInfo(-1, info);
    QCOMPARE(classifier.classCount(), 8);
    QCOMPARE(log.count("TarnCore", QtWarningMsg), 1);

    // Reading outside the list on either side gives a default info; 8 is the first index past the
    // end.
    QCOMPARE(classifier.classInfo(-1).name(), TarnClassInfo().name());
    QCOMPARE(classifier.classInfo(8).classId(), -1);
    classifier.clearClassInfos();
    QCOMPARE(classifier.classCount(), 0);
}

void TestRuleClassifier::ruleAtOutsideGivesDefaultRule()
{
    Jiv::LogCapture log;
    TarnRuleClassifier classifier;
    classifier.addRule(new TarnAndTest, 3);
    QCOMPARE(classifier.ruleAt(0).classIndex(), 3);
    QVERIFY(!classifier.ruleAt(1).isValid());
    QVERIFY(!classifier.ruleAt(-1).isValid());
    // The two reads outside the list log one warning each; the valid read of index 0 logs none.
    QCOMPARE(log.count("TarnCore", QtWarningMsg), 2);
}

void TestRuleClassifier::classifierCopiesShareUntilChanged()
{
    TarnRuleClassifier original;
    original.setClassInfos(fixtureClasses());
    original.addRule(new TarnAndTest, 0);
    TarnRuleClassifier copy = original;
    QVERIFY(copy.sharesRecordWith(original));

    copy.addRule(new TarnAndTest, 1);
    copy.setClassInfo(0, classInfo(70, {}, 2));
    QCOMPARE(original.ruleCount(), 1);
    QCOMPARE(original.classInfo(0).classId(), 7);
    QCOMPARE(copy.ruleCount(), 2);
    // The rules inside stay shared until one of them changes.
    QVERIFY(copy.ruleAt(0).sharesRecordWith(original.ruleAt(0)));

    // classify() detaches too, so a worker's copy never touches the engine's record.
    TarnRuleClassifier worker = original;
    TarnDataMap map;
    worker.classify(&map);
    QVERIFY(!worker.sharesRecordWith(original));

    TarnRuleClassifier fromLists(original.rules(), original.classInfos());
    QVERIFY(fromLists == original);
    fromLists.clearRules();
    QCOMPARE(fromLists.ruleCount(), 0);
    QCOMPARE(original.ruleCount(), 1);
}

void TestRuleClassifier::classifierEquality()
{
    TarnRuleClassifier a;
    a.setClassInfos(fixtureClasses());
    auto* test = new TarnOrTest;
    test->addTest(new TarnRangeTest(1002, 1.0, 2.0));
    a.addRule(test, 1);

    // b gets its own test objects, so the two are equal only if rules compare their tests by
    // content and not by address.
    TarnRuleClassifier b;
    b.setClassInfos(fixtureClasses());
    auto* same = new TarnOrTest;
    same->addTest(new TarnRangeTest(1002, 1.0, 2.0));
    b.addRule(same, 1);
    QVERIFY(a == b);

    // The casts rely on the shape built above: rule 0 holds a TarnOrTest whose first entry is a
    // TarnRangeTest. The change goes through the pointer into the rule that b holds, while a keeps
    // its own test with the limit 2.0.
    static_cast<TarnRangeTest*>(static_cast<TarnOrTest*>(b.ruleAt(0).test())->testAt(0))->setHighLimit(3.0);
    QVERIFY(a != b);
    QVERIFY(QVariant::fromValue(a) == QVariant::fromValue(a));
}

void TestRuleClassifier::classInfoDefaults()
{
    const TarnClassInfo info;
    QCOMPARE(info.name(), QStringLiteral("Undefined"));
    QCOMPARE(info.color(), QColor(Qt::lightGray));
    QCOMPARE(info.outputChannels().rows(), 0);
    QCOMPARE(info.outputChannels().columns(), 0);
    QCOMPARE(info.storageLevel(), 2);
    QCOMPARE(info.classId(), -1);
    QCOMPARE(info.priority(), -1);
    QVERIFY(!info.isValid());
    QVERIFY(info.isEmpty());
}

void TestRuleClassifier::classInfoCopyOnWrite()
{
    TarnClassInfo original;
    original.setName(QStringLiteral("scratch"));
    original.setData(1500, JivVariant(3));
    // The list entry is a further holder of the same record; later checks use it to show that
    // changes to original do not reach it.
    QList<TarnClassInfo> list{original};

    TarnClassInfo copy = original;
    QVERIFY(copy.isSharedWith(original));
    copy.setStorageLevel(1);
    copy.setData(1501, JivVariant(4));
    QCOMPARE(original.storageLevel(), 2);
    QVERIFY(!original.hasData(1501));
    QCOMPARE(copy.name(), QStringLiteral("scratch"));
    QCOMPARE(copy.data(1500).value<int>(), 3);

    // A data-map change keeps the class fields (the record is cloned as a whole).
    original.setPriority(4);
    original.setData(1500, JivVariant(5));
    QCOMPARE(original.priority(), 4);
    QCOMPARE(original.name(), QStringLiteral("scratch"));
    QCOMPARE(list.first().priority(), -1);
    QCOMPARE(list.first().data(1500).value<int>(), 3);

    // Setters detach even when the value does not change.
    TarnClassInfo same = copy;
    same.setClassId(copy.classId());
    QVERIFY(!same.isSharedWith(copy));
    QVERIFY(same == copy);
}

// Equal priorities are less in neither direction, as a strict ordering for sorting requires, and
// the rejecting index sorts before 0 without being valid.
void TestRuleClassifier::classInfoOrder()
{
    TarnClassInfo a;
    TarnClassInfo b;
    a.setPriority(3);
    b.setPriority(3);
    QVERIFY(!(a < b));
    QVERIFY(!(b < a));
    TarnClassInfo rejected;
    rejected.setPriority(Tarn::iRejectedClassIndex);
    TarnClassInfo first;
    first.setPriority(0);
    QVERIFY(rejected < first);
    QVERIFY(first.isValid());
    QVERIFY(!rejected.isValid());
}

void TestRuleClassifier::outputInfoDefaults()
{
    TarnOutputInfo info;
    QCOMPARE(info.name(), QStringLiteral("Undefined"));
    QCOMPARE(info.duration(), 100);
    TarnOutputInfo copy = info;
    // A duration of 0 is kept as given and not replaced by the default of 100.
    copy.setDuration(0);
    copy.setName(QStringLiteral("marker"));
    QCOMPARE(info.duration(), 100);
    QCOMPARE(info.name(), QStringLiteral("Undefined"));
    QCOMPARE(copy.duration(), 0);
    QVERIFY(copy != info);
}

// Runs with a QCoreApplication and needs no display; QColor is a plain value type that works
// without a GUI application.
QTEST_GUILESS_MAIN(TestRuleClassifier)
#include "tst_ruleclassifier.moc"
