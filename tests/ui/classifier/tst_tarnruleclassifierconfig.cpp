// The editable classifier copy on the harness engine: loading, the change flags and their
// signal, class look-ups with the rejected and the undefined class, class ids that no
// class has, writing back, and an engine that is missing or goes away.
#include "core/classification/tarnortest.h"
#include "core/classification/tarnrangetest.h"
#include "core/classification/tarnruleclassifier.h"
#include "core/tarn.h"
#include "gui/application/tarnapplication.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "ui/classifier/tarndefectclassifierconfig.h"
#include "ui/classifier/tarnproductclassifierconfig.h"

#include <QSignalSpy>
#include <QTest>

namespace {

TarnClassInfo makeClass(const QString& name, int id, const QColor& color = Qt::red)
{
    TarnClassInfo info;
    info.setName(name);
    info.setClassId(id);
    info.setColor(color);
    return info;
}

// Builds a classifier with a single rule: a defect diameter between 1.0 and 2.0 goes to the class
// at index 0. The 0 is a position in the list, not a class id, so a list starting with id 7 still
// puts "Hole" behind the rule. Each call creates new test objects.
TarnRuleClassifier makeClassifier(const QList<TarnClassInfo>& classes)
{
    TarnRuleClassifier classifier;
    classifier.setClassInfos(classes);
    auto* test = new TarnOrTest;
    test->addTest(new TarnRangeTest(Tarn::DefectDiameterRole, 1.0, 2.0));
    classifier.addRule(test, 0);
    return classifier;
}

TarnApplication* app()
{
    return TarnApplication::instance();
}

} // namespace

