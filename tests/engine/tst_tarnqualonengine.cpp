// The engine as a host and the pages see it while it is stopped: the graph it builds
// (children, wiring, probes), the modes and writers it switches between, what every
// property forwards to and where, the digital outputs, product codes, classifiers and
// the unique id counter. The engine is created by class name from the loaded plug-ins,
// with the real operations of the processing plug-in.
#include "tests/engine/enginetestenvironment.h"
#include "tests/engine/enginetestsession.h"
#include "platform/core/jivrefusal.h"
#include "platform/core/jivapplicationpath.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/core/jivlog.h"
#include "platform/core/registry/jivpluginloader.h"
#include "platform/keel/jivprobeinput.h"
#include "core/classification/tarnclassinfo.h"
#include "core/observation/tarnimageobservation.h"
#include "core/classification/tarnoutputinfo.h"
#include "core/tarnproductid.h"
#include "core/observation/tarnproductobservation.h"
#include "core/classification/tarnruleclassifier.h"
#include "core/observation/tarnsideedgeobservation.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace EngineTestSession;

namespace {

// Child names in the order the engine lists them, which the tests compare too. Two positions
// matter: the first 16 names, up to ioOutputOperation, stay in both modes, and databaseWriter is
// last, so dropping the last name gives the graph without a writer.
const QStringList webChildren{"imageSource", "imageOverlapper", "edgeDetector", "thresholdingDetector",
                              "detectionJoiner", "defectShadeMeasure", "defectImageMeasure", "defectSizeMeasure",
                              "defectPiso", "repetitionCounter", "laneMarker", "defectClassifier",
                              "productClassifier", "indexer", "ioUnpacker", "ioOutputOperation",
                              "combiner", "ioInputOperation", "rollChanger", "databaseWriter"};

// The links every mode has (the constructor's, and the writer's observations).
const QStringList commonLinks{
    "imageSource.image -> imageOverlapper.image",
    "edgeDetector.image -> thresholdingDetector.image",
    "thresholdingDetector.image -> detectionJoiner.observation",
    "detectionJoiner.observation -> defectShadeMeasure.image",
    "defectShadeMeasure.image -> defectImageMeasure.image",
    "defectImageMeasure.image -> defectSizeMeasure.location",
    "defectSizeMeasure.location -> defectPiso.input0",
    "defectPiso.output0 -> repetitionCounter.location",
    "repetitionCounter.location -> laneMarker.observation",
    "edgeDetector.edges -> laneMarker.edges",
    "laneMarker.observation -> defectClassifier.observation",
    "productClassifier.observation -> indexer.observation",
    "indexer.observation -> ioUnpacker.observation",
    "ioUnpacker.value -> ioOutputOperation.channel",
    "indexer.observation -> databaseWriter.observation",
};

// Links that exist only with a combiner, which joins the roll changer's time, the edges and the
// classified defects. The writer's link has to stay last, because the test without a writer cuts
// off the final entry.
const QStringList webLinks{
    "imageOverlapper.image -> edgeDetector.image",
    "rollChanger.time -> combiner.cutter",
    "edgeDetector.edges -> combiner.length",
    "defectClassifier.observation -> combiner.observation",
    "combiner.product id -> productClassifier.product id",
    "combiner.observation -> productClassifier.observation",
    "combiner.product id -> databaseWriter.product id",
};

// In sheet mode the sheet detector sits between overlapper and edge detector, and defects go
// straight to the product classifier. The links carrying product ids are missing here, as they
// depend on the detector's outputs and are added by the test.
const QStringList sheetLinks{
    "imageOverlapper.image -> sheetDetector.image",
    "sheetDetector.image -> edgeDetector.image",
    "sheetDetector.index -> detectionJoiner.sync",
    "defectClassifier.observation -> productClassifier.observation",
};

// Takes its list by value, so the shared constants keep their order. Expected links must pass
// through here because connections() returns them sorted.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Builds one channel map in which keys can be left out: a null name omits channelName and a
// negative width omits pulseWidth. A width of 0 is written, since 0 is a real setting. An extra
// key gets the value 17, which tests look for to see that foreign keys survive.
QVariantMap channel(const QString& name, int pulseWidth, const QString& extraKey = QString())
{
    QVariantMap map;
    if (!name.isNull())
        map.insert(QStringLiteral("channelName"), name);
    if (pulseWidth >= 0)
        map.insert(QStringLiteral("pulseWidth"), pulseWidth);
    if (!extraKey.isEmpty())
        map.insert(extraKey, 17);
    return map;
}

QVariant outputInfo(const QString& name, int duration)
{
    TarnOutputInfo info;
    info.setName(name);
    info.setDuration(duration);
    return QVariant::fromValue(info);
}

// Calls the slot by name and directly, so the observation has been handled when this returns. The
// QVERIFY fails the test if the slot is missing, but it leaves only this helper; the calling test
// runs on.
void deliverObservation(TarnQualonEngine* engine, const JivVariant& value)
{
    QVERIFY(QMetaObject::invokeMethod(engine, "sendObservation", Qt::DirectConnection, Q_ARG(JivVariant, value)));
}

JivVariant productObservation(Tarn::ProductId id)
{
    return JivVariant::fromValue(TarnProductObservation(id), Tarn::ProductObservation);
}

// Gives rule 0 a class with this name and leaves the class id at its default; the tests here tell
// classifiers apart by the name alone.
TarnRuleClassifier classifierWithClass(const QString& name)
{
    TarnRuleClassifier classifier;
    TarnClassInfo info;
    info.setName(name);
    classifier.setClassInfo(0, info);
    return classifier;
}

} // namespace

// Each test function gets a new engine and a new temporary base folder from init(), so settings,
// report files and the id counter do not carry over from one test to the next. Tests that need a
// camera put in EngineTestDriver themselves.
class TestTarnQualonEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newEngineHasTheWholeWebGraph();
    void linkedLibraryIsNotRegisteredTwice();
    void basePathDropsOnlyALowerCaseBin_data();
    void basePathDropsOnlyALowerCaseBin();
    void storageAddressChoosesTheWriter_data();
    void storageAddressChoosesTheWriter();
    void newWriterKeepsTheSettingsOfItsKind();
    void sheetModeReplacesTheWebInspector();
    void backToWebModeMakesNewWebOperations();
    void defaultsOfANewEngine_data();
    void defaultsOfANewEngine();
    void propertiesForwardToTheirOperation_data();
    void propertiesForwardToTheirOperation();
    void ownIntervalsAreClamped_data();
    void ownIntervalsAreClamped();
    void edgeSettingsReachTheSheetDetectorInSheetModeOnly();
    void cameraSettingsReachTheDriver();
    void frameSizeChangesOnlyPositiveSides_data();
    void frameSizeChangesOnlyPositiveSides();
    void currentSpeed_data();
    void currentSpeed();
    void customMeasureIsAlwaysACopy();
    void classifiersReachTheirOperations();
    void digitalOutputsMapToChannelConfigurations();
    void setDigitalOutputsKeepsTheChannelCount_data();
    void setDigitalOutputsKeepsTheChannelCount();
    void outputStatesOfTheChannels();
    void productCodeOfTheCurrentProductOnly();
    void uniqueIdsSharedByEngines();
    void commandsWithoutTheirOperationDoNothing();

private:
    std::unique_ptr<QTemporaryDir> _base;
    std::unique_ptr<TarnQualonEngine> _engine;
};

void TestTarnQualonEngine::initTestCase()
{
    // Has to run before the first init(), since the engine's operations come from the plug-ins
    // loaded here and creation by class name fails without them.
    EngineTestEnvironment::setUp();
}

