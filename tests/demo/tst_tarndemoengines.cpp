// The demonstration plug-in: what loading it registers, the presets of its three
// engines (and of the emulator engine under them), the plastic film's preset
// classifier, the demonstration pictures, and the archive form of the engines.
#include "tests/demo/demotestenvironment.h"

#include "platform/core/registry/jivclassregistry.h"
#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "core/tarn.h"
#include "core/observation/tarnlocationobservation.h"
#include "core/classification/tarnoutputinfo.h"
#include "core/classification/tarnruleclassifier.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <cmath>
#include <memory>

namespace {
// The caller owns the engine. A name the registry cannot make gives null, which
// emulatorEngineNotRegistered relies on.
std::unique_ptr<JivEngine> createEngine(const QString& className)
{
    return std::unique_ptr<JivEngine>(JivKeel::createResource<JivEngine>(className));
}

// The value converted to the type of the expected one (enums to int and the like).
bool sameValue(QVariant actual, const QVariant& expected)
{
    // The expected value's type picks the comparison. The tolerance is absolute: 1e-9 absorbs
    // rounding, yet an expected 3.3333 would still reject 10/3, which is about 0.00003 away.
    if (expected.typeId() == QMetaType::Double)
        return actual.canConvert<double>() && qAbs(actual.toDouble() - expected.toDouble()) < 1e-9;
    // The argument is taken by value because convert() changes it in place. A failed conversion
    // returns false and ends the expression, so an invalid variant does not match.
    return actual.convert(expected.metaType()) && actual == expected;
}

// German for the texts of the demonstration, by translation context.
class GermanTranslator : public QTranslator
{
public:
    // The base class reports an empty translator when no file was loaded, and installTranslator()
    // then returns false. namesTranslatedAtConstruction verifies that return value.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        // The context is part of the key, so the output names are found under TarnEmulatorEngine
        // and the defect classes under TarnPlasticDemoEngine, even when one object asks for both.
        const QByteArray key = QByteArray(context) + '/' + source;
        static const QHash<QByteArray, QString> texts{
            {"TarnEmulatorEngine/Red light", QStringLiteral("Rotes Licht")},
            {"TarnEmulatorEngine/Yellow light", QStringLiteral("Gelbes Licht")},
            {"TarnPlasticDemoEngine/Lump", QStringLiteral("Klumpen")},
            {"TarnPlasticDemoEngine/Gel", QStringLiteral("Gelkorn")},
        };
        // A text missing from the table gives a null string, on which Qt falls back to the source
        // text. "Burnt" has no entry and so stays "Burnt".
        return texts.value(key);
    }
};

// Each string serves both as the registry key and as the class name the finished object must
// report.
const char* const engineNames[] = {"TarnPlasticDemoEngine", "TarnGypsumDemoEngine", "TarnNonWovenDemoEngine"};
} // namespace

// Qt Test calls initTestCase first, then the other slots in the order declared here, running a
// slot once for each row of its _data partner. The slots share no engine: each makes its own, so
// values changed in one cannot reach another.
class TestTarnDemoEngines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pluginIdentity();
    void enginesRegistered();
    void emulatorEngineNotRegistered();
    void archiveFactoryMakesEmptyEngine();
    void presets_data();
    void presets();
    void simulatorSetUp_data();
    void simulatorSetUp();
    void emulatedOutputs();
    void namesTranslatedAtConstruction();
    void plasticClassifierClasses();
    void plasticClassification_data();
    void plasticClassification();
    void pictureTrees_data();
    void pictureTrees();
    void pictureKinds();
    void homePagePictures();
    void archiveKeepsValuesNotPresets_data();
    void archiveKeepsValuesNotPresets();
    void archiveWithUnknownChildClassFails();
};

void TestTarnDemoEngines::initTestCase()
{
    // Only the loading matters here; the engines must be registered before a later slot asks for
    // them by name.
    DemoTestEnvironment::setUp();
}

void TestTarnDemoEngines::pluginIdentity()
{
    // The record sits in a function-local static, so this second call returns the stored result
    // and loads nothing again.
    const JivPlugin& plugin = DemoTestEnvironment::setUp();
    QCOMPARE(plugin.name, QStringLiteral("TarnDemoPlugin"));
    QCOMPARE(plugin.version, QStringLiteral("2.0.0-beta-3"));
}