// init() connects a harness engine before each test and each data row, and cleanup() disconnects
// again. A configuration reads its engine property while it is being constructed, so a test that
// needs certain content calls preset() first and builds the configuration afterwards. What save()
// sends back is read from the engine with writesOf().
class TstTarnRuleClassifierConfig : public QObject
{
    Q_OBJECT

public:
    explicit TstTarnRuleClassifierConfig(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    void init()
    {
        _engine = _fixture.connectHarnessEngine();
        // A failed check in init() makes Qt Test skip the test function, so no test body runs with
        // a null _engine.
        QVERIFY(_engine);
    }
    void cleanup() { app()->disconnectFromServer(); }

    void loadsTheNamedEngineProperty()
    {
        _engine->preset("defectRuleClassifier", QVariant::fromValue(makeClassifier({makeClass("Hole", 7)})));
        // Two classes here against one above: if both configurations read the same property, the
        // size checks below would fail.
        _engine->preset("productRuleClassifier",
                        QVariant::fromValue(makeClassifier({makeClass("Good", 3), makeClass("Bad", 4)})));
        TarnDefectClassifierConfig defect(TarnApplicationFixture::pageServices());
        TarnProductClassifierConfig product(TarnApplicationFixture::pageServices());
        QCOMPARE(defect.name(), QStringLiteral("defect"));
        QCOMPARE(defect.classInfos().size(), 1);
        QCOMPARE(defect.classInfos().at(0).name(), QStringLiteral("Hole"));
        QCOMPARE(defect.rules().size(), 1);
        QCOMPARE(product.classInfos().size(), 2);
        // Id 4 belongs to the class at index 1, so a look-up that took the id for an index would
        // not find "Bad".
        QCOMPARE(product.classInfoByClassId(4).name(), QStringLiteral("Bad"));
        QVERIFY(!defect.hasChanged());
        QVERIFY(!product.hasChanged());
        // The product classifier offers nothing to the rule editors.
        QVERIFY(product.measurements().isEmpty());
        TarnOrTest test;
        QVERIFY(!product.createEditor(Tarn::DefectDiameterRole, &test, nullptr, QPoint(), TarnDialog::Center));
        QVERIFY(!product.createDisplay(Tarn::DefectDiameterRole, &test));
    }

    // A property holding a string cannot be converted to a classifier. The configuration then
    // starts empty, and reset(), which reads the same value again, must also end empty.
    void aValueOfAnotherTypeLoadsEmpty()
    {
        _engine->preset("productRuleClassifier", QStringLiteral("not a classifier"));
        TarnProductClassifierConfig product(TarnApplicationFixture::pageServices());
        QVERIFY(product.classInfos().isEmpty());
        QVERIFY(product.rules().isEmpty());
        // Gives reset() something to discard. The spy is created after this edit, so the single
        // signal counted below is the one from reset().
        product.setRules({TarnClassificationRule(new TarnOrTest, 0)});
        QSignalSpy state(&product, &TarnRuleClassifierConfig::stateChanged);
        product.reset();
        QVERIFY(product.rules().isEmpty());
        QCOMPARE(state.count(), 1);
        QCOMPARE(state.at(0).at(0).toBool(), false);
    }

    // Each takeFirst() removes the signal it checks, so the next check sees the signal of the next
    // call and not an older one.
    void flagsAndTheirSignal()
    {
        TarnProductClassifierConfig config(TarnApplicationFixture::pageServices());
        QSignalSpy state(&config, &TarnRuleClassifierConfig::stateChanged);
        // Emitted every time, also when nothing changes.
        config.setChanged(false, false);
        QCOMPARE(state.count(), 1);
        QCOMPARE(state.takeFirst().at(0).toBool(), false);
        // Handing back the very same rules still sets the flag: the setter marks a change without
        // comparing old and new content.
        config.setRules(config.rules());
        QVERIFY(config.hasRulesChanged());
        QVERIFY(!config.hasClassInfosChanged());
        QCOMPARE(state.takeFirst().at(0).toBool(), true);
        config.setClassInfos({makeClass("A", 11)});
        // The flags add up. Setting the classes leaves the earlier rules flag standing, and
        // reset() below clears both with one signal.
        QVERIFY(config.hasRulesChanged());
        QVERIFY(config.hasClassInfosChanged());
        QCOMPARE(state.takeFirst().at(0).toBool(), true);
        QCOMPARE(config.classInfoByClassId(11).name(), QStringLiteral("A"));
        config.reset();
        QVERIFY(!config.hasChanged());
        QCOMPARE(state.takeFirst().at(0).toBool(), false);
    }

    // Covers look-ups by index and by id in a list of three classes. The key -2 gives the rejected
    // class either way. Index -1, index 3 and an id that is not in the list give the undefined
    // class with id -1, so callers get a usable value instead of an error.
    void classLookUps_data()
    {
        QTest::addColumn<bool>("byId");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("classId");
        QTest::newRow("index rejected") << false << -2 << "Rejected" << -2;
        QTest::newRow("id rejected") << true << -2 << "Rejected" << -2;
        QTest::newRow("index 0") << false << 0 << "First" << 5;
        QTest::newRow("index 2") << false << 2 << "Third" << 9;
        QTest::newRow("index past the end") << false << 3 << "Undefined" << -1;
        QTest::newRow("index -1") << false << -1 << "Undefined" << -1;
        QTest::newRow("id of two classes gives the first") << true << 5 << "First" << 5;
        QTest::newRow("id 9") << true << 9 << "Third" << 9;
        QTest::newRow("unknown id") << true << 42 << "Undefined" << -1;
    }
    void classLookUps()
    {
        QFETCH(bool, byId);
        QFETCH(int, key);
        QFETCH(QString, name);
        QFETCH(int, classId);
        TarnProductClassifierConfig config(TarnApplicationFixture::pageServices());
        // "First" and "Second" share id 5 on purpose, which makes the order of the search visible:
        // the id look-up must stop at the first match.
        config.setClassInfos({makeClass("First", 5), makeClass("Second", 5), makeClass("Third", 9)});
        const TarnClassInfo info = byId ? config.classInfoByClassId(key) : config.classInfoByIndex(key);
        QCOMPARE(info.name(), name);
        QCOMPARE(info.classId(), classId);
        // The rejected class also carries -2 as its priority. For the other rows the priority is
        // not part of the check.
        if (classId == -2)
            QCOMPARE(info.priority(), -2);
    }

    void newClassIdsSkipTheIdsInUse()
    {
        // The harness counts 1, 2, 3, ...; ids 1 and 2 are taken by preset classes.
        TarnDefectClassifierConfig config(TarnApplicationFixture::pageServices());
        config.setClassInfos({makeClass("Lump", 1), makeClass("Spot", 2)});
        // The engine's 1 and 2 are drawn and dropped because "Lump" and "Spot" hold them, so 3 is
        // the first free id. The expected number depends on the engine's counter still being at
        // its start here.
        QCOMPARE(config.generateClassId(), 3);
        // The 3 was not added to the class list. The 4 comes from the engine's counter having
        // moved on.
        QCOMPARE(config.generateClassId(), 4);
    }

    void savingWritesTheEngineAndTheApplication()
    {
        TarnDefectClassifierConfig defect(TarnApplicationFixture::pageServices());
        TarnProductClassifierConfig product(TarnApplicationFixture::pageServices());
        const QList<TarnClassInfo> classes{makeClass("Hole", 21, Qt::blue), makeClass("Spot", 22)};
        defect.setClassInfos(classes);
        product.setClassInfos({makeClass("Roll", 30)});
        // Created after the edits above, so their signals are not counted.
        QSignalSpy state(&defect, &TarnRuleClassifierConfig::stateChanged);
        // This overload takes the rules and classes along with the save. It must report the result
        // as one signal with false, not as a change followed by a save.
        QVERIFY(defect.save(makeClassifier(classes).rules(), classes));
        QVERIFY(product.save());
        QVERIFY(!defect.hasChanged());
        QCOMPARE(state.count(), 1);
        QCOMPARE(state.at(0).at(0).toBool(), false);

        const QVariantList defectWrites = _engine->writesOf("defectRuleClassifier");
        QCOMPARE(defectWrites.size(), 1);
        const TarnRuleClassifier written = defectWrites.at(0).value<TarnRuleClassifier>();
        // The expected classifier is built anew with its own test objects, so this passes only
        // while classifiers are compared by content and not by pointer.
        QCOMPARE(written, makeClassifier(classes));
        // value(0) gives a default value when nothing was written, so a missing write fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(_engine->writesOf("productRuleClassifier").value(0).value<TarnRuleClassifier>().classInfos().value(0).name(),
                 QStringLiteral("Roll"));
        // Only the defect classes name and colour the defects in the views.
        QCOMPARE(app()->classCatalogue()->classInfos(QStringLiteral("defect")), classes);
        QVERIFY(app()->classCatalogue()->classInfos(QStringLiteral("product")).isEmpty());
    }