void TestTarnQualonEngine::init()
{
    _base = std::make_unique<QTemporaryDir>();
    QVERIFY(_base->isValid());
    // The path ends in /bin because the engine strips that part: its files then land in the
    // temporary folder itself, as in data/reports and config/unique.id. It is set before the
    // engine is created, since a new engine's storage address is derived from it.
    Jiv::setApplicationBasePath(_base->path() + QStringLiteral("/bin"));
    _engine = newEngine();
    // When a check in init() fails, Qt Test skips the test function, so the tests can use _engine
    // without checking it for null.
    QVERIFY(_engine);
}

// Runs after failed tests as well. The engine goes first, while its base path and folder still
// exist; the folder itself is removed when the next init() replaces _base or when the test object
// is destroyed.
void TestTarnQualonEngine::cleanup()
{
    _engine.reset();
    Jiv::setApplicationBasePath(QString());
}

// Pins the graph of a new engine: children and their classes, links, probes, the values set at
// creation, and the properties and methods reachable by name. Adding an operation, a link or a
// property to the engine means changing the expected values here.
void TestTarnQualonEngine::newEngineHasTheWholeWebGraph()
{
    TarnQualonEngine* engine = _engine.get();
    QCOMPARE(childNames(engine), webChildren);
    // Class names in the same order as webChildren, so the entry at one position names the class
    // of the child at that position.
    const QStringList classes{"TarnImageSource", "TarnImageOverlapper", "TarnEdgeDetector", "TarnThresholdingDetector",
                              "TarnDetectionJoiner", "TarnDefectShadeMeasure", "TarnImageMeasure", "TarnDefectSizeMeasure",
                              "JivPisoOperation", "TarnRepetitionCounter", "TarnLaneMarker", "TarnDefectClassifier",
                              "TarnProductClassifier", "TarnObservationIndexer", "TarnObservationUnpacker",
                              "JivIoOutputOperation", "TarnWebObservationCombiner", "JivIoInputOperation",
                              "TarnRollChanger", "TarnTextFileWriter"};
    QStringList made;
    for (const JivOperation* child : engine->childOperations())
        made.append(QLatin1String(child->jivMetaObject()->className));
    QCOMPARE(made, classes);

    QCOMPARE(connections(engine), sorted(commonLinks + webLinks));

    QVERIFY(engine->imageProbe());
    QCOMPARE(engine->imageProbe()->output(), engine->childOperation("edgeDetector")->output("image"));
    // A direct connection runs the receiving slot in the thread that emits, so values from the
    // graph reach the engine without waiting for its event loop.
    QCOMPARE(engine->imageProbe()->connectionType(), Qt::DirectConnection);
    QVERIFY(engine->imageProbe()->isValid());
    QVERIFY(engine->observationProbe());
    QCOMPARE(engine->observationProbe()->output(), engine->childOperation("indexer")->output("observation"));
    QCOMPARE(engine->observationProbe()->connectionType(), Qt::DirectConnection);
    QVERIFY(engine->observationProbe()->isValid());
    // The two edge probes belong to sheet mode and must be null in web mode.
    QVERIFY(!engine->sideEdgeProbe());
    QVERIFY(!engine->endEdgeProbe());

    QVERIFY(!engine->detectSheets());
    QCOMPARE(engine->databaseUri(), QStringLiteral("file://") + _base->path() + QStringLiteral("/data/reports/"));
    QCOMPARE(engine->childOperation("databaseWriter")->property("path").toString(), _base->path() + "/data/reports/");
    QCOMPARE(engine->version(), QStringLiteral("3.3.0"));

    // Values set at creation.
    QCOMPARE(engine->childOperation("imageSource")->property("driver.autoExposureTarget"), QVariant());
    // Put in only now, because the check above needs an image source whose driver has not been
    // chosen yet.
    EngineTestDriver* camera = useTestCamera(engine);
    QVERIFY(camera);
    QCOMPARE(engine->childOperation("defectPiso")->property("dynamicInputCount").toInt(), 1);
    QCOMPARE(engine->childOperation("ioUnpacker")->property("observationType").toInt(), int(Tarn::Observation));
    QCOMPARE(engine->childOperation("ioUnpacker")->property("dataRole").toInt(), 2);
    const QVariant unpackerDefault = engine->childOperation("ioUnpacker")->property("defaultValue");
    // The property holds a JivVariant inside a QVariant, so the type and the number are checked
    // one after the other.
    QCOMPARE(unpackerDefault.value<JivVariant>().type(), JivVariant(-1).type());
    QCOMPARE(unpackerDefault.value<JivVariant>().value<int>(), -1);
    QCOMPARE(engine->childOperation("productClassifier")->property("interval").toInt(), 1000);
    QCOMPARE(engine->childOperation("thresholdingDetector")->property("windowSize").toSize(), QSize(5, -1));

    // The meta-object surface the client reaches by name.
    const QMetaObject* meta = engine->metaObject();
    QCOMPARE(QLatin1String(meta->classInfo(meta->indexOfClassInfo("unsafeProperties")).value()),
             QLatin1String("customDefectMeasure detectSheets freeRun frameSize frameRect digitalOutputs databaseUri"));
    QCOMPARE(QLatin1String(meta->classInfo(meta->indexOfClassInfo("unsafeFunctions")).value()),
             QLatin1String("setDigitalOutputState(int,bool)"));
    // Subtracting the offset leaves out inherited properties: 48 is the number declared by the
    // engine class itself.
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 48);
    QStringList stored;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        // Collects what is readable, writable and marked as stored, in the order of declaration.
        // Settings such as edgeThreshold can be written but are absent from the expected list, so
        // they must be declared as not stored; their values live in the child operations.
        const QMetaProperty p = meta->property(i);
        if (p.isReadable() && p.isWritable() && p.isStored())
            stored.append(QLatin1String(p.name()));
    }
    QCOMPARE(stored, QStringList({"systemName", "maximumSpeed", "triggerRate", "maximumTriggerFrequency",
                                  "customDefectMeasureName", "imageUpdateInterval", "ioUpdateInterval",
                                  "speedUpdateInterval", "defectBandwidth"}));
    // The signatures are in normalized form, without spaces after the commas, because
    // indexOfMethod() compares them as text.
    for (const char* method : {"image(JivVariant)", "observation(JivVariant)", "digitalOutputStates(QVariantList)",
                               "currentSpeed(double)", "setDigitalOutputState(int,bool)", "changeRoll()",
                               "setProductCode(Tarn::ProductId,QString)", "generateUniqueId()", "sendImage(JivVariant)",
                               "sendObservation(JivVariant)"})
        QVERIFY2(meta->indexOfMethod(method) >= 0, method);
}