void TestTarnDemoEngines::enginesRegistered()
{
    for (const char* name : engineNames) {
        // A non-negative offset means that the registry knows the class as a JivEngine;
        // emulatorEngineNotRegistered expects a negative one for a class it does not know.
        QVERIFY2(JivKeel::pointerOffset("JivEngine", name) >= 0, name);
        // The two factories are registered separately by archive type, so finding one says nothing
        // about the other. The input archive's one is used in archiveFactoryMakesEmptyEngine.
        QVERIFY(JivSerializationFactory::factory<JivSerialization::Void>(name));
        QVERIFY(JivSerializationFactory::factory<JivGenericInputArchive>(name));
        std::unique_ptr<JivEngine> engine = createEngine(QLatin1String(name));
        QVERIFY2(engine, name);
        // Both type systems must name the most derived class. Qt, for one, reports the nearest
        // ancestor that has Q_OBJECT when the class itself lacks it.
        QCOMPARE(QByteArray(engine->metaObject()->className()), QByteArray(name));
        QCOMPARE(QByteArray(engine->jivMetaObject()->className), QByteArray(name));
    }
}

void TestTarnDemoEngines::emulatorEngineNotRegistered()
{
    // The base engine must be out of reach by every route that enginesRegistered uses: both
    // factories, the pointer offset and creation by name.
    QVERIFY(!JivSerializationFactory::factory<JivSerialization::Void>("TarnEmulatorEngine"));
    QVERIFY(!JivSerializationFactory::factory<JivGenericInputArchive>("TarnEmulatorEngine"));
    QVERIFY(JivKeel::pointerOffset("JivEngine", "TarnEmulatorEngine") < 0);
    QVERIFY(!createEngine(QStringLiteral("TarnEmulatorEngine")));
}

void TestTarnDemoEngines::archiveFactoryMakesEmptyEngine()
{
    for (const char* name : engineNames) {
        JivSerializationFactory* factory = JivSerializationFactory::factory<JivGenericInputArchive>(name);
        QVERIFY(factory);
        // createAs() hands over a raw pointer that the test must delete, while the factory itself
        // is only borrowed and must not be deleted.
        std::unique_ptr<JivEngine> engine(factory->createAs<JivEngine>(nullptr));
        QVERIFY(engine);
        // This differs from createEngine, whose engines already answer for presets such as
        // edgeDetector.windowWidth. Here the child list has to be empty until an archive supplies
        // it.
        QVERIFY2(engine->childOperations().isEmpty(), "no presets before an archive fills it");
    }
}

