// The defect classifier: tags every observation with the rules and drops what ends with
// the int storage level 0.
#include "tests/base/basetestgraph.h"
#include "base/tarndefectclassifier.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnimageobservation.h"
#include "core/observation/tarnproductobservation.h"
#include "core/classification/tarnrangetest.h"
#include "core/observation/tarnsideedgeobservation.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The single measurement that both the rules and the test observations use, so one number per
// defect decides which rules match.
constexpr int area = Tarn::DefectAreaRole;

// Builds one entry for the class table. The id set here is what ends up in the classification tag,
// while rules refer to the entry by its index in the table.
TarnClassInfo classInfo(int classId, int storageLevel)
{
    TarnClassInfo info;
    info.setClassId(classId);
    info.setStorageLevel(storageLevel);
    return info;
}

// Classes 10 (level 2), 11 (level 1) and 12 (forced discard); the area picks them:
// [0, 10) -> 10, [10, 20) -> 11, [20, 30) -> 12, [30, 40) rejected, [30, 100) -> 10 too.
TarnRuleClassifier areaClassifier()
{
    // Rules name a class by index (0, 1, 2) and not by id (10, 11, 12): an area of 15 matches the
    // second rule, which gives index 1 and so id 11 with level 1.
    TarnRuleClassifier classifier;
    classifier.setClassInfo(0, classInfo(10, Tarn::NumericalDataAndImageStored));
    classifier.setClassInfo(1, classInfo(11, Tarn::NumericalDataStored));
    classifier.setClassInfo(2, classInfo(12, Tarn::ForcedDiscard));
    classifier.addRule(new TarnRangeTest(area, 0, 10), 0);
    classifier.addRule(new TarnRangeTest(area, 10, 20), 1);
    classifier.addRule(new TarnRangeTest(area, 20, 30), 2);
    classifier.addRule(new TarnRangeTest(area, 30, 40), Tarn::iRejectedClassIndex);
    // Overlaps the rejecting range on purpose: an area of 35 matches both this rule and the one
    // before it, while 50 matches only this one.
    classifier.addRule(new TarnRangeTest(area, 30, 100), 0);
    return classifier;
}

// Reads column 0 of each row, one row per matched class, so a matrix without rows gives an empty
// list.
QList<int> classIds(const JivVariant& value)
{
    QList<int> ids;
    const JivMatrix<int> m = value.value<JivMatrix<int>>();
    for (int r = 0; r < m.rows(); ++r)
        ids.append(m(r, 0));
    return ids;
}
} // namespace

// Each test sends variants from a feeder through the classifier under test into a recorder, then
// checks what arrived. A fresh Fixture per run or data row keeps recorded objects and installed
// rules from leaking into the next.
class TestTarnDefectClassifier : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Has to stay the first member: members are initialized in declaration order, and the
        // three initializers below call graph.add().
        BaseTestGraph graph;
        BaseTestFeeder* source = graph.add(new BaseTestFeeder({"out"}), "source");
        TarnDefectClassifier* classifier = graph.add(new TarnDefectClassifier, "defectClassifier");
        BaseTestRecorder* recorder = graph.add(new BaseTestRecorder({"in"}), "recorder");
        Fixture()
        {
            BaseTestGraph::connect(source, "out", classifier, "observation");
            BaseTestGraph::connect(classifier, "observation", recorder, "in");
        }
    };