// Loads by name the library this program is already linked to, then checks that the class still
// has the same factory and that an engine still comes out complete.
void TestTarnQualonEngine::linkedLibraryIsNotRegisteredTwice()
{
    // This test links the engine library; a host that loads it by name on top must find
    // it loaded and the registrations unchanged.
    const JivSerializationFactory* before = JivSerializationFactory::factory<JivSerialization::Void>("TarnQualonEngine");
    // Without this check two null factories would compare equal below and the test would pass with
    // nothing registered.
    QVERIFY(before);
    const JivPlugin plugin = JivEngine::loadPlugin(qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/plugins/libqualon.so"));
    QCOMPARE(plugin.name, QStringLiteral("TarnQualonPlugin"));
    QCOMPARE(plugin.version, QStringLiteral("2.0.0-beta-3"));
    // Compares the pointers: a second registration that replaced the factory would show up as
    // another address.
    QCOMPARE(JivSerializationFactory::factory<JivSerialization::Void>("TarnQualonEngine"), before);
    const JivClassInfoRegisterer* info = JivClassRegistry::find("TarnQualonEngine");
    QVERIFY(info);
    std::unique_ptr<TarnQualonEngine> another = newEngine();
    QVERIFY(another);
    // Twenty is the length of webChildren; a graph built twice or only in part would give another
    // number.
    QCOMPARE(another->childOperations().size(), qsizetype(20));
}

// "cabin" ends in the same three letters but is no folder named bin, so the engine has to compare
// the whole last part of the path, with its case.
void TestTarnQualonEngine::basePathDropsOnlyALowerCaseBin_data()
{
    QTest::addColumn<QString>("applicationPath");
    QTest::addColumn<QString>("basePath");
    QTest::newRow("bin") << "/opt/qualon/bin" << "/opt/qualon";
    QTest::newRow("BIN") << "/opt/qualon/BIN" << "/opt/qualon/BIN";
    QTest::newRow("no bin") << "/opt/qualon" << "/opt/qualon";
    QTest::newRow("cabin") << "/opt/cabin" << "/opt/cabin";
}

// No new engine is needed: basePath() and idFileName() are static and follow the application path
// set just before. cleanup() resets that path afterwards.
void TestTarnQualonEngine::basePathDropsOnlyALowerCaseBin()
{
    QFETCH(QString, applicationPath);
    QFETCH(QString, basePath);
    Jiv::setApplicationBasePath(applicationPath);
    QCOMPARE(TarnQualonEngine::basePath(), basePath);
    QCOMPARE(TarnQualonEngine::idFileName(), basePath + QStringLiteral("/config/unique.id"));
}

// Each row gives an address, the writer class it must lead to and the address read back. The last
// two differ in what they pin: the choice of writer, and the clean-up of the text.
void TestTarnQualonEngine::storageAddressChoosesTheWriter_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("writerClass"); // empty: no writer
    QTest::addColumn<QString>("readBack");

    QTest::newRow("folder") << "file:///data/reports/" << "TarnTextFileWriter" << "file:///data/reports/";
    // A missing final slash is added, so the address read back is one character longer than the
    // one written.
    QTest::newRow("folder without final slash") << "file:///data/reports" << "TarnTextFileWriter"
                                                << "file:///data/reports/";
    // With nothing after the prefix the path is empty, and here no slash is added: that would turn
    // "no folder" into the root folder.
    QTest::newRow("file:// alone") << "file://" << "TarnTextFileWriter" << "file://";
    // The prefix is matched with its case, so this address counts as a database address and is
    // kept as written.
    QTest::newRow("upper-case prefix") << "FILE:///data" << "TarnDatabaseWriter" << "FILE:///data";
    QTest::newRow("database") << "psql://inspector@db.local:5432/tarn" << "TarnDatabaseWriter"
                              << "psql://inspector@db.local:5432/tarn";
    QTest::newRow("empty") << "" << "" << "";
}

void TestTarnQualonEngine::storageAddressChoosesTheWriter()
{
    QFETCH(QString, uri);
    QFETCH(QString, writerClass);
    QFETCH(QString, readBack);
    TarnQualonEngine* engine = _engine.get();
    // A QPointer turns null when its object is deleted. Comparing raw addresses would not do,
    // since the new writer could be allocated where the old one was.
    const QPointer<JivOperation> oldWriter = engine->childOperation("databaseWriter");

    QVERIFY(engine->setProperty("databaseUri", uri));
    QCOMPARE(engine->databaseUri(), readBack);
    QCOMPARE(engine->property("databaseUri").toString(), readBack);
    JivOperation* writer = engine->childOperation("databaseWriter");
    if (writerClass.isEmpty()) {
        QVERIFY(!writer);
        // Without a writer its name, the last one in webChildren, is missing and all others keep
        // their places.
        QCOMPARE(childNames(engine), webChildren.mid(0, webChildren.size() - 1));
        // The final entry of each list is the link into databaseWriter, one for the observations
        // and one for the product ids; both must disappear with the writer.
        QCOMPARE(connections(engine), sorted(commonLinks.mid(0, commonLinks.size() - 1) + webLinks.mid(0, webLinks.size() - 1)));
        return;
    }
    QVERIFY(writer);
    QVERIFY(!oldWriter); // replaced, never reused
    QCOMPARE(QLatin1String(writer->jivMetaObject()->className), writerClass);
    QCOMPARE(childNames(engine), webChildren);
    QCOMPARE(connections(engine), sorted(commonLinks + webLinks));
    if (writerClass == QLatin1String("TarnTextFileWriter"))
        QCOMPARE(writer->property("path").toString(), readBack.mid(7));
}

// Switches between two database addresses, a folder, a third database and a second folder.
// Settings made on a writer must return with the next writer of the same kind, even when a writer
// of the other kind was in between.
void TestTarnQualonEngine::newWriterKeepsTheSettingsOfItsKind()
{
    TarnQualonEngine* engine = _engine.get();
    // Looks the writer up on every call, because each change of address replaces the object and a
    // stored pointer would dangle.
    const auto writer = [engine] { return engine->childOperation("databaseWriter"); };
    // The address must read back exactly as given, so folder addresses passed here need their
    // final slash. A failed check leaves only this lambda, not the test.
    const auto switchTo = [engine](const char* uri) {
        QVERIFY(engine->setDatabaseUri(QLatin1String(uri)));
        QCOMPARE(engine->databaseUri(), QLatin1String(uri));
    };
    const auto databaseSettings = [&writer] {
        return QList<int>{writer()->property("imageServerPort").toInt(), writer()->property("connectTimeout").toInt(),
                          writer()->property("saveInterval").toInt()};
    };
    switchTo("psql://inspector@db.local/first");
    QVERIFY(writer()->setProperty("imageServerPort", 8143));
    QVERIFY(writer()->setProperty("connectTimeout", 2));
    QVERIFY(writer()->setProperty("saveInterval", 4));

    // A new address of the same kind makes a new writer, and the three values set on the first one
    // must already be on it.
    switchTo("psql://inspector@db.local/second");
    QCOMPARE(databaseSettings(), QList<int>({8143, 2, 4}));
    // Report files start from their own defaults, and keep theirs in turn.
    switchTo("file:///srv/reports/");
    // 10 is the default of a new text-file writer; nothing from the database writer may show here.
    QCOMPARE(writer()->property("maxFiles").toInt(), 10);
    QVERIFY(writer()->setProperty("maxFiles", 3));
    // No database writer existed while reports went to files, so the values 8143, 2 and 4 must
    // have been kept outside the writers.
    switchTo("psql://inspector@other.local/third");
    QCOMPARE(databaseSettings(), QList<int>({8143, 2, 4}));
    switchTo("file:///srv/line2/");
    QCOMPARE(writer()->property("maxFiles").toInt(), 3);
    // The path belongs to the address, not to the kept settings: it follows the new folder while
    // maxFiles stays at 3.
    QCOMPARE(writer()->property("path").toString(), QStringLiteral("/srv/line2/"));
}