void TestTarnDemoEngines::presets_data()
{
    // Each row becomes one run of presets() on a newly made engine, so the order of the rows has
    // no effect. The type put into "value" matters, since sameValue compares by it.
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("value");

    const QString p = QStringLiteral("TarnPlasticDemoEngine");
    const QString g = QStringLiteral("TarnGypsumDemoEngine");
    const QString n = QStringLiteral("TarnNonWovenDemoEngine");
    const QColor white(255, 255, 255, 255);
    const QColor black(0, 0, 0, 255);
    // The tag is five letters of the class name after "Tarn", then the property:
    // "TarnPlasticDemoEngine" with "maximumSpeed" gives "Plast maximumSpeed". A property listed
    // twice for one engine would give two rows the same tag.
    const auto row = [](const QString& engine, const char* name, const QVariant& value) {
        QTest::newRow(qPrintable(engine.mid(4, 5) + QLatin1Char(' ') + QLatin1String(name)))
            << engine << QByteArray(name) << value;
    };
    // The emulated camera of the plastic and gypsum engines: their material's tile and
    // defect pictures, one colour for background and border, ten frame buffers.
    const auto tiledDriverRows = [&row](const QString& engine, const QString& material, const QColor& colour,
                                        double defectProbability, int leftEdgeLimit) {
        // The ":/" prefix selects Qt's resource system, so "plastic" leads to
        // ":/plastic/background.jpg". The material name must match the resource folder that
        // pictureTrees and pictureKinds read.
        const QString folder = QStringLiteral(":/") + material;
        row(engine, "imageSource.driver.textureGeneratorName", QStringLiteral("JivTiledImageGenerator"));
        row(engine, "imageSource.driver.textureGenerator.tileFileName", folder + QStringLiteral("/background.jpg"));
        row(engine, "imageSource.driver.backgroundColor", colour);
        row(engine, "imageSource.driver.borderColor", colour);
        row(engine, "imageSource.driver.defectImagePattern", folder + QStringLiteral("/defects/*.png"));
        row(engine, "imageSource.driver.defectProbability", defectProbability);
        row(engine, "imageSource.driver.frameBufferCount", 10);
        row(engine, "imageSource.driver.leftEdgeLimit", leftEdgeLimit);
    };

    // The enum is stored as a plain int, and sameValue then converts the engine's own value to int
    // before comparing.
    row(p, "edgeDetector.productBrightness", int(Tarn::DarkerThanBackground));
    row(p, "imageSource.pixelSize", QSizeF(0.4, 0.4));
    // The edge detector's own margins come after the engine setter's 5.
    row(p, "edgeSafetyMargin", 10);
    // The right margin is read from the detector itself, next to the engine's edgeSafetyMargin;
    // both must be 10 here, while the other two engines expect an edgeSafetyMargin of 5.
    row(p, "edgeDetector.rightSafetyMargin", 10);
    row(p, "thresholdingDetector.lowThreshold", 0.9);
    row(p, "thresholdingDetector.highThreshold", 5.0);
    row(p, "maximumSpeed", 3.3333);
    row(p, "edgeDetector.windowWidth", 30);
    row(p, "edgeDetector.leftEnabled", true);
    row(p, "edgeDetector.rightEnabled", true);
    row(p, "edgeDetector.threshold", 0.0);
    row(p, "thresholdingDetector.windowSize", QSize(5, -1));
    row(p, "imageSource.driver.maxResolution", QSize(2048, 1024));
    // The frame has the full width of maxResolution but half its height, 512 of 1024 lines. That
    // is also the size of the plastic tile in pictureKinds.
    row(p, "imageSource.driver.frameSize", QSize(2048, 512));
    // The probability is a hundredth of the gypsum engine's 0.005, but still far above the 1e-9
    // tolerance of sameValue, so a preset of zero would fail.
    tiledDriverRows(p, QStringLiteral("plastic"), white, 0.00005, 300);
    row(p, "imageSource.driver.rightEdgeLimit", 300);
    row(p, "imageSource.driver.edgeElasticity", 0.01);
    row(p, "imageSource.driver.inputPulseFrequency", 2000);
    row(p, "imageSource.driver.baseExposureTime", 100);
    row(p, "detectionJoiner.delay", 1000);

    row(g, "edgeDetector.productBrightness", int(Tarn::BrighterThanBackground));
    row(g, "imageSource.pixelSize", QSizeF(0.4, 0.4));
    row(g, "edgeSafetyMargin", 5);
    row(g, "thresholdingDetector.lowThreshold", 0.4);
    row(g, "thresholdingDetector.highThreshold", 0.8);
    row(g, "thresholdingDetector.windowSize", QSize(256, 256));
    row(g, "maximumSpeed", 5.0);
    tiledDriverRows(g, QStringLiteral("gypsum"), black, 0.005, 0);

    row(n, "edgeDetector.productBrightness", int(Tarn::DarkerThanBackground));
    row(n, "edgeSafetyMargin", 5);
    row(n, "thresholdingDetector.lowThreshold", 0.4);
    row(n, "thresholdingDetector.highThreshold", 0.8);
    row(n, "thresholdingDetector.windowSize", QSize(5, -1));
    row(n, "edgeDetector.windowWidth", 30);
    row(n, "maximumSpeed", 5.0);
    // This engine's texture comes from a generator with settings of its own instead of a tile
    // picture, so tiledDriverRows does not fit and the driver rows are written out.
    row(n, "imageSource.driver.textureGeneratorName", QStringLiteral("JivNonWovenGenerator"));
    row(n, "imageSource.driver.textureGenerator.bondingPatternSize", 6);
    row(n, "imageSource.driver.textureGenerator.productQuality", 1); // MediumQuality
    row(n, "imageSource.driver.backgroundColor", white);
    row(n, "imageSource.driver.defectImagePattern", QStringLiteral(":/nonwoven/defects/*.png"));
    row(n, "imageSource.driver.defectProbability", 0.001);
    row(n, "imageSource.driver.leftEdgeLimit", 400);
    row(n, "imageSource.driver.rightEdgeLimit", 400);
    row(n, "imageSource.driver.edgeElasticity", 0.01);
}

