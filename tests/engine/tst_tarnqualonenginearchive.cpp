// A configured engine saved to an engine file and loaded back: the same children in
// the same order, the same wiring, the nine stored settings, the settings that live in
// the operations, the mode and the probes; the loaded engine runs. A file that names a
// class no loaded plug-in registers is refused with that name, one without a child the
// engine forwards to as damaged; a stored setting that means nothing keeps its default.
#include "tests/engine/enginetestenvironment.h"
#include "tests/engine/enginetestsession.h"
#include "platform/core/jivapplicationpath.h"
#include "platform/core/jivlog.h"
#include "platform/keel/jivprobeinput.h"
#include "core/classification/tarnclassinfo.h"
#include "core/classification/tarnoutputinfo.h"
#include "core/classification/tarnruleclassifier.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstring>

using namespace EngineTestSession;

namespace {

// A class that exists only while a test wants it to.
class EngineTestPassThrough : public JivDefaultOperation
{
public:
    EngineTestPassThrough() { addSocket(new JivInputSocket(QStringLiteral("image"))); }
    const JivMetaObject* jivMetaObject() const override
    {
        static constexpr JivMetaObject meta{"EngineTestPassThrough", 0, true};
        return &meta;
    }
    void process() override { readInput(0); }
};

std::unique_ptr<TarnQualonEngine> loadEngine(const QString& fileName, QString* error = nullptr)
{
    try {
        JivOperation* loaded = JivEngine::load(fileName);
        auto* engine = qobject_cast<TarnQualonEngine*>(loaded);
        if (!engine)
            delete loaded;
        return std::unique_ptr<TarnQualonEngine>(engine);
    } catch (const JivException& e) {
        if (error)
            *error = e.message();
        return nullptr;
    }
}

} // namespace

class TestTarnQualonEngineArchive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void savedAndLoadedBackEqual_data();
    void savedAndLoadedBackEqual();
    void unknownClassIsRefusedByName();
    void graphWithoutAForwardedChildIsDamage();
    void refusedStoredSettingsKeepTheirDefaults();

private:
    std::unique_ptr<QTemporaryDir> _dir;
};

void TestTarnQualonEngineArchive::initTestCase()
{
    EngineTestEnvironment::setUp();
}

void TestTarnQualonEngineArchive::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    Jiv::setApplicationBasePath(_dir->path());
}

void TestTarnQualonEngineArchive::cleanup()
{
    Jiv::setApplicationBasePath(QString());
}

void TestTarnQualonEngineArchive::savedAndLoadedBackEqual_data()
{
    QTest::addColumn<bool>("sheets");
    QTest::newRow("web") << false;
    QTest::newRow("sheets") << true;
}

void TestTarnQualonEngineArchive::savedAndLoadedBackEqual()
{
    QFETCH(bool, sheets);
    std::unique_ptr<TarnQualonEngine> engine = newEngine();
    QVERIFY(engine);
    QVERIFY(useTestCamera(engine.get()));
    detectTestSpots(engine.get());
    const QString reports = _dir->filePath(QStringLiteral("reports/"));
    QVERIFY(QDir().mkpath(reports));
    engine->setDatabaseUri(QStringLiteral("file://") + reports);
    engine->setDetectSheets(sheets);

    // The nine stored settings of the engine itself.
    engine->setSystemName(QStringLiteral("Line 3"));
    engine->setMaximumSpeed(2.5);
    engine->setTriggerRate(0.25);
    engine->setMaximumTriggerFrequency(7000);
    engine->setCustomDefectMeasureName(QStringLiteral("density"));
    engine->setImageUpdateInterval(250);
    engine->setIoUpdateInterval(700);
    engine->setSpeedUpdateInterval(1500);
    engine->setDefectBandwidth(12345u);
    // Settings that live in the operations.
    engine->setLowThreshold(0.3);
    engine->setEdgeSafetyMargin(3);
    engine->setLanes(QVariantList{120.0, 240.0});
    engine->setJoiningDistance(4.5);
    engine->setPixelSize(QSizeF(0.2, 0.4));
    engine->setDefectRuleClassifier(classifierOf(12, QStringLiteral("Hole")));
    QVERIFY(engine->JivOperationCompound::setProperty(
        "ioOutputOperation.channelConfigs", QVariantList{QVariantMap{{"channelName", "Lamp"}, {"pulseWidth", 0}}}));

    const QString fileName = _dir->filePath(QStringLiteral("engine.jiv"));
    engine->save(fileName, QVariantMap{{"note", "kept"}});
    QVariantMap config;
    std::unique_ptr<TarnQualonEngine> loaded;
    try {
        loaded.reset(qobject_cast<TarnQualonEngine*>(JivEngine::load(fileName, &config)));
    } catch (const JivException& e) {
        QFAIL(qPrintable(e.message()));
    }
    QVERIFY(loaded);
    QCOMPARE(config.value("note").toString(), QStringLiteral("kept"));

    QCOMPARE(childNames(loaded.get()), childNames(engine.get()));
    for (int i = 0; i < engine->childOperations().size(); ++i)
        QCOMPARE(QLatin1String(loaded->childOperations().at(i)->jivMetaObject()->className),
                 QLatin1String(engine->childOperations().at(i)->jivMetaObject()->className));
    QCOMPARE(connections(loaded.get()), connections(engine.get()));
    QCOMPARE(loaded->detectSheets(), sheets);

    for (const char* name : {"systemName", "maximumSpeed", "triggerRate", "maximumTriggerFrequency", "customDefectMeasureName",
                             "imageUpdateInterval", "ioUpdateInterval", "speedUpdateInterval", "defectBandwidth",
                             "lowThreshold", "edgeSafetyMargin", "lanes", "joiningDistance", "pixelSize", "databaseUri",
                             "frameRect", "digitalOutputCount"})
        QVERIFY2(loaded->QObject::property(name) == engine->QObject::property(name), name);
    QCOMPARE(loaded->defectRuleClassifier().classInfos().value(0).name(), QStringLiteral("Hole"));
    QCOMPARE(loaded->defectRuleClassifier().classInfos().value(0).classId(), 12);
    QCOMPARE(loaded->digitalOutputs().value(0).value<TarnOutputInfo>().name(), QStringLiteral("Lamp"));

    // Probes are made again, as the mode wants them.
    QVERIFY(loaded->imageProbe());
    QCOMPARE(loaded->imageProbe()->output(), loaded->childOperation("edgeDetector")->output("image"));
    QVERIFY(loaded->observationProbe());
    QCOMPARE(loaded->observationProbe()->connectionType(), Qt::DirectConnection);
    QCOMPARE(loaded->sideEdgeProbe() != nullptr, sheets);
    QCOMPARE(loaded->endEdgeProbe() != nullptr, sheets);

    // The loaded engine inspects.
    engine.reset();
    EngineTestDriver* camera = testCamera(loaded.get());
    QVERIFY(camera);
    if (!sheets) {
        QSignalSpy observations(loaded.get(), &TarnQualonEngine::observation);
        QVERIFY(start(loaded.get()));
        camera->grab(8);
        QVERIFY(stop(loaded.get()));
        QVERIFY(observations.count() > 2);
    }
}