// Switches a web engine to sheets and checks what is taken out, what is added, how it is linked,
// and which settings and probes change. The other operations stay in their places.
void TestTarnQualonEngine::sheetModeReplacesTheWebInspector()
{
    TarnQualonEngine* engine = _engine.get();
    // Set before the switch, so the check further down shows that a sheet detector made later
    // receives the brightness the engine already has.
    engine->setProductBrightness(Tarn::ProductBrightness(0));
    QVERIFY(engine->setProperty("detectSheets", true));
    const JivOperation* detector = engine->childOperation("sheetDetector");
    QVERIFY(detector);
    engine->setDetectSheets(true); // a second time builds nothing new
    QCOMPARE(engine->childOperation("sheetDetector"), detector);
    QVERIFY(engine->detectSheets());

    QStringList expected = webChildren;
    for (const char* name : {"combiner", "ioInputOperation", "rollChanger"})
        expected.removeOne(QLatin1String(name));
    // The new detector is appended, so it comes after the writer, which survives the switch. The
    // expected list is the 16 common names, then databaseWriter, then sheetDetector: 18 in all.
    expected.insert(expected.indexOf("databaseWriter") + 1, QStringLiteral("sheetDetector"));
    QCOMPARE(childNames(engine), expected);

    QStringList links = commonLinks + sheetLinks;
    // The product ids of the sheets: the detector's own output when it has one, else
    // the sheet numbers (which are then also all the product classifier sees).
    if (detector->output("product id")) {
        links << "sheetDetector.product id -> productClassifier.product id"
              << "sheetDetector.product id -> databaseWriter.product id";
    } else {
        links << "sheetDetector.index -> productClassifier.product id";
    }
    QCOMPARE(connections(engine), sorted(links));

    QCOMPARE(detector->property("productBrightness").toInt(), 0);
    // Web mode uses 1000 here; the switch to sheets has to set -1, and the switch back must
    // restore 1000.
    QCOMPARE(engine->childOperation("productClassifier")->property("interval").toInt(), -1);
    QVERIFY(engine->imageProbe());
    QVERIFY(engine->observationProbe());
    QVERIFY(engine->sideEdgeProbe());
    QCOMPARE(engine->sideEdgeProbe()->output(), detector->output("end edge"));
    QVERIFY(engine->endEdgeProbe());
    QCOMPARE(engine->endEdgeProbe()->output(), engine->childOperation("edgeDetector")->output("edges"));
    QCOMPARE(engine->sideEdgeProbe()->connectionType(), Qt::DirectConnection);
    // Image, observation and the two edge probes make four. A probe left over from the web graph
    // would raise the count.
    QCOMPARE(engine->findChildren<JivProbeInput*>().size(), qsizetype(4));
}

// Settings are made on the web operations, the mode is switched to sheets and back, and the new
// operations must start from their defaults. Whoever needs such a setting after a change of mode
// has to set it again.
void TestTarnQualonEngine::backToWebModeMakesNewWebOperations()
{
    TarnQualonEngine* engine = _engine.get();
    // This setting is held by the combiner and the next one by the roll changer, two operations
    // that sheet mode removes.
    engine->setDefectsBlocked(true);
    engine->JivOperationCompound::setProperty("rollChanger.changesPerDay", 3);
    QVERIFY(engine->defectsBlocked());
    engine->setDetectSheets(true);
    QVERIFY(!engine->defectsBlocked());
    engine->setDefectsBlocked(true); // no combiner: nothing to block
    QVERIFY(!engine->defectsBlocked());

    engine->setDetectSheets(false);
    QVERIFY(!engine->detectSheets());
    // Only the first 16 children are compared in order. They are not touched by a change of mode,
    // while those after them are removed and made again.
    QCOMPARE(childNames(engine).mid(0, 16), webChildren.mid(0, 16));
    QVERIFY(!engine->childOperation("sheetDetector"));
    QVERIFY(!engine->defectsBlocked());
    // 0 instead of the 3 set above shows that the roll changer is a new object and not the old one
    // put back.
    QCOMPARE(engine->childOperation("rollChanger")->property("changesPerDay").toInt(), 0);
    // The writer takes the product ids of the new combiner.
    QCOMPARE(connections(engine), sorted(commonLinks + webLinks));
    QCOMPARE(engine->childOperation("productClassifier")->property("interval").toInt(), 1000);
    QVERIFY(!engine->sideEdgeProbe());
    QVERIFY(!engine->endEdgeProbe());
    // Back to the image and observation probes; the two edge probes must be gone from the object
    // tree, not merely cleared from their getters.
    QCOMPARE(engine->findChildren<JivProbeInput*>().size(), qsizetype(2));

    // Unchanged mode: nothing is rebuilt.
    const JivOperation* combiner = engine->childOperation("combiner");
    // Writing the mode the engine already has must return early. A rebuild would replace the
    // combiner and lose its settings, such as blocked defects.
    engine->setDetectSheets(false);
    QCOMPARE(engine->childOperation("combiner"), combiner);
}

// Values read from an engine that nobody has configured. A page shows these first, so a changed
// default in the engine or in one of its operations is noticed here.
void TestTarnQualonEngine::defaultsOfANewEngine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("version") << "version" << QVariant(QStringLiteral("3.3.0"));
    QTest::newRow("systemName") << "systemName" << QVariant(QString());
    QTest::newRow("maximumSpeed") << "maximumSpeed" << QVariant(5.0);
    QTest::newRow("maximumTriggerFrequency") << "maximumTriggerFrequency" << QVariant(9500);
    QTest::newRow("pixelSize") << "pixelSize" << QVariant(QSizeF(1.0, 1.0));
    QTest::newRow("detectSheets") << "detectSheets" << QVariant(false);
    QTest::newRow("edgeThreshold") << "edgeThreshold" << QVariant(0);
    QTest::newRow("edgeSafetyMargin") << "edgeSafetyMargin" << QVariant(0);
    QTest::newRow("edgeWindowWidth") << "edgeWindowWidth" << QVariant(100);
    QTest::newRow("leftEdgeTracked") << "leftEdgeTracked" << QVariant(true);
    QTest::newRow("rightEdgeTracked") << "rightEdgeTracked" << QVariant(true);
    QTest::newRow("leftEdgeMin") << "leftEdgeMin" << QVariant(0);
    QTest::newRow("rightEdgeMin") << "rightEdgeMin" << QVariant(0);
    QTest::newRow("leftEdgeMax") << "leftEdgeMax" << QVariant(-1);
    QTest::newRow("rightEdgeMax") << "rightEdgeMax" << QVariant(-1);
    QTest::newRow("thresholdingWindowSize") << "thresholdingWindowSize" << QVariant(QSize(5, -1));
    QTest::newRow("lowThreshold") << "lowThreshold" << QVariant(0.0);
    QTest::newRow("highThreshold") << "highThreshold" << QVariant(5.0);
    QTest::newRow("defectContextMargin") << "defectContextMargin" << QVariant(16);
    QTest::newRow("maxDefectsPerFrame") << "maxDefectsPerFrame" << QVariant(64);
    QTest::newRow("joiningDistance") << "joiningDistance" << QVariant(10.0);
    QTest::newRow("customDefectMeasureName") << "customDefectMeasureName" << QVariant(QString());
    QTest::newRow("imageUpdateInterval") << "imageUpdateInterval" << QVariant(1000);
    QTest::newRow("ioUpdateInterval") << "ioUpdateInterval" << QVariant(500);
    QTest::newRow("speedUpdateInterval") << "speedUpdateInterval" << QVariant(1000);
    // 8388608 is 8 x 1024 x 1024, written as an unsigned literal.
    QTest::newRow("defectBandwidth") << "defectBandwidth" << QVariant(8388608u);
    // No channels are configured yet, so the count is 0 and both lists below are empty.
    QTest::newRow("digitalOutputCount") << "digitalOutputCount" << QVariant(0);
    QTest::newRow("digitalOutputStates") << "digitalOutputStates" << QVariant(QVariantList());
    QTest::newRow("digitalOutputs") << "digitalOutputs" << QVariant(QVariantList());
    QTest::newRow("defectsBlocked") << "defectsBlocked" << QVariant(false);
    QTest::newRow("lanes") << "lanes" << QVariant(QVariantList());
}