private slots:
    void classifiesAndFilters_data()
    {
        QTest::addColumn<bool>("withRules");
        QTest::addColumn<double>("areaValue"); // NaN: no measurement
        QTest::addColumn<JivVariant>("presetLevel");
        QTest::addColumn<bool>("emitted");
        QTest::addColumn<QList<int>>("classes");
        QTest::addColumn<JivVariant>("level");

        // Stands for "no area set". It must be tested with std::isnan, since NaN compares unequal
        // even to itself.
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("empty classifier keeps an unclassified defect") << false << none << JivVariant() << true << QList<int>{} << JivVariant();
        QTest::newRow("empty classifier, int level 0 drops") << false << none << JivVariant(0) << false << QList<int>{} << JivVariant();
        // Only an int 0 drops an unclassified defect; a double 0.0 passes through and keeps its
        // type.
        QTest::newRow("empty classifier, double level 0 is no decision") << false << none << JivVariant(0.0) << true << QList<int>{} << JivVariant(0.0);
        QTest::newRow("no rule matches, int level 0 drops") << true << 1000.0 << JivVariant(0) << false << QList<int>{} << JivVariant();
        QTest::newRow("no rule matches, level untouched") << true << 1000.0 << JivVariant(1) << true << QList<int>{} << JivVariant(1);
        QTest::newRow("level 2 class") << true << 5.0 << JivVariant() << true << QList<int>{10} << JivVariant(2);
        QTest::newRow("level 1 class") << true << 15.0 << JivVariant() << true << QList<int>{11} << JivVariant(1);
        QTest::newRow("forced discard drops") << true << 25.0 << JivVariant() << false << QList<int>{} << JivVariant();
        // 35 lies in [30, 40) and in [30, 100), so the rejection has to win over the match for
        // class 10.
        QTest::newRow("rejected class drops whatever else matched") << true << 35.0 << JivVariant() << false << QList<int>{} << JivVariant();
        // 50 matches only the last rule, whose class brings level 2. That replaces the preset 0
        // before the drop is decided, so the defect is emitted.
        QTest::newRow("a match overrides a preset level 0") << true << 50.0 << JivVariant(0) << true << QList<int>{10} << JivVariant(2);
    }

    void classifiesAndFilters()
    {
        QFETCH(bool, withRules);
        QFETCH(double, areaValue);
        QFETCH(JivVariant, presetLevel);
        QFETCH(bool, emitted);
        QFETCH(QList<int>, classes);
        QFETCH(JivVariant, level);

        Fixture f;
        if (withRules)
            f.classifier->setRuleClassifier(areaClassifier());
        f.graph.start();

        TarnImageObservation defect;
        if (!std::isnan(areaValue))
            defect.setData(area, JivVariant(areaValue));
        // An invalid variant in the row means the role is left out altogether, which differs from
        // presetting level 0.
        if (presetLevel.isValid())
            defect.setData(Tarn::StorageLevelRole, presetLevel);
        const JivVariant sent = JivVariant::fromValue(defect, Tarn::ImageObservation);
        f.source->send(sent);

        // Read straight after send() without waiting, so this relies on the emission being fully
        // processed when send() returns.
        const QList<JivVariant> out = f.recorder->objects();
        QCOMPARE(out.size(), emitted ? 1 : 0);
        // The sender's observation never sees the tags.
        QVERIFY(!TarnObservation::fromVariant(sent)->hasData(Tarn::ClassificationRole));
        // Dropped rows have no out[0] to inspect; their classes and level columns are placeholders
        // and are never compared.
        if (!emitted)
            return;
        QCOMPARE(out[0].type(), quint32(Tarn::ImageObservation));
        const TarnObservation* result = TarnObservation::fromVariant(out[0]);
        // The tag must be an int matrix even when nothing matched; it then simply has no rows.
        QCOMPARE(result->data(Tarn::ClassificationRole).type(), quint32(JivVariant::IntMatrix));
        QCOMPARE(classIds(result->data(Tarn::ClassificationRole)), classes);
        const JivVariant storage = result->data(Tarn::StorageLevelRole);
        // The type tells an absent level (invalid) from an int or a double one. The value is
        // compared for ints only, so the 0.0 row checks just the type.
        QCOMPARE(storage.type(), level.type());
        if (level.type() == JivVariant::Int)
            QCOMPARE(storage.value<int>(), level.value<int>());
    }

    void acceptsEveryObservationKind_data()
    {
        QTest::addColumn<JivVariant>("observation");
        // Takes the observation by value so that a temporary can be modified. The type id is
        // passed along because the variant carries it separately from the C++ type.
        auto withArea = [](auto observation, quint32 type) {
            observation.setData(area, JivVariant(5.0));
            return JivVariant::fromValue(observation, type);
        };
        QTest::newRow("length") << withArea(TarnLengthObservation(), Tarn::LengthObservation);
        QTest::newRow("location") << withArea(TarnLocationObservation(), Tarn::LocationObservation);
        QTest::newRow("image") << withArea(TarnImageObservation(), Tarn::ImageObservation);
        QTest::newRow("side edge") << withArea(TarnSideEdgeObservation(), Tarn::SideEdgeObservation);
        QTest::newRow("end edge") << withArea(TarnEndEdgeObservation(), Tarn::EndEdgeObservation);
        QTest::newRow("product") << withArea(TarnProductObservation(), Tarn::ProductObservation);
    }

    // An area of 5 falls in [0, 10), so every kind must come out once, with its own type id and
    // class 10.
    void acceptsEveryObservationKind()
    {
        QFETCH(JivVariant, observation);
        Fixture f;
        f.classifier->setRuleClassifier(areaClassifier());
        f.graph.start();
        f.source->send(observation);
        const QList<JivVariant> out = f.recorder->objects();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].type(), observation.type());
        QCOMPARE(classIds(TarnObservation::fromVariant(out[0])->data(Tarn::ClassificationRole)), QList<int>{10});
    }

    void refusesWhatIsNoObservation()
    {
        Fixture f;
        // Attached before anything is sent, so that the error raised during send() is counted.
        QSignalSpy errors(f.classifier, &JivOperation::errorOccured);
        f.graph.start();
        f.source->send(JivVariant(7));
        QCOMPARE(f.recorder->objects().size(), 0);
        QCOMPARE(errors.size(), 1);
        // Index [0][1] is the second argument of the first error signal. The size check above
        // returns from the test on a mismatch, which keeps this access in range.
        QVERIFY(errors[0][1].toString().contains(QStringLiteral("observation")));
    }

    void classifierReplacedWhileRunning()
    {
        Fixture f;
        f.graph.start();
        TarnImageObservation defect;
        defect.setData(area, JivVariant(25.0));
        const JivVariant sent = JivVariant::fromValue(defect, Tarn::ImageObservation);
        // No rules are installed yet, so this one passes unclassified. The same variant is sent
        // again below, where 25 falls in [20, 30) and is dropped.
        f.source->send(sent);
        const TarnRuleClassifier rules = areaClassifier();
        f.classifier->setRuleClassifier(rules);
        f.source->send(sent);
        QCOMPARE(f.recorder->objects().size(), 1); // the second one meets the forced discard
        // The classifier handed in is not changed by classifying with it.
        QVERIFY(f.classifier->ruleClassifier() == rules);
        QCOMPARE(rules.ruleCount(), 5);
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc include below is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTarnDefectClassifier)
#include "tst_tarndefectclassifier.moc"