void TestTarnDemoEngines::presets()
{
    QFETCH(QString, engine);
    QFETCH(QByteArray, name);
    QFETCH(QVariant, value);
    std::unique_ptr<JivEngine> e = createEngine(engine);
    QVERIFY(e);
    // The whole dotted path is passed as a single property name. If the answer is an invalid
    // variant, both branches of sameValue reject it, so a misspelt path cannot pass as a default
    // value.
    const QVariant actual = e->property(name.constData());
    // Types that QVariant cannot turn into text, such as QSize, appear as empty strings in this
    // message; the row's tag then tells which preset failed.
    QVERIFY2(sameValue(actual, value), qPrintable(actual.toString() + QStringLiteral(" / ") + value.toString()));
}

void TestTarnDemoEngines::simulatorSetUp_data()
{
    QTest::addColumn<QString>("engine");
    // archiveKeepsValuesNotPresets_data calls this function too, so the column name "engine" has
    // to suit the QFETCH of both tests.
    for (const char* name : engineNames)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestTarnDemoEngines::simulatorSetUp()
{
    QFETCH(QString, engine);
    std::unique_ptr<JivEngine> e = createEngine(engine);
    QVERIFY(e);
    QVERIFY2(!e->childOperation(QStringLiteral("databaseWriter")), "a simulator stores nothing");
    QCOMPARE(e->property("databaseUri").toString(), QString());
    QCOMPARE(e->property("imageSource.driverName").toString(), QStringLiteral("JivLineScanEmulator"));
    QCOMPARE(e->property("imageSource.cameraId").toString(), QStringLiteral("LineScanEmulator"));
    QCOMPARE(e->property("ioOutputOperation.ioDriver").toString(), QStringLiteral("JivEmulatorIoDriver"));
    QCOMPARE(e->property("ioOutputOperation.ioUnit").toInt(), 0);
    // The emulated camera runs and its frames reach the engine: the line rate gives the
    // engine's speed.
    QCOMPARE(e->property("cameraType").toInt(), 1);
    // The engine reports the driver's maxResolution, not its frame size: the plastic engine also
    // gives 1024 lines here although its frames have 512.
    QCOMPARE(e->property("resolution").toSize(), QSize(2048, 1024));
}

void TestTarnDemoEngines::emulatedOutputs()
{
    std::unique_ptr<JivEngine> e = createEngine(QStringLiteral("TarnGypsumDemoEngine"));
    QVERIFY(e);
    const QVariantList configs = e->property("ioOutputOperation.channelConfigs").toList();
    QCOMPARE(configs.size(), 6);
    // The position in the list must equal the channel number. The exact size of 4 makes an added
    // or dropped key fail, even one that is not compared below.
    for (int channel = 0; channel < 6; ++channel) {
        const QVariantMap config = configs.at(channel).toMap();
        QCOMPARE(config.size(), 4);
        QCOMPARE(config.value("channelMode").toString(), QStringLiteral("Output"));
        QCOMPARE(config.value("channel").toInt(), channel);
    }
    // This list runs parallel to channelConfigs: entry i describes the output on channel i, so
    // both must have six entries.
    const QVariantList outputs = e->property("digitalOutputs").toList();
    QCOMPARE(outputs.size(), 6);
    const QStringList names{QStringLiteral("Red light"), QStringLiteral("Yellow light"), QString(), QString(), QString(),
                            QString()};
    // The entries follow the channel order of the names above: 0 for the red light, 1000 for the
    // yellow one and 100 for each unnamed channel.
    const QList<int> durations{0, 1000, 100, 100, 100, 100};
    for (int channel = 0; channel < 6; ++channel) {
        const TarnOutputInfo info = outputs.at(channel).value<TarnOutputInfo>();
        // An empty name, not the engine's "Undefined": the key is there.
        QCOMPARE(info.name(), names.at(channel));
        QCOMPARE(info.duration(), durations.at(channel));
    }
}

void TestTarnDemoEngines::namesTranslatedAtConstruction()
{
    // This engine is made before the translator is installed and serves as the English reference
    // further down.
    std::unique_ptr<JivEngine> before = createEngine(QStringLiteral("TarnPlasticDemoEngine"));
    GermanTranslator german;
    QVERIFY(QCoreApplication::installTranslator(&german));
    std::unique_ptr<JivEngine> during = createEngine(QStringLiteral("TarnPlasticDemoEngine"));
    // The translator goes before any name is read. German names found below must therefore have
    // been stored while the engine was being constructed; a lookup at reading time would give
    // English.
    QCoreApplication::removeTranslator(&german);

    // QList::value() returns a default-made variant for a channel beyond the end, so a list that
    // is too short fails the comparison instead of reading out of bounds.
    const auto outputName = [](JivEngine* engine, int channel) {
        return engine->property("digitalOutputs").toList().value(channel).value<TarnOutputInfo>().name();
    };
    const auto className = [](JivEngine* engine, int index) {
        return engine->property("defectRuleClassifier").value<TarnRuleClassifier>().classInfo(index).name();
    };
    QCOMPARE(outputName(during.get(), 0), QStringLiteral("Rotes Licht"));
    QCOMPARE(outputName(during.get(), 1), QStringLiteral("Gelbes Licht"));
    QCOMPARE(className(during.get(), 0), QStringLiteral("Klumpen"));
    // The table has no German for this class, so the source text must come through unchanged
    // between translated neighbours.
    QCOMPARE(className(during.get(), 1), QStringLiteral("Burnt"));
    QCOMPARE(className(during.get(), 3), QStringLiteral("Gelkorn"));
    // An engine made before keeps its texts, and so does this one after the translator
    // is gone.
    QCOMPARE(outputName(before.get(), 0), QStringLiteral("Red light"));
    QCOMPARE(className(before.get(), 0), QStringLiteral("Lump"));
    QCOMPARE(outputName(during.get(), 0), QStringLiteral("Rotes Licht"));
}

void TestTarnDemoEngines::plasticClassifierClasses()
{
    std::unique_ptr<JivEngine> e = createEngine(QStringLiteral("TarnPlasticDemoEngine"));
    QVERIFY(e);
    // value() returns a copy, so the classifier can be examined without touching the engine's own.
    const TarnRuleClassifier classifier = e->property("defectRuleClassifier").value<TarnRuleClassifier>();
    QCOMPARE(classifier.ruleCount(), 4);
    QCOMPARE(classifier.classCount(), 4);
    const QStringList names{QStringLiteral("Lump"), QStringLiteral("Burnt"), QStringLiteral("Wrinkle"), QStringLiteral("Gel")};
    const QList<QColor> colours{QColor(Qt::red), QColor(Qt::black), QColor(120, 60, 40), QColor(Qt::yellow)};
    // Channel 0 carries the red light and channel 1 the yellow one in emulatedOutputs, so a lump
    // switches the first and a burnt spot the second. Wrinkles and gels switch nothing.
    const QList<QList<int>> channels{{0}, {1}, {}, {}};
    for (int i = 0; i < 4; ++i) {
        const TarnClassInfo info = classifier.classInfo(i);
        QCOMPARE(info.name(), names.at(i));
        QCOMPARE(info.color(), colours.at(i));
        // Id, priority and position coincide. The expected ids in plasticClassification_data, 0
        // for a lump up to 3 for a gel, depend on this order.
        QCOMPARE(info.classId(), i);
        QCOMPARE(info.priority(), i);
        QCOMPARE(info.storageLevel(), 2);
        const JivMatrix<int> out = info.outputChannels();
        // The product is the number of channels whichever way the matrix lies. It is 0 for a class
        // without outputs, where at(0, 0) would have no element to return; hence the condition
        // below.
        QCOMPARE(int(out.rows() * out.columns()), int(channels.at(i).size()));
        if (!channels.at(i).isEmpty())
            QCOMPARE(out.at(0, 0), channels.at(i).first());
    }
    // The gypsum and non-woven engines keep the engine's own (empty) classifier.
    for (const char* name : {"TarnGypsumDemoEngine", "TarnNonWovenDemoEngine"}) {
        std::unique_ptr<JivEngine> other = createEngine(QLatin1String(name));
        QCOMPARE(other->property("defectRuleClassifier").value<TarnRuleClassifier>().ruleCount(), 0);
    }
}

void TestTarnDemoEngines::plasticClassification_data()
{
    // The inputs are variants so that a row can hold a double, an int or no value at all.
    QTest::addColumn<QVariant>("contrast");
    QTest::addColumn<QVariant>("diameter");
    QTest::addColumn<int>("classId");

    // The rows pin down the borders. From contrast 50 up, a diameter of at least 5 is a lump and a
    // smaller one is burnt; below 50, a diameter of at least 10 is a wrinkle and a smaller one a
    // gel. Lower limits belong to their class: 50 and 5 give a lump, 50 and 4.99 give burnt.
    QTest::newRow("lump at both limits") << QVariant(50.0) << QVariant(5.0) << 0;
    QTest::newRow("lump") << QVariant(80.0) << QVariant(17.0) << 0;
    QTest::newRow("burnt just below 5 mm") << QVariant(50.0) << QVariant(4.99) << 1;
    QTest::newRow("burnt") << QVariant(92.0) << QVariant(2.3) << 1;
    QTest::newRow("wrinkle at 10 mm") << QVariant(49.99) << QVariant(10.0) << 2;
    QTest::newRow("wrinkle") << QVariant(32.0) << QVariant(60.0) << 2;
    QTest::newRow("gel at zero") << QVariant(0.0) << QVariant(0.0) << 3;
    QTest::newRow("gel just below 10 mm") << QVariant(49.0) << QVariant(9.99) << 3;
    QTest::newRow("integer values count") << QVariant(60) << QVariant(3) << 1;
    // A missing measurement must leave the defect unclassified, shown as -1, and must not count as
    // zero: zero for both values is a gel, as the row "gel at zero" shows.
    QTest::newRow("no contrast") << QVariant() << QVariant(3.0) << -1;
    QTest::newRow("no diameter") << QVariant(60.0) << QVariant() << -1;
    QTest::newRow("negative contrast") << QVariant(-100.0) << QVariant(3.0) << -1;
    // Contrast 20 would suit a gel, but the diameter lies below that class's lower limit of 0, so
    // no class applies.
    QTest::newRow("negative diameter") << QVariant(20.0) << QVariant(-1.0) << -1;
}

void TestTarnDemoEngines::plasticClassification()
{
    QFETCH(QVariant, contrast);
    QFETCH(QVariant, diameter);
    QFETCH(int, classId);
    std::unique_ptr<JivEngine> e = createEngine(QStringLiteral("TarnPlasticDemoEngine"));
    TarnRuleClassifier classifier = e->property("defectRuleClassifier").value<TarnRuleClassifier>();
    TarnLocationObservation defect;
    // The number keeps its type, so the row with integers really hands ints to the classifier. An
    // invalid variant matches neither branch and leaves its role unset, which is how "no contrast"
    // and "no diameter" arise.
    const auto put = [&defect](int role, const QVariant& v) {
        if (v.typeId() == QMetaType::Double)
            defect.setData(role, JivVariant(v.toDouble()));
        else if (v.typeId() == QMetaType::Int)
            defect.setData(role, JivVariant(v.toInt()));
    };
    put(Tarn::DefectContrastRole, contrast);
    put(Tarn::DefectDiameterRole, diameter);
    // The result is written into the observation itself, from which both checks below read it.
    classifier.classify(&defect);
    QCOMPARE(defect.classification(), classId);
    // Exactly one class, never two.
    if (classId >= 0)
        QCOMPARE(defect.data(Tarn::ClassificationRole).value<JivMatrix<int>>().rows(), 1);
}

void TestTarnDemoEngines::pictureTrees_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("smallest");
    QTest::addColumn<QSize>("largest");
    // The two sizes limit width and height separately, and each must also be the exact size of at
    // least one picture. A count of 63 stands for the names 00.png to 62.png.
    QTest::newRow("plastic") << QStringLiteral(":/plastic/defects") << 63 << QSize(32, 32) << QSize(192, 416);
    QTest::newRow("gypsum") << QStringLiteral(":/gypsum/defects") << 7 << QSize(65, 46) << QSize(2048, 176);
    QTest::newRow("non-woven") << QStringLiteral(":/nonwoven/defects") << 12 << QSize(64, 30) << QSize(319, 382);
}