void TestTarnQualonEngine::defaultsOfANewEngine()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    // The qualified call takes QObject's own lookup by declared name, past the framework's version
    // that also accepts dotted names of children. A name the engine does not declare comes back
    // invalid, which the next check reports.
    const QVariant actual = _engine->QObject::property(name.toLatin1().constData());
    QVERIFY2(actual.isValid(), qPrintable(name));
    QCOMPARE(actual, value);
}

// Each row names an engine property, a value, and the child with the properties that must receive
// it. The values differ from the defaults in the table above, so a setter that does nothing cannot
// pass.
void TestTarnQualonEngine::propertiesForwardToTheirOperation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("child");
    QTest::addColumn<QStringList>("childProperties");

    QTest::newRow("edgeThreshold") << "edgeThreshold" << QVariant(42) << "edgeDetector" << QStringList{"threshold"};
    // One margin on the engine stands for two on the edge detector, which is why the last column
    // is a list.
    QTest::newRow("edgeSafetyMargin") << "edgeSafetyMargin" << QVariant(7) << "edgeDetector"
                                      << QStringList{"leftSafetyMargin", "rightSafetyMargin"};
    QTest::newRow("edgeWindowWidth") << "edgeWindowWidth" << QVariant(33) << "edgeDetector" << QStringList{"windowWidth"};
    QTest::newRow("leftEdgeTracked") << "leftEdgeTracked" << QVariant(false) << "edgeDetector" << QStringList{"leftEnabled"};
    QTest::newRow("rightEdgeTracked") << "rightEdgeTracked" << QVariant(false) << "edgeDetector" << QStringList{"rightEnabled"};
    QTest::newRow("leftEdgeMin") << "leftEdgeMin" << QVariant(5) << "edgeDetector" << QStringList{"leftMin"};
    QTest::newRow("rightEdgeMin") << "rightEdgeMin" << QVariant(6) << "edgeDetector" << QStringList{"rightMin"};
    QTest::newRow("leftEdgeMax") << "leftEdgeMax" << QVariant(80) << "edgeDetector" << QStringList{"leftMax"};
    QTest::newRow("rightEdgeMax") << "rightEdgeMax" << QVariant(90) << "edgeDetector" << QStringList{"rightMax"};
    QTest::newRow("thresholdingWindowSize") << "thresholdingWindowSize" << QVariant(QSize(9, 3)) << "thresholdingDetector"
                                            << QStringList{"windowSize"};
    QTest::newRow("lowThreshold") << "lowThreshold" << QVariant(0.75) << "thresholdingDetector" << QStringList{"lowThreshold"};
    QTest::newRow("highThreshold") << "highThreshold" << QVariant(1.5) << "thresholdingDetector" << QStringList{"highThreshold"};
    QTest::newRow("defectContextMargin") << "defectContextMargin" << QVariant(4) << "thresholdingDetector"
                                         << QStringList{"contextMargin"};
    QTest::newRow("maxDefectsPerFrame") << "maxDefectsPerFrame" << QVariant(3) << "thresholdingDetector"
                                        << QStringList{"maxDefectsPerFrame"};
    QTest::newRow("joiningDistance") << "joiningDistance" << QVariant(2.5) << "detectionJoiner" << QStringList{"distance"};
    QTest::newRow("pixelSize") << "pixelSize" << QVariant(QSizeF(0.25, 0.5)) << "imageSource" << QStringList{"pixelSize"};
    QTest::newRow("lanes") << "lanes" << QVariant(QVariantList{100.0, 250.5}) << "laneMarker" << QStringList{"lanes"};
    QTest::newRow("defectsBlocked") << "defectsBlocked" << QVariant(true) << "combiner" << QStringList{"defectsBlocked"};
}

// Writes through the engine, reads the value directly from the child, then reads it through the
// engine again. Checking only the last would also pass if the engine kept a copy and never
// forwarded it.
void TestTarnQualonEngine::propertiesForwardToTheirOperation()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QString, child);
    QFETCH(QStringList, childProperties);
    TarnQualonEngine* engine = _engine.get();
    const QByteArray key = name.toLatin1();

    // By name, as the pages do it through the meta-object system.
    QVERIFY(engine->QObject::setProperty(key.constData(), value));
    for (const QString& property : childProperties)
        QCOMPARE(engine->childOperation(child)->property(property.toLatin1().constData()), value);
    QCOMPARE(engine->QObject::property(key.constData()), value);
}

// For the I/O and speed intervals, 0 to 99 is raised to 100. Below 0, all four properties refuse
// the write and keep their old value.
void TestTarnQualonEngine::ownIntervalsAreClamped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("taken");
    QTest::newRow("ioUpdateInterval 50") << "ioUpdateInterval" << 50 << 100 << true;
    QTest::newRow("ioUpdateInterval 100") << "ioUpdateInterval" << 100 << 100 << true;
    QTest::newRow("ioUpdateInterval 2500") << "ioUpdateInterval" << 2500 << 2500 << true;
    QTest::newRow("speedUpdateInterval 0") << "speedUpdateInterval" << 0 << 100 << true;
    // An interval below 0 means nothing: refused, the default stays.
    QTest::newRow("speedUpdateInterval -3") << "speedUpdateInterval" << -3 << 1000 << false;
    // This interval has no lower limit of 100: 0 is stored as it is and means that no image is
    // held back.
    QTest::newRow("imageUpdateInterval 0") << "imageUpdateInterval" << 0 << 0 << true;
    QTest::newRow("imageUpdateInterval -1") << "imageUpdateInterval" << -1 << 1000 << false;
    QTest::newRow("maximumTriggerFrequency 0") << "maximumTriggerFrequency" << 0 << 0 << true;
    QTest::newRow("maximumTriggerFrequency -1") << "maximumTriggerFrequency" << -1 << 9500 << false;
}

// Checks the stored value and the refusal together, since a raised value counts as taken and a
// refused one does not.
void TestTarnQualonEngine::ownIntervalsAreClamped()
{
    QFETCH(QString, name);
    QFETCH(int, written);
    QFETCH(int, stored);
    QFETCH(bool, taken);
    const QByteArray key = name.toLatin1();
    // Has to exist before the write, because it reports on refusals made during its lifetime.
    // QObject::setProperty() returns true even in the refused rows, so its result alone would not
    // show them.
    JivRefusal refusal;
    QVERIFY(_engine->QObject::setProperty(key.constData(), written)); // the int converted
    QCOMPARE(refusal.refused(), !taken);
    QCOMPARE(_engine->QObject::property(key.constData()).toInt(), stored);
}

// Edge threshold, safety margin and brightness are written to the edge detector and, while there
// is one, to the sheet detector as well. Threshold values set before the switch do not reach the
// new detector.
void TestTarnQualonEngine::edgeSettingsReachTheSheetDetectorInSheetModeOnly()
{
    TarnQualonEngine* engine = _engine.get();
    JivOperation* edges = engine->childOperation("edgeDetector");
    // Written in web mode, so only the edge detector gets the 30; the sheet detector made next
    // reads its own 50.
    engine->setEdgeThreshold(30);
    engine->setDetectSheets(true);
    JivOperation* sheets = engine->childOperation("sheetDetector");
    // A new sheet detector keeps its own threshold and margin; only the brightness is copied.
    QCOMPARE(sheets->property("threshold").toInt(), 50);

    engine->setEdgeThreshold(12);
    // One call fills three child properties: safetyMargin on the sheet detector, and the left and
    // right margins on the edge detector.
    engine->setEdgeSafetyMargin(4);
    engine->setProductBrightness(Tarn::ProductBrightness(0));
    QCOMPARE(edges->property("threshold").toInt(), 12);
    QCOMPARE(sheets->property("threshold").toInt(), 12);
    QCOMPARE(sheets->property("safetyMargin").toInt(), 4);
    QCOMPARE(edges->property("leftSafetyMargin").toInt(), 4);
    QCOMPARE(edges->property("rightSafetyMargin").toInt(), 4);
    QCOMPARE(sheets->property("productBrightness").toInt(), 0);
    QCOMPARE(int(engine->productBrightness()), 0);
    QCOMPARE(engine->edgeSafetyMargin(), 4);
}