    void withoutAnEngineNothingIsLostAndNoIdIsMade()
    {
        TarnDefectClassifierConfig config(TarnApplicationFixture::pageServices());
        config.setClassInfos({makeClass("Hole", 3)});
        // Set up before the disconnect, so the count of two below covers the disconnect, the id
        // request and the save together. A further message from any of them would break it.
        QSignalSpy messages(app(), &TarnApplication::textMessage);
        // The connection goes; the configuration keeps its edits but cannot apply them.
        app()->disconnectFromServer();
        QVERIFY(!config.engine());
        // -1 is also the id of the undefined class, so it cannot be mistaken for a usable new id.
        QCOMPARE(config.generateClassId(), -1);
        QVERIFY(!config.save());
        // A refused save must leave the flag set. Clearing it would make the edit look applied
        // although no engine took it.
        QVERIFY(config.hasClassInfosChanged());
        QCOMPARE(config.classInfos().size(), 1);
        QCOMPARE(messages.count(), 2);
        // Reset goes back to what the engine offers. With no engine that is nothing, so here the
        // unsaved "Hole" is dropped.
        config.reset();
        QVERIFY(config.classInfos().isEmpty());

        // Built while nothing is connected: empty, and no custom measurements.
        TarnDefectClassifierConfig unconnected(TarnApplicationFixture::pageServices());
        QVERIFY(unconnected.classInfos().isEmpty());
        // These are the measurements known without an engine. The number has to follow when one is
        // added or removed.
        QCOMPARE(unconnected.measurements().size(), 14);
        QVERIFY(!unconnected.save());
    }

private:
    // Held by reference: main() creates the fixture before the test object, so it is destroyed
    // after it.
    TarnApplicationFixture& _fixture;
    HarnessEngine* _engine = nullptr;
};

// Has its own main() because the fixture must exist before the tests run and is passed to the test
// class.
int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnRuleClassifierConfig test(fixture);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarnruleclassifierconfig.moc"