void TestTarnDemoEngines::pictureTrees()
{
    QFETCH(QString, folder);
    QFETCH(int, count);
    QFETCH(QSize, smallest);
    QFETCH(QSize, largest);
    // Sorting by name gives numerical order only because the numbers are padded to two digits; the
    // expected list is built the same way, with 7 becoming "07.png".
    const QStringList names = QDir(folder).entryList(QStringList{QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    QCOMPARE(names.size(), count);
    QStringList expected;
    for (int i = 0; i < count; ++i)
        expected << QStringLiteral("%1.png").arg(i, 2, 10, QLatin1Char('0'));
    QCOMPARE(names, expected);
    bool smallestSeen = false, largestSeen = false;
    for (const QString& name : names) {
        // The reader can take the size from the file's header without decoding the pixels. For an
        // unreadable picture it returns an invalid size of -1 by -1, which fails the lower limit
        // below.
        const QSize size = QImageReader(folder + QLatin1Char('/') + name).size();
        QVERIFY2(size.width() >= smallest.width() && size.height() >= smallest.height(), qPrintable(name));
        QVERIFY2(size.width() <= largest.width() && size.height() <= largest.height(), qPrintable(name));
        smallestSeen |= size == smallest;
        largestSeen |= size == largest;
    }
    QVERIFY(smallestSeen);
    QVERIFY(largestSeen);
}

void TestTarnDemoEngines::pictureKinds()
{
    const QImage plasticTile(QStringLiteral(":/plastic/background.jpg"));
    // Comparing the size first also catches a missing resource: the image would then be null and
    // have the size 0 by 0.
    QCOMPARE(plasticTile.size(), QSize(2048, 512));
    QVERIFY(!plasticTile.isGrayscale());
    const QImage gypsumTile(QStringLiteral(":/gypsum/background.jpg"));
    QCOMPARE(gypsumTile.size(), QSize(2048, 1024));
    QVERIFY(gypsumTile.isGrayscale());
    const QImage icon(QStringLiteral(":/plastic/icon.jpg"));
    QCOMPARE(icon.size(), QSize(256, 256));
    QVERIFY(!icon.isGrayscale());

    // The count repeats the 63 of pictureTrees_data, so both must change when plastic pictures are
    // added or removed.
    for (int i = 0; i < 63; ++i) {
        const QImage picture(QStringLiteral(":/plastic/defects/%1.png").arg(i, 2, 10, QLatin1Char('0')));
        QCOMPARE(picture.format(), QImage::Format_Indexed8);
        for (const char* key : {"color", "location", "name"})
            QVERIFY2(!picture.text(QLatin1String(key)).isEmpty(), key);
        // For an indexed image Qt answers from the colour table, so at least one of its entries
        // must be transparent or partly so.
        QVERIFY(picture.hasAlphaChannel());
    }
    for (const QString& folder : {QStringLiteral(":/gypsum/defects"), QStringLiteral(":/nonwoven/defects")}) {
        for (const QString& name : QDir(folder).entryList(QStringList{QStringLiteral("*.png")}, QDir::Files)) {
            const QImage picture(folder + QLatin1Char('/') + name);
            QVERIFY2(picture.hasAlphaChannel() && picture.allGray(), qPrintable(folder + name));
        }
    }
    // Non-woven pictures 06 to 11 are the very files 00 to 05.
    for (int i = 0; i < 6; ++i) {
        // The files are compared byte by byte, not as decoded images: 00 with 06, 01 with 07, and
        // so on up to 05 with 11.
        QFile a(QStringLiteral(":/nonwoven/defects/%1.png").arg(i, 2, 10, QLatin1Char('0')));
        QFile b(QStringLiteral(":/nonwoven/defects/%1.png").arg(i + 6, 2, 10, QLatin1Char('0')));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
    }
}

void TestTarnDemoEngines::homePagePictures()
{
    QVERIFY(QFile::exists(QStringLiteral(":/plastic/icon.jpg")));
    QVERIFY(!QFile::exists(QStringLiteral(":/gypsum/icon.jpg")));
    QVERIFY(!QFile::exists(QStringLiteral(":/nonwoven/icon.jpg")));
}

void TestTarnDemoEngines::archiveKeepsValuesNotPresets_data()
{
    simulatorSetUp_data();
}

void TestTarnDemoEngines::archiveKeepsValuesNotPresets()
{
    QFETCH(QString, engine);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("engine.jive"));
    {
        // The inner block destroys the saved engine before the file is loaded, so the values
        // checked afterwards can only come from the archive.
        std::unique_ptr<JivEngine> e = createEngine(engine);
        QVERIFY(e);
        // All four values differ from the presets of every engine: the left limit 123, for
        // instance, against 300, 0 and 400. If loading applied the presets again, these checks
        // would fail.
        QVERIFY(e->setProperty("edgeDetector.windowWidth", 44));
        QVERIFY(e->setProperty("imageSource.driver.leftEdgeLimit", 123));
        QVERIFY(e->setProperty("imageSource.driver.defectProbability", 0.25));
        QVERIFY(e->setProperty("maximumSpeed", 1.5));
        e->save(file, QVariantMap{});
    }
    // The loaded object is held as a JivOperation, which is why the child lookup below needs a
    // cast to JivEngine.
    std::unique_ptr<JivOperation> loaded(JivEngine::load(file));
    QVERIFY(loaded);
    QCOMPARE(QString::fromUtf8(loaded->metaObject()->className()), engine);
    QCOMPARE(loaded->property("edgeDetector.windowWidth").toInt(), 44);
    QCOMPARE(loaded->property("imageSource.driver.leftEdgeLimit").toInt(), 123);
    QCOMPARE(loaded->property("imageSource.driver.defectProbability").toDouble(), 0.25);
    QCOMPARE(loaded->property("maximumSpeed").toDouble(), 1.5);
    QCOMPARE(loaded->property("imageSource.driverName").toString(), QStringLiteral("JivLineScanEmulator"));
    QVERIFY(!qobject_cast<JivEngine*>(loaded.get())->childOperation(QStringLiteral("databaseWriter")));
    // The restored driver keeps its generator settings too.
    std::unique_ptr<JivEngine> fresh = createEngine(engine);
    // These settings were left alone before saving, so a new engine of the same class supplies the
    // expected values, and one list serves all three engines.
    for (const char* name : {"imageSource.driver.textureGeneratorName", "imageSource.driver.defectImagePattern",
                             "imageSource.driver.backgroundColor", "imageSource.driver.frameRect",
                             "ioOutputOperation.channelConfigs", "thresholdingDetector.windowSize"})
        QVERIFY2(loaded->property(name) == fresh->property(name), name);
}

void TestTarnDemoEngines::archiveWithUnknownChildClassFails()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("engine.jive"));
    createEngine(QStringLiteral("TarnNonWovenDemoEngine"))->save(file, QVariantMap{});
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The class name must appear in the archive as plain bytes for this search to work; a miss
    // gives -1 and stops the test at the next line.
    const int at = bytes.indexOf("TarnEdgeDetector");
    QVERIFY(at > 0);
    // Index 4 is the "E" after "Tarn". Replacing one byte keeps the length, so nothing else in the
    // archive shifts and only the class name is wrong.
    bytes[at + 4] = 'X'; // "TarnXdgeDetector" is registered by nobody
    // Reading left the position at the end of the file, so writing without this step would append
    // a second copy after the intact first one.
    f.seek(0);
    f.write(bytes);
    // Closing flushes the buffered bytes, so that load() reads the changed archive.
    f.close();
    // An unknown child has to stop the whole load with an exception; an engine returned without
    // that child would fail the test.
    QVERIFY_THROWS_EXCEPTION(JivException, JivEngine::load(file));
}

// This main creates a QCoreApplication, which the translator test needs; QImage and QColor work
// without a GUI application. The include after it is required because the class with Q_OBJECT is
// declared in a source file.
QTEST_GUILESS_MAIN(TestTarnDemoEngines)
#include "tst_tarndemoengines.moc"