// Camera settings are held by the driver, not by the engine. The test writes through the engine
// and reads from the driver, or the other way round for values the camera reports.
void TestTarnQualonEngine::cameraSettingsReachTheDriver()
{
    TarnQualonEngine* engine = _engine.get();
    EngineTestDriver* camera = useTestCamera(engine);
    QVERIFY(camera);
    // The image source had no driver at creation; the driver keeps its own value.
    QCOMPARE(engine->cameraType(), 7);
    QCOMPARE(engine->resolution(), QSize(2048, 1024));

    // freeRun is a view of the driver's trigger mode: mode 2 reads as true and is written for
    // true, mode 1 is written for false.
    QVERIFY(!engine->freeRun());
    QVERIFY(engine->setProperty("freeRun", true));
    QCOMPARE(camera->triggerMode(), 2);
    QVERIFY(engine->freeRun());
    engine->setFreeRun(false);
    QCOMPARE(camera->triggerMode(), 1);

    QVERIFY(engine->setProperty("exposureTime", 250));
    QCOMPARE(camera->exposureTime(), 250);
    QVERIFY(engine->setProperty("exposurePeriod", 125));
    QCOMPARE(camera->exposurePeriod(), 125);
    QVERIFY(engine->setProperty("gain", 0.75));
    QCOMPARE(camera->gain(), 0.75);
    QVERIFY(engine->setProperty("triggerRate", 0.5));
    QCOMPARE(camera->triggerRate(), 0.5);
    QCOMPARE(engine->triggerRate(), 0.5);
    // Set on the driver, so this checks the way back: the engine must ask the camera and not
    // return a remembered number.
    camera->setInputPulseFrequency(1234.0);
    QCOMPARE(engine->encoderPulseFrequency(), 1234.0);
    QVERIFY(engine->setProperty("frameRect", QRect(16, 0, 128, 32)));
    QCOMPARE(camera->frameRect(), QRect(16, 0, 128, 32));
    // The size is taken from the frame rectangle set just before, (16, 0) 128 x 32; its position
    // plays no part.
    QCOMPARE(engine->frameSize(), QSize(128, 32));
}

// A side of 0 or less means "leave as it is". From 256 x 64, the size (0, 200) gives 256 x 200 and
// (300, -1) gives 300 x 64; the corner stays at (8, 4).
void TestTarnQualonEngine::frameSizeChangesOnlyPositiveSides_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("taken");
    // From the frame rectangle (8, 4) 256 x 64.
    QTest::newRow("height only") << QSize(0, 200) << QRect(8, 4, 256, 200) << true;
    QTest::newRow("width only") << QSize(300, -1) << QRect(8, 4, 300, 64) << true;
    QTest::newRow("both") << QSize(100, 50) << QRect(8, 4, 100, 50) << true;
    // A size that changes no side asks for nothing: refused, not answered as done.
    QTest::newRow("neither") << QSize(0, 0) << QRect(8, 4, 256, 64) << false;
    QTest::newRow("neither, negative") << QSize(-1, -1) << QRect(8, 4, 256, 64) << false;
}

void TestTarnQualonEngine::frameSizeChangesOnlyPositiveSides()
{
    QFETCH(QSize, size);
    QFETCH(QRect, rect);
    QFETCH(bool, taken);
    EngineTestDriver* camera = useTestCamera(_engine.get());
    // A known starting rectangle with a corner other than (0, 0), so that a setter resetting the
    // position would be noticed.
    camera->setFrameRect(QRect(8, 4, 256, 64));
    JivRefusal refusal;
    // The engine's own setProperty() returns false for a refused value, unlike the QObject version
    // used in the interval test, so the result and the refusal must agree here.
    QCOMPARE(_engine->setProperty("frameSize", size), taken);
    QCOMPARE(refusal.refused(), !taken);
    QCOMPARE(camera->frameRect(), rect);
}

void TestTarnQualonEngine::currentSpeed_data()
{
    QTest::addColumn<bool>("freeRun");
    QTest::addColumn<int>("exposurePeriod");
    QTest::addColumn<double>("pulseFrequency");
    QTest::addColumn<double>("triggerRate");
    QTest::addColumn<double>("pixelHeight");
    QTest::addColumn<double>("speed");
    // In free run one line is taken per exposure period: 0.1 mm in 100 us is 1 m/s. Pulse
    // frequency and trigger rate are 0 here and must not matter.
    QTest::newRow("free run, 100 us, 0.1 mm") << true << 100 << 0.0 << 0.0 << 0.1 << 1.0;
    // Triggered lines come at pulse frequency times rate: 2000 x 0.5 = 1000 lines per second of
    // 0.1 mm each, so 100 mm/s or 0.1 m/s. The period of 500 must not matter.
    QTest::newRow("triggered, 2000 Hz, rate 0.5, 0.1 mm") << false << 500 << 2000.0 << 0.5 << 0.1 << 0.1;
    // A period of 0 would mean a division by zero; the speed must be 0. The pulse values are set
    // on purpose: falling back on them would give 0.2.
    QTest::newRow("free run without exposure period") << true << 0 << 2000.0 << 1.0 << 0.1 << 0.0;
    QTest::newRow("free run, negative exposure period") << true << -20 << 2000.0 << 1.0 << 0.1 << 0.0;
    QTest::newRow("triggered, no pulses") << false << 0 << 0.0 << 1.0 << 0.1 << 0.0;
}

// The driver is set up directly, so each row controls all the inputs of the calculation.
void TestTarnQualonEngine::currentSpeed()
{
    QFETCH(bool, freeRun);
    QFETCH(int, exposurePeriod);
    QFETCH(double, pulseFrequency);
    QFETCH(double, triggerRate);
    QFETCH(double, pixelHeight);
    QFETCH(double, speed);
    TarnQualonEngine* engine = _engine.get();
    EngineTestDriver* camera = useTestCamera(engine);
    camera->setTriggerMode(freeRun ? 2 : 1);
    camera->setExposurePeriod(exposurePeriod);
    camera->setInputPulseFrequency(pulseFrequency);
    camera->setTriggerRate(triggerRate);
    // Width and height differ, so using the wrong side is caught: a width of 0.3 would turn the
    // first row's 1.0 into 3.0.
    engine->setPixelSize(QSizeF(0.3, pixelHeight));
    // QCOMPARE on doubles allows for rounding, but against 0.0 it accepts nothing except zero, so
    // the rows without movement are exact.
    QCOMPARE(engine->currentSpeed(), speed);
    QCOMPARE(engine->property("currentSpeed").toDouble(), speed);
}