void TestTarnQualonEngineArchive::unknownClassIsRefusedByName()
{
    auto registration = std::make_unique<JivRegistrationTable>("EngineTests");
    registration->addPropertyClass<EngineTestPassThrough>("EngineTestPassThrough", "JivOperation", JivPropertyForm{1, "EngineTests"});
    std::unique_ptr<TarnQualonEngine> engine = newEngine();
    QVERIFY(engine);
    QVERIFY(engine->createOperation(QStringLiteral("EngineTestPassThrough"), QStringLiteral("extra")));
    const QString fileName = _dir->filePath(QStringLiteral("engine.jiv"));
    engine->save(fileName, QVariantMap());
    QVERIFY(loadEngine(fileName));

    registration.reset();
    QString error;
    QVERIFY(!loadEngine(fileName, &error));
    QVERIFY2(error.contains(QStringLiteral("EngineTestPassThrough")), qPrintable(error));
}

// An engine file whose graph lacks a child the engine forwards to is no whole engine.
void TestTarnQualonEngineArchive::graphWithoutAForwardedChildIsDamage()
{
    std::unique_ptr<TarnQualonEngine> engine = newEngine();
    QVERIFY(engine);
    delete engine->childOperation(QStringLiteral("detectionJoiner"));
    const QString fileName = _dir->filePath(QStringLiteral("engine.jiv"));
    engine->save(fileName, QVariantMap());
    try {
        delete JivEngine::load(fileName);
        QFAIL("an engine without its joiner was loaded");
    } catch (const JivSerializationException& e) {
        QVERIFY2(e.message().contains(QStringLiteral("detectionJoiner")), qPrintable(e.message()));
    }
}

// A stored setting that means nothing (written by an older engine, or by hand) is
// refused on loading; the rest of the engine loads.
void TestTarnQualonEngineArchive::refusedStoredSettingsKeepTheirDefaults()
{
    std::unique_ptr<TarnQualonEngine> engine = newEngine();
    QVERIFY(engine);
    QVERIFY(engine->setSystemName(QStringLiteral("Linie 2")));
    QVERIFY(engine->setMaximumSpeed(3.1415926));
    const QString fileName = _dir->filePath(QStringLiteral("engine.jiv"));
    engine->save(fileName, QVariantMap());
    QByteArray bytes;
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
    }
    // The speed made negative in the file, in whichever byte order the archive uses: an
    // old engine file, or one edited by hand, may hold it so.
    const auto pattern = [](double value, bool big) {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        bits = big ? qToBigEndian(bits) : qToLittleEndian(bits);
        return QByteArray(reinterpret_cast<const char*>(&bits), sizeof bits);
    };
    const int found = bytes.count(pattern(3.1415926, true)) + bytes.count(pattern(3.1415926, false));
    QCOMPARE(found, 1);
    bytes.replace(pattern(3.1415926, true), pattern(-3.1415926, true));
    bytes.replace(pattern(3.1415926, false), pattern(-3.1415926, false));
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    Jiv::LogCapture log;
    std::unique_ptr<TarnQualonEngine> loaded = loadEngine(fileName);
    QVERIFY(loaded);
    QCOMPARE(loaded->maximumSpeed(), 5.0);
    QCOMPARE(loaded->systemName(), QStringLiteral("Linie 2"));
    QVERIFY(log.count("TarnQualon", QtWarningMsg, QStringLiteral("maximumSpeed")) >= 1);
}

QTEST_MAIN(TestTarnQualonEngineArchive)
#include "tst_tarnqualonenginearchive.moc"
