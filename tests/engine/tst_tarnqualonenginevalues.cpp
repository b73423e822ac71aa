// Values the engine's properties cannot mean are refused, whoever writes them: a page
// through the meta-object, an engine file or the server's --set by name (the engine's own
// names and the children's dotted ones), a demonstration engine by its setter. A refused
// value leaves the setting as it was, is logged, and the writer's JivRefusal scope hears
// why. The forwarded properties are one table that is checked against the graph.
#include "tests/engine/enginetestenvironment.h"
#include "tests/engine/enginetestsession.h"
#include "platform/core/jivapplicationpath.h"
#include "platform/core/jivlog.h"
#include "platform/core/jivrefusal.h"
#include "engine/tarnenginevalues.h"

#include <QMetaProperty>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>

using namespace EngineTestSession;

namespace {
// NaN compares false with everything, so a check written as "value <= 0" lets it through; the rows
// that use it hold the range checks to catching it.
const double notANumber = std::nan("");
// Also used negated, since an infinite value of either sign has to be refused.
const double infinity = std::numeric_limits<double>::infinity();
} // namespace

// Each data-driven test pairs a table of rows with a body that writes one value to a fresh engine.
// The bodies compare the property before and after a refused write, or with an expected reading
// after a taken one. Two write paths matter here: QObject::setProperty, which reports only that Qt
// could convert the value, and the engine's own setProperty, which also reports a refusal by
// returning false. The JivRefusal and Jiv::LogCapture objects must be in place before the write
// they observe.
class TestTarnQualonEngineValues : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, before any init(), so the application base path already points into
    // the temporary directory when the first engine is made.
    void initTestCase()
    {
        EngineTestEnvironment::setUp();
        QVERIFY(_base.isValid());
        Jiv::setApplicationBasePath(_base.path());
    }
    // Qt Test calls this before every test function and again for every data row, so a value taken
    // in one row cannot be the starting value of the next. The test camera supplies the 2048 x
    // 1024 image that the size rows are measured against.
    void init()
    {
        _engine = newEngine();
        QVERIFY(_engine);
        QVERIFY(useTestCamera(_engine.get()));
    }
    // Runs after each row even if it failed, so the old engine is destroyed before init() makes
    // another.
    void cleanup() { _engine.reset(); }

    // What a value means: refused through the meta-object (as a page writes) and by name
    // (as an engine file or --set writes), the setting unchanged both times.
    void meaninglessValuesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("value");
        // Only a fragment of the refusal text, matched with contains(), so the full wording may
        // change as long as the fragment stays.
        QTest::addColumn<QString>("reason");
        QTest::newRow("maximumSpeed -1e308") << QByteArray("maximumSpeed") << QVariant(-1e308) << "above 0";
        QTest::newRow("maximumSpeed 0") << QByteArray("maximumSpeed") << QVariant(0.0) << "above 0";
        QTest::newRow("maximumSpeed NaN") << QByteArray("maximumSpeed") << QVariant(notANumber) << "above 0";
        QTest::newRow("triggerRate -1") << QByteArray("triggerRate") << QVariant(-1.0) << "above 0";
        // Infinity is greater than 0 and is still refused, with the same "above 0" wording, so the
        // check behind it has to test for finiteness as well as sign.
        QTest::newRow("triggerRate infinite") << QByteArray("triggerRate") << QVariant(infinity) << "above 0";
        QTest::newRow("exposurePeriod -1") << QByteArray("exposurePeriod") << QVariant(-1) << "0 or above";
        QTest::newRow("exposureTime -5") << QByteArray("exposureTime") << QVariant(-5) << "0 or above";
        QTest::newRow("gain NaN") << QByteArray("gain") << QVariant(notANumber) << "finite";
        // One bad side is enough: the 1 beside it does not save the size.
        QTest::newRow("pixelSize 0 wide") << QByteArray("pixelSize") << QVariant(QSizeF(0, 1)) << "above 0";
        QTest::newRow("pixelSize NaN long") << QByteArray("pixelSize") << QVariant(QSizeF(1, notANumber)) << "above 0";
        QTest::newRow("lowThreshold NaN") << QByteArray("lowThreshold") << QVariant(notANumber) << "finite";
        QTest::newRow("highThreshold infinite") << QByteArray("highThreshold") << QVariant(-infinity) << "finite";
        QTest::newRow("joiningDistance NaN") << QByteArray("joiningDistance") << QVariant(notANumber) << "finite";
        // One bad element refuses the whole list; the 10.0 must not be kept, because the property
        // is compared with its earlier value.
        QTest::newRow("lanes with NaN") << QByteArray("lanes") << QVariant(QVariantList{10.0, notANumber}) << "finite";
        QTest::newRow("productBrightness 12345") << QByteArray("productBrightness") << QVariant(12345) << "declared";
        // Counts, margins, columns and intervals that lie outside what they measure.
        const int intMin = std::numeric_limits<int>::min();
        QTest::newRow("maximumTriggerFrequency -1") << QByteArray("maximumTriggerFrequency") << QVariant(-1) << "0 or above";
        QTest::newRow("edgeThreshold -7") << QByteArray("edgeThreshold") << QVariant(-7) << "0 or above";
        QTest::newRow("edgeSafetyMargin -5") << QByteArray("edgeSafetyMargin") << QVariant(-5) << "0 or above";
        // -2^31 has no positive counterpart in an int, so a check that negated the value or took
        // its absolute value would overflow.
        QTest::newRow("edgeSafetyMargin -2^31") << QByteArray("edgeSafetyMargin") << QVariant(intMin) << "0 or above";
        QTest::newRow("edgeWindowWidth 0") << QByteArray("edgeWindowWidth") << QVariant(0) << "1 or above";
        QTest::newRow("edgeWindowWidth -1") << QByteArray("edgeWindowWidth") << QVariant(-1) << "1 or above";
        QTest::newRow("leftEdgeMin -5") << QByteArray("leftEdgeMin") << QVariant(-5) << "0 or above";
        QTest::newRow("rightEdgeMin -1") << QByteArray("rightEdgeMin") << QVariant(-1) << "0 or above";
        // -1 is a legal value for the two maxima, unlike the minima, so these rows start below it
        // with -5 and -2.
        QTest::newRow("leftEdgeMax -5") << QByteArray("leftEdgeMax") << QVariant(-5) << "-1 for the limit";
        QTest::newRow("rightEdgeMax -2") << QByteArray("rightEdgeMax") << QVariant(-2) << "-1 for the limit";
        QTest::newRow("defectContextMargin -5") << QByteArray("defectContextMargin") << QVariant(-5) << "0 or above";
        QTest::newRow("maxDefectsPerFrame -1") << QByteArray("maxDefectsPerFrame") << QVariant(-1) << "0 or above";
        QTest::newRow("maxDefectsPerFrame -2^31") << QByteArray("maxDefectsPerFrame") << QVariant(intMin) << "0 or above";
        // The same property has two reasons: NaN is answered with "finite", a finite negative
        // number with "0 or above".
        QTest::newRow("joiningDistance -1") << QByteArray("joiningDistance") << QVariant(-1.0) << "0 or above";
        QTest::newRow("imageUpdateInterval -1") << QByteArray("imageUpdateInterval") << QVariant(-1) << "0 or above";
        QTest::newRow("ioUpdateInterval -1") << QByteArray("ioUpdateInterval") << QVariant(-1) << "0 or above";
        QTest::newRow("speedUpdateInterval -1") << QByteArray("speedUpdateInterval") << QVariant(-1) << "0 or above";
        // Sizes: the test camera's full image is 2048 x 1024.
        QTest::newRow("window 2^31-1 squared") << QByteArray("thresholdingWindowSize")
                                               << QVariant(QSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()))
                                               << "camera's full image (2048 x 1024)";
        // One pixel wider than the camera's 2048. The height of -1 is accepted in a whole-frame
        // window, so the width alone causes the refusal.
        QTest::newRow("window 2049 wide") << QByteArray("thresholdingWindowSize") << QVariant(QSize(2049, -1)) << "full image";
        // At least one side has to be given: 0 x 32 is taken among the boundary values, while a
        // size with neither side is refused.
        QTest::newRow("frameSize -1 x -1") << QByteArray("frameSize") << QVariant(QSize(-1, -1)) << "width or height";
        QTest::newRow("frameSize 0 x 0") << QByteArray("frameSize") << QVariant(QSize(0, 0)) << "width or height";
        QTest::newRow("frameRect 0 wide") << QByteArray("frameRect") << QVariant(QRect(0, 0, 0, 32)) << "width and height";
        // -2 rather than -1, because a width or height of -1 is taken as reaching to the far edge.
        QTest::newRow("frameRect -2 high") << QByteArray("frameRect") << QVariant(QRect(0, 0, 64, -2)) << "width and height";
        QTest::newRow("frameRect left of the image") << QByteArray("frameRect") << QVariant(QRect(-1, 0, 64, 32)) << "left and top";
        // The left edge is inside the image, but 2000 + 64 = 2064 passes the width of 2048, so
        // position and size must be checked together.
        QTest::newRow("frameRect beyond the image") << QByteArray("frameRect") << QVariant(QRect(2000, 0, 64, 32)) << "full image";
    }

    void meaninglessValuesAreRefused()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, value);
        QFETCH(QString, reason);
        TarnQualonEngine* engine = _engine.get();
        const QVariant before = engine->property(name.constData());
        {
            Jiv::LogCapture log;
            JivRefusal refusal;
            // The qualified call bypasses the engine's own setProperty. It returns true once Qt
            // has converted the value and called the setter, so true here does not mean the value
            // was taken; the refusal scope shows that.
            QVERIFY(engine->QObject::setProperty(name.constData(), value)); // Qt converted it
            QVERIFY2(refusal.reason().contains(reason), qPrintable(refusal.reason()));
            // The reason has to name the property, so that whoever writes several values can tell
            // which one was refused.
            QVERIFY(refusal.reason().contains(QString::fromLatin1(name)));
            // Exactly one warning: a refusal must not be silent, nor logged again on its way
            // through the engine.
            QCOMPARE(log.count("TarnQualon", QtWarningMsg), 1);
        }
        QCOMPARE(engine->property(name.constData()), before);
        {
            Jiv::LogCapture log;
            // The same value by the engine's own route, where the refusal shows in the return
            // value.
            QVERIFY(!engine->setProperty(name.constData(), value));
        }
        QCOMPARE(engine->property(name.constData()), before);
    }

    // The edges of each range are taken, and read back as written (the output and speed
    // updates as the 100 ms that their timer comes to).
    void boundaryValuesAreTaken_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("readBack");
        // A row without a readBack gets an invalid QVariant and expects the written value itself;
        // ioUpdateInterval passes 100 because its 0 does not read back as 0.
        const auto row = [](const char* title, const char* name, const QVariant& value, const QVariant& readBack = QVariant()) {
            QTest::newRow(title) << QByteArray(name) << value << (readBack.isValid() ? readBack : value);
        };
        row("maximumTriggerFrequency 0", "maximumTriggerFrequency", 0);
        row("exposurePeriod 0", "exposurePeriod", 0);
        row("edgeThreshold 0", "edgeThreshold", 0);
        row("edgeSafetyMargin 0", "edgeSafetyMargin", 0);
        row("edgeWindowWidth 1", "edgeWindowWidth", 1);
        row("leftEdgeMin 0", "leftEdgeMin", 0);
        row("rightEdgeMin 0", "rightEdgeMin", 0);
        // Reads back as -1, so the setting keeps the marker and does not replace it with the limit
        // it stands for.
        row("leftEdgeMax -1", "leftEdgeMax", -1);
        row("rightEdgeMax 0", "rightEdgeMax", 0);
        row("defectContextMargin 0", "defectContextMargin", 0);
        row("maxDefectsPerFrame 0", "maxDefectsPerFrame", 0);
        row("joiningDistance 0", "joiningDistance", 0.0);
        row("imageUpdateInterval 0", "imageUpdateInterval", 0);
        row("ioUpdateInterval 0", "ioUpdateInterval", 0, 100);
        row("speedUpdateInterval 99", "speedUpdateInterval", 99, 100);
        // Zero by zero has a meaning for this window, although the same size is refused for
        // frameSize.
        row("fixed grey levels", "thresholdingWindowSize", QSize(0, 0));
        row("window of the whole frame", "thresholdingWindowSize", QSize(-1, -1));
        row("window of the camera's image", "thresholdingWindowSize", QSize(2048, 1024));
        // The zero width is filled in, so 0 x 32 reads back as 256 x 32.
        row("frameSize 0 x 32", "frameSize", QSize(0, 32), QSize(256, 32));
        row("frameRect to the far edge", "frameRect", QRect(0, 0, -1, -1));
        // The last pixel that fits: 2047 + 1 = 2048 and 1023 + 1 = 1024, exactly the image's far
        // edges.
        row("frameRect at the image's corner", "frameRect", QRect(2047, 1023, 1, 1));
    }

    void boundaryValuesAreTaken()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, value);
        QFETCH(QVariant, readBack);
        TarnQualonEngine* engine = _engine.get();
        JivRefusal refusal;
        QVERIFY(engine->setProperty(name.constData(), value));
        // Checked besides the return value, so a write that succeeds but still reports a refusal
        // fails here.
        QVERIFY2(!refusal.refused(), qPrintable(refusal.reason()));
        QCOMPARE(engine->property(name.constData()), readBack);
    }

    // The table of meanings has a row for every property anybody can write, so that a
    // new property is given its range when it is declared.
    void everyWritablePropertyHasItsMeaning()
    {
        const QMetaObject* meta = _engine->metaObject();
        int writable = 0;
        // Qt numbers inherited properties first, so starting at the superclass's count skips
        // those, such as QObject's objectName, and visits what TarnQualonEngine declares.
        for (int i = TarnQualonEngine::staticMetaObject.superClass()->propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (!property.isWritable())
                continue;
            ++writable;
            QVERIFY2(TarnEngineValues::covers(property.name()), property.name());
        }
        // Without this, a loop that found no writable property would pass without checking
        // anything.
        QVERIFY(writable > 0);
    }

    // Numbers the type of a property cannot hold, written by name: never narrowed.
    void unrepresentableValuesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("value");
        // The low 32 bits of 2^40 are all zero, so plain narrowing would turn it into 0.
        QTest::newRow("2^40 for an int") << QByteArray("edgeWindowWidth") << QVariant(qint64(1) << 40);
        QTest::newRow("NaN for an int") << QByteArray("leftEdgeMin") << QVariant(notANumber);
        QTest::newRow("1e300 for an int") << QByteArray("maxDefectsPerFrame") << QVariant(1e300);
        // Converted to an unsigned type, -1 would wrap round to the largest value and look like a
        // valid bandwidth.
        QTest::newRow("-1 for an unsigned") << QByteArray("defectBandwidth") << QVariant(-1);
        QTest::newRow("undeclared enum value") << QByteArray("productBrightness") << QVariant(2);
        // 4294967296 is 2^32, which narrows to 0, and 0 is a legal interval; a narrowed value
        // would therefore be taken without notice.
        QTest::newRow("text beyond an int") << QByteArray("imageUpdateInterval") << QVariant(QStringLiteral("4294967296"));
    }

    void unrepresentableValuesAreRefused()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, value);
        TarnQualonEngine* engine = _engine.get();
        const QVariant before = engine->property(name.constData());
        Jiv::LogCapture log;
        // Written by name only, because on the meta-object route Qt does the conversion before the
        // setter sees the value.
        QVERIFY(!engine->setProperty(name.constData(), value));
        QCOMPARE(engine->property(name.constData()), before);
    }

    // The operations check their own settings, for writes that reach them by name.
    void childrenRefuseWhatTheyCannotMean_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("thresholds") << QByteArray("thresholdingDetector.lowThreshold") << QVariant(notANumber);
        // 1e300 is finite, so testing for NaN and infinity alone would not refuse it.
        QTest::newRow("edge threshold") << QByteArray("edgeDetector.threshold") << QVariant(1e300);
        QTest::newRow("edge detector's brightness") << QByteArray("edgeDetector.productBrightness") << QVariant(12345);
        QTest::newRow("joining distance") << QByteArray("detectionJoiner.distance") << QVariant(infinity);
        QTest::newRow("lanes") << QByteArray("laneMarker.lanes") << QVariant(QVariantList{notANumber});
        QTest::newRow("pixel size") << QByteArray("imageSource.pixelSize") << QVariant(QSizeF(infinity, 1));
    }

    void childrenRefuseWhatTheyCannotMean()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, value);
        TarnQualonEngine* engine = _engine.get();
        const QVariant before = engine->property(name.constData());
        Jiv::LogCapture log;
        JivRefusal refusal;
        QVERIFY(!engine->setProperty(name.constData(), value));
        // Shows that the false came from a reported refusal. A name that led nowhere could also
        // fail and leave the two readings equal.
        QVERIFY(refusal.refused());
        QCOMPARE(engine->property(name.constData()), before);
    }

    // Good values still go everywhere their property lives.
    void takenValuesReachEveryChild()
    {
        TarnQualonEngine* engine = _engine.get();
        // Sheet mode is set first, because the checks below read the sheetDetector child and count
        // on the combiner being absent.
        QVERIFY(engine->setDetectSheets(true));
        // One write has to arrive at three places: both sides of the edge detector and the sheet
        // detector.
        QVERIFY(engine->setProperty("edgeSafetyMargin", 7));
        QCOMPARE(engine->property("edgeDetector.leftSafetyMargin").toInt(), 7);
        QCOMPARE(engine->property("edgeDetector.rightSafetyMargin").toInt(), 7);
        QCOMPARE(engine->property("sheetDetector.safetyMargin").toInt(), 7);
        QVERIFY(engine->setProductBrightness(Tarn::BrighterThanBackground));
        QCOMPARE(engine->property("sheetDetector.productBrightness").toInt(), 0);
        QVERIFY(engine->setMaximumSpeed(2.5));
        // Zero is no lower bound here, unlike for speed and rate.
        QVERIFY(engine->setLowThreshold(-3.0)); // any finite threshold has a meaning
        QVERIFY(engine->setTriggerRate(0.5));
        QCOMPARE(engine->triggerRate(), 0.5);
        // No combiner in sheet mode: nothing to block, nothing refused.
        QVERIFY(engine->setDefectsBlocked(true));
        // The call above succeeds, yet the state still reads as not blocked, so its return value
        // alone does not tell whether blocking is in force.
        QVERIFY(!engine->defectsBlocked());
    }

    // The table of forwarded properties is checked against the graph it is used on.
    void aGraphWithoutAChildIsRefused()
    {
        TarnQualonEngine* engine = _engine.get();
        // Must pass on the intact graph, so that the exception below can only come from the
        // deletion.
        engine->resolveAliases();
        delete engine->childOperation(QStringLiteral("laneMarker"));
        try {
            engine->resolveAliases();
            // Reached only if nothing was thrown; QFAIL records the failure and returns from the
            // test.
            QFAIL("a missing child was not noticed");
        } catch (const JivExecutionException& e) {
            // The message has to name both the forwarded property and the child it could not find.
            QVERIFY2(e.message().contains(QStringLiteral("lanes")) && e.message().contains(QStringLiteral("laneMarker")),
                     qPrintable(e.message()));
        }
    }

private:
    // Declared before the engine, so it is destroyed after it and the directory outlasts any
    // engine still alive.
    QTemporaryDir _base;
    std::unique_ptr<TarnQualonEngine> _engine;
};

QTEST_MAIN(TestTarnQualonEngineValues)
#include "tst_tarnqualonenginevalues.moc"