// The measure is copied when it is set and again on each read. A caller can therefore change or
// release its own object without touching the one in the graph, and changes to a copy take effect
// only after setting it again.
void TestTarnQualonEngine::customMeasureIsAlwaysACopy()
{
    TarnQualonEngine* engine = _engine.get();
    QVERIFY(!engine->customDefectMeasure());

    JivOperationPtr measure(JivKeel::createResource<JivOperation>("TarnDefectShadeMeasure"));
    QVERIFY(measure);
    engine->setCustomDefectMeasure(measure);
    // Reads the object that the graph really uses from the child operation, to compare its address
    // with the one passed in and with the copies handed out.
    const QVariant held = engine->childOperation("defectImageMeasure")->property("measure");
    QVERIFY(held.value<JivOperation*>());
    QVERIFY(held.value<JivOperation*>() != measure.data());

    const JivOperationPtr first = engine->customDefectMeasure();
    const JivOperationPtr second = engine->customDefectMeasure();
    QVERIFY(first && second);
    QVERIFY(first.data() != second.data());
    QVERIFY(first.data() != held.value<JivOperation*>());
    // Different addresses alone would not show that it is a copy of the measure; the class has to
    // match too.
    QCOMPARE(QLatin1String(first->jivMetaObject()->className), QLatin1String("TarnDefectShadeMeasure"));

    // A null pointer removes the measure, and the getter then returns null again instead of an
    // empty operation.
    engine->setCustomDefectMeasure(JivOperationPtr());
    QVERIFY(!engine->customDefectMeasure());
    // The name is kept by itself: it can be set and read back while no measure is held.
    engine->setCustomDefectMeasureName(QStringLiteral("shade of grey"));
    QCOMPARE(engine->property("customDefectMeasureName").toString(), QStringLiteral("shade of grey"));
}

// The two classifiers carry different class names, so a setter that writes to the wrong operation
// is seen. One is set by property name and the other by its setter to cover both ways in.
void TestTarnQualonEngine::classifiersReachTheirOperations()
{
    TarnQualonEngine* engine = _engine.get();
    QVERIFY(engine->defectRuleClassifier().classInfos().isEmpty());
    const TarnRuleClassifier defects = classifierWithClass(QStringLiteral("Hole"));
    const TarnRuleClassifier products = classifierWithClass(QStringLiteral("Reject"));
    QVERIFY(engine->setProperty("defectRuleClassifier", QVariant::fromValue(defects)));
    engine->setProductRuleClassifier(products);

    // value(0) gives a default entry when there is none, so a classifier that never arrived fails
    // the comparison without reading past the end.
    QCOMPARE(engine->childOperation("defectClassifier")->property("ruleClassifier").value<TarnRuleClassifier>().classInfos().value(0).name(),
             QStringLiteral("Hole"));
    QCOMPARE(engine->childOperation("productClassifier")->property("ruleClassifier").value<TarnRuleClassifier>().classInfos().value(0).name(),
             QStringLiteral("Reject"));
    QCOMPARE(engine->defectRuleClassifier().classInfos().value(0).name(), QStringLiteral("Hole"));
    QCOMPARE(engine->property("productRuleClassifier").value<TarnRuleClassifier>().classInfos().value(0).name(),
             QStringLiteral("Reject"));

    // The text-file writer declares no classifier properties, and nothing is made up.
    QVERIFY(!engine->childOperation("databaseWriter")->property("defectRuleClassifier").isValid());
    // With the writer removed, the setter has one receiver fewer and must still update the graph.
    engine->setDatabaseUri(QString());
    engine->setDefectRuleClassifier(classifierWithClass(QStringLiteral("Spot")));
    QCOMPARE(engine->defectRuleClassifier().classInfos().value(0).name(), QStringLiteral("Spot"));
}

// The three channels are a complete map, one with neither key, and one with a width of 0 plus a
// foreign key. Missing keys take the defaults of TarnOutputInfo, while a width of 0 is kept as 0.
void TestTarnQualonEngine::digitalOutputsMapToChannelConfigurations()
{
    TarnQualonEngine* engine = _engine.get();
    // The qualified call reaches a property of a child by its dotted name, here the channel list
    // of the digital outputs.
    QVERIFY(engine->JivOperationCompound::setProperty(
        "ioOutputOperation.channelConfigs",
        QVariantList{channel("Warning", 250), channel(QString(), -1), channel("Horn", 0, QStringLiteral("extra"))}));
    QCOMPARE(engine->digitalOutputCount(), 3);
    const QVariantList outputs = engine->digitalOutputs();
    QCOMPARE(outputs.size(), qsizetype(3));
    QStringList names;
    QList<int> durations;
    for (const QVariant& item : outputs) {
        // The exact type is checked first, because value() on a variant of another type would
        // return a default object and hide the mistake.
        QCOMPARE(item.metaType(), QMetaType::fromType<TarnOutputInfo>());
        names.append(item.value<TarnOutputInfo>().name());
        durations.append(item.value<TarnOutputInfo>().duration());
    }
    QCOMPARE(names, QStringList({"Warning", TarnOutputInfo().name(), "Horn"}));
    // The line before would accept any default name, as long as both sides use it; this one fixes
    // the text.
    QCOMPARE(TarnOutputInfo().name(), QStringLiteral("Undefined"));
    QCOMPARE(durations, QList<int>({250, 100, 0}));
}

// The number of channels belongs to the output operation. A list that is too short changes only
// the first channels, one that is too long is cut off, and an empty one changes nothing.
void TestTarnQualonEngine::setDigitalOutputsKeepsTheChannelCount_data()
{
    QTest::addColumn<QVariantList>("infos");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("widths");

    QTest::newRow("two of four") << QVariantList{outputInfo("A", 10), outputInfo("B", 0)}
                                 << QStringList{"A", "B", "c2", "c3"} << QList<int>{10, 0, 102, 103};
    QTest::newRow("six for four") << QVariantList{outputInfo("A", 1), outputInfo("B", 2), outputInfo("C", 3),
                                                  outputInfo("D", 4), outputInfo("E", 5), outputInfo("F", 6)}
                                  << QStringList{"A", "B", "C", "D"} << QList<int>{1, 2, 3, 4};
    // The first item is no output description and still counts for its position, so channel 0 gets
    // the defaults. Its width was 100 before as well, so only the name "Undefined" shows that it
    // was overwritten.
    QTest::newRow("an item of another type") << QVariantList{QVariant(5), outputInfo("B", 20)}
                                             << QStringList{"Undefined", "B", "c2", "c3"} << QList<int>{100, 20, 102, 103};
    QTest::newRow("none") << QVariantList{} << QStringList{"c0", "c1", "c2", "c3"} << QList<int>{100, 101, 102, 103};
}

void TestTarnQualonEngine::setDigitalOutputsKeepsTheChannelCount()
{
    QFETCH(QVariantList, infos);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, widths);
    TarnQualonEngine* engine = _engine.get();
    QVariantList configs;
    // Makes c0 to c3 with widths 100 to 103. Each channel can be recognised by name and width, and
    // each carries the key "wiring" that must survive the write.
    for (int c = 0; c < 4; ++c)
        configs.append(channel(QStringLiteral("c%1").arg(c), 100 + c, QStringLiteral("wiring")));
    QVERIFY(engine->JivOperationCompound::setProperty("ioOutputOperation.channelConfigs", configs));

    QVERIFY(engine->setProperty("digitalOutputs", infos));
    // Reads the maps of the output operation itself, because the engine's digitalOutputs would not
    // show the foreign keys.
    const QVariantList result = engine->JivOperationCompound::property("ioOutputOperation.channelConfigs").toList();
    QCOMPARE(result.size(), qsizetype(4));
    QStringList resultNames;
    QList<int> resultWidths;
    for (const QVariant& item : result) {
        const QVariantMap map = item.toMap();
        resultNames.append(map.value("channelName").toString());
        resultWidths.append(map.value("pulseWidth").toInt());
        QCOMPARE(map.value("wiring").toInt(), 17); // other keys stay
    }
    QCOMPARE(resultNames, names);
    QCOMPARE(resultWidths, widths);
    QCOMPARE(engine->digitalOutputCount(), 4);
}

// A state combines kind and level: pulse channels, with a width above 0, read 0 or 1, and latching
// channels, with width 0, read 2 or 3. Switching on channels 0 and 1 turns {0, 2, 2, 0} into {1,
// 3, 2, 0}.
void TestTarnQualonEngine::outputStatesOfTheChannels()
{
    TarnQualonEngine* engine = _engine.get();
    // The width of 100000 keeps channel 0 on through all the checks below; a short pulse could end
    // between two reads.
    QVERIFY(engine->JivOperationCompound::setProperty("ioOutputOperation.channelConfigs",
                                                      QVariantList{channel("pulse", 100000), channel("latch", 0),
                                                                   channel("idle", 0), channel("off", 50)}));
    QCOMPARE(engine->digitalOutputStates(), QVariantList({0, 2, 2, 0}));
    QVERIFY(QMetaObject::invokeMethod(engine, "setDigitalOutputState", Qt::DirectConnection, Q_ARG(int, 0), Q_ARG(bool, true)));
    engine->setDigitalOutputState(1, true);
    QCOMPARE(engine->digitalOutputStates(), QVariantList({1, 3, 2, 0}));
    QCOMPARE(engine->property("digitalOutputStates").toList(), QVariantList({1, 3, 2, 0}));
    // Acknowledged.
    engine->setDigitalOutputState(1, false);
    QCOMPARE(engine->digitalOutputStates(), QVariantList({1, 2, 2, 0}));
    // A channel that does not exist changes nothing.
    engine->setDigitalOutputState(9, true);
    QCOMPARE(engine->digitalOutputStates(), QVariantList({1, 2, 2, 0}));
}

// A code goes to the writer for any product, but to the product classifier only if the product is
// that of the last observation. The classifier derives later codes from its value, so a late
// correction for an older product must not change it.
void TestTarnQualonEngine::productCodeOfTheCurrentProductOnly()
{
    TarnQualonEngine* engine = _engine.get();
    QTemporaryDir reports;
    engine->setDatabaseUri(QStringLiteral("file://") + reports.path());
    // The writer takes its folder when it starts.
    useTestCamera(engine);
    // The short run is needed for the writer: it takes up the new folder at the start, and the
    // code files checked below are written after the stop.
    QVERIFY(start(engine));
    QVERIFY(stop(engine));
    const Tarn::ProductId earlier = 1711848600250LL;
    const Tarn::ProductId current = 1711848660250LL;
    // A known starting code, so that each later comparison shows whether the classifier was
    // written to.
    engine->JivOperationCompound::setProperty("productClassifier.productCode", QStringLiteral("LOT-7"));

    // The order of delivery decides which product is current: the one delivered second.
    deliverObservation(engine, productObservation(earlier));
    deliverObservation(engine, productObservation(current));
    // The product of the last observation sets the code the classifier counts on from.
    QVERIFY(QMetaObject::invokeMethod(engine, "setProductCode", Qt::DirectConnection, Q_ARG(Tarn::ProductId, current),
                                      Q_ARG(QString, QStringLiteral("ROLL-100"))));
    QCOMPARE(engine->JivOperationCompound::property("productClassifier.productCode").toString(), QStringLiteral("ROLL-100"));
    // An earlier product: only the writer hears of it.
    engine->setProductCode(earlier, QStringLiteral("ROLL-099"));
    QCOMPARE(engine->JivOperationCompound::property("productClassifier.productCode").toString(), QStringLiteral("ROLL-100"));

    // Both codes must be on disk, each in a file named after its product id, although only one of
    // them reached the classifier.
    for (const auto& [id, code] : {std::pair{earlier, QByteArray("ROLL-099")}, std::pair{current, QByteArray("ROLL-100")}}) {
        QFile file(QDir(reports.path()).filePath(Tarn::toString(id) + QStringLiteral("_code.txt")));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QCOMPARE(file.readAll(), code);
    }

    // A dropped side edge still makes its product the current one.
    TarnSideEdgeObservation edge;
    edge.setProductId(earlier);
    // Two side edges in direct succession, of which no more than one per second is let through.
    // The product id has to be noted before that decision. The older id also shows that the last
    // observation counts, not the highest id.
    deliverObservation(engine, JivVariant::fromValue(edge, Tarn::SideEdgeObservation));
    deliverObservation(engine, JivVariant::fromValue(edge, Tarn::SideEdgeObservation));
    engine->setProductCode(earlier, QStringLiteral("ROLL-098"));
    QCOMPARE(engine->JivOperationCompound::property("productClassifier.productCode").toString(), QStringLiteral("ROLL-098"));

    // Without a writer the code reaches only the graph.
    engine->setDatabaseUri(QString());
    engine->setProductCode(earlier, QStringLiteral("ROLL-097"));
    QCOMPARE(engine->JivOperationCompound::property("productClassifier.productCode").toString(), QStringLiteral("ROLL-097"));
}

// Two engines with the same base path draw ids in turn from one counter file. Separate counters
// would give 0, 0, 1, 1, 2, 2 instead of 0 to 5.
void TestTarnQualonEngine::uniqueIdsSharedByEngines()
{
    // The counter is kept in the config folder, which does not exist yet in the new temporary
    // folder.
    QVERIFY(QDir().mkpath(_base->path() + QStringLiteral("/config")));
    std::unique_ptr<TarnQualonEngine> other = newEngine();
    QVERIFY(other);
    QList<int> ids;
    for (int i = 0; i < 3; ++i) {
        // Starts from a value that is not expected as an id, so a call that never writes its
        // result shows up in the list.
        int id = -2;
        QVERIFY(QMetaObject::invokeMethod(_engine.get(), "generateUniqueId", Qt::DirectConnection, Q_RETURN_ARG(int, id)));
        ids.append(id);
        QVERIFY(QMetaObject::invokeMethod(other.get(), "generateUniqueId", Qt::DirectConnection, Q_RETURN_ARG(int, id)));
        ids.append(id);
    }
    QCOMPARE(ids, QList<int>({0, 1, 2, 3, 4, 5}));
    QFile file(_base->path() + QStringLiteral("/config/unique.id"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds the last id given out, not the next one: after 0 to 5 it reads 5.
    QCOMPARE(file.readAll(), QByteArray("5"));
}

// Calls engine functions whose child operation is missing. Getters must return 0 or an empty list,
// and setters must return without effect; a null child would otherwise crash the host.
void TestTarnQualonEngine::commandsWithoutTheirOperationDoNothing()
{
    TarnQualonEngine* engine = _engine.get();
    // Deleting a child takes it out of the engine's object tree, so the engine finds no output
    // operation from here on.
    delete engine->childOperation("ioOutputOperation");
    QCOMPARE(engine->digitalOutputCount(), 0);
    QCOMPARE(engine->digitalOutputs(), QVariantList());
    QCOMPARE(engine->digitalOutputStates(), QVariantList());
    engine->setDigitalOutputs(QVariantList{outputInfo("A", 1)});
    engine->setDigitalOutputState(0, true);

    // Sheet mode has no roll changer: a new roll is nothing.
    engine->setDetectSheets(true);
    engine->changeRoll();
    // Lets anything that changeRoll() may have queued run before the last check, so a late failure
    // still falls within this test.
    QCoreApplication::processEvents();
    QVERIFY(engine->detectSheets());
}

QTEST_MAIN(TestTarnQualonEngine)
#include "tst_tarnqualonengine.moc"
