// The emulated line-scan camera: a seed gives the same web whatever the frames cut from
// it, the line rate follows the trigger settings, defects are laid onto the web across
// frame borders, the edges stay within their limits, every key the demonstrations pass
// is accepted, buffers held too long lose frames only in real time, a buffer is written
// again only after its last reader let go, and the settings survive an archive.
#include "tests/platform/emulator/emulatortestlistener.h"
#include "tests/support/addressspacelimit.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivinputarchive.h"
#include "platform/plugins/jivemulator/jivlinescanemulator.h"
#include "platform/core/jivlog.h"
#include "platform/core/jivrefusal.h"
#include "platform/core/serialization/jivoutputarchive.h"
#include "platform/plugins/jivemulator/jivtexturegenerator.h"
#include "platform/core/registry/jivregistrationtable.h"
#include "platform/plugins/jivemulator/jivemulatorregistration.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// The plug-in's classes by name, as the plug-in makes them known in a host.
static const JivRegistrationTable pluginClasses("JivEmulatorPlugin", JivEmulator::registerClasses);

namespace {
// A flat tile of one grey value, so that what is not texture stands out.
QString writeFlatTile(const QTemporaryDir& dir, int grey)
{
    QImage tile(64, 32, QImage::Format_Grayscale8);
    tile.fill(grey);
    const QString path = dir.filePath(QStringLiteral("tile.png"));
    tile.save(path);
    return path;
}

// A square picture, fully covering and black.
void writeBlackPicture(const QTemporaryDir& dir, const QString& name, int width, int height)
{
    QDir().mkpath(dir.filePath(QStringLiteral("defects")));
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 0, 255));
    picture.save(dir.filePath(QStringLiteral("defects/") + name));
}

// Frames only when grab() asks, from a seeded web of the given size, so that every run
// of a test sees the same pixels.
void manualEmulator(JivLineScanEmulator& emulator, int seed, const QSize& maxResolution, const QSize& frameSize)
{
    emulator.setProperty("simulationMode", QStringLiteral("Manual"));
    emulator.setProperty("randomSeed", seed);
    emulator.setProperty("maxResolution", maxResolution);
    emulator.setProperty("frameSize", frameSize);
}

// The tiled generator on a flat tile of one grey value (written into the folder).
void flatTiledMaterial(JivLineScanEmulator& emulator, const QTemporaryDir& dir, int grey)
{
    emulator.setProperty("textureGeneratorName", QStringLiteral("JivTiledImageGenerator"));
    emulator.setProperty("textureGenerator.tileFileName", writeFlatTile(dir, grey));
}

// Defects picked from the folder's black pictures, with the given probability.
void blackDefects(JivLineScanEmulator& emulator, const QTemporaryDir& dir, double probability)
{
    emulator.setProperty("defectImagePattern", dir.filePath(QStringLiteral("defects/*.png")));
    emulator.setProperty("defectProbability", probability);
}

// Frames of a few lines on a narrow web, made in no time: for the tests of delivery.
void tinyFrames(JivLineScanEmulator& emulator)
{
    emulator.setProperty("maxResolution", QSize(64, 64));
    emulator.setProperty("frameSize", QSize(64, 8));
}

// Real time, a frame every 20 us into three buffers, every frame kept by the listener.
void startHoldingEveryFrame(JivLineScanEmulator& emulator, EmulatorTestListener& listener)
{
    tinyFrames(emulator);
    emulator.setProperty("frameBufferCount", 3);
    emulator.setProperty("inputPulseFrequency", 400000);
    emulator.setListener(&listener);
    emulator.startCapture(true);
}

void configureManual(JivLineScanEmulator& emulator, const QSize& frameSize, int seed)
{
    manualEmulator(emulator, seed, QSize(512, 1024), frameSize);
    emulator.setProperty("textureGeneratorName", QStringLiteral("JivNonWovenGenerator"));
    emulator.setProperty("leftEdgeLimit", 100);
    emulator.setProperty("rightEdgeLimit", 100);
    emulator.setProperty("edgeElasticity", 0.5);
    emulator.setProperty("backgroundColor", QColor(Qt::white));
}

// The frames' rows one after the other.
QList<QByteArray> lines(const QList<JivMatrix<uchar>>& frames)
{
    QList<QByteArray> result;
    for (const JivMatrix<uchar>& frame : frames)
        for (int r = 0; r < frame.rows(); ++r)
            result.append(QByteArray(reinterpret_cast<const char*>(frame.constRow(r)), frame.columns()));
    return result;
}

// Hands every frame to a reader thread, as the camera operation hands it to the
// pipeline, with a checksum of the pixels taken as the frame left the camera. The reader
// is slower than the camera, which then waits for a buffer and takes back the first one
// the reader lets go of: the reader compares what it read with the camera's checksum.
class HandOverListener : public JivCameraDriver::Listener
{
public:
    HandOverListener() : _reader([this] { read(); }) {}
    ~HandOverListener() override
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _wake.notify_one();
        _reader.join();
    }

    void frameDelivered(const JivVariant& frame, int, qint64) override
    {
        const JivMatrix<uchar> pixels = frame.value<JivMatrix<uchar>>();
        const quint64 sum = checksum(pixels);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _queue.push_back({pixels, sum});
        }
        _wake.notify_one();
    }
    void framesMissed(int, int) override {}

    int readCount() const { return _read.load(); }
    int tornCount() const { return _torn.load(); }

private:
    struct Frame
    {
        JivMatrix<uchar> pixels;
        quint64 sum;
    };

    static quint64 checksum(const JivMatrix<uchar>& pixels)
    {
        quint64 sum = 0;
        for (int r = 0; r < pixels.rows(); ++r) {
            const uchar* row = pixels.constRow(r);
            for (int c = 0; c < pixels.columns(); ++c)
                sum = sum * 31 + row[c];
        }
        return sum;
    }

    void read()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
            if (_queue.empty())
                return;
            Frame frame = std::move(_queue.front());
            _queue.pop_front();
            lock.unlock();
            // Read slowly, twice over, then let go of the frame before taking the next.
            bool same = checksum(frame.pixels) == frame.sum;
            same = checksum(frame.pixels) == frame.sum && same;
            frame.pixels = JivMatrix<uchar>();
            _torn.fetch_add(same ? 0 : 1);
            _read.fetch_add(1);
            lock.lock();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Frame> _queue;
    bool _stop = false;
    std::atomic<int> _read{0};
    std::atomic<int> _torn{0};
    std::thread _reader;
};

QList<JivMatrix<uchar>> grabFrames(JivLineScanEmulator& emulator, int count)
{
    EmulatorTestListener listener;
    emulator.setListener(&listener);
    emulator.startCapture(true);
    emulator.grab(count);
    emulator.stopCapture();
    emulator.setListener(nullptr);
    return listener.frames();
}
} // namespace

class TestJivLineScanEmulator : public QObject
{
    Q_OBJECT

private slots:
    void sameSeedSameWebWhateverTheFrames();
    void otherSeedOtherWeb();
    void lineRate_data();
    void settingsThatCannotWork_data();
    void settingsThatCannotWork();
    void lineRate();
    void frameRectResolution_data();
    void frameRectResolution();
    void demonstrationKeysAccepted_data();
    void demonstrationKeysAccepted();
    void unknownKeysRefused();
    void gainOutsideItsRangeIsRefused_data();
    void gainOutsideItsRangeIsRefused();
    void unknownGeneratorGivesFlatMaterialAndOneWarning();
    void defectsAreCompositedAcrossFrameBorders();
    void widePictureIsCutAtTheEdge();
    void edgesStayWithinLimitsWithBackgroundAndBorder();
    void brightnessFollowsExposureAndGain_data();
    void brightnessFollowsExposureAndGain();
    void realTimeLosesFramesWhileBuffersAreHeld();
    void framesNeverLetGoCostOneMoreRing();
    void asFastAsPossibleWaitsForBuffers();
    void aBufferIsRewrittenOnlyAfterItsReaderLetGo();
    void frameLimitEndsDelivery();
    void captureThatCannotMakeFramesTellsWhy();
    void archiveRoundTrip();
};

void TestJivLineScanEmulator::sameSeedSameWebWhateverTheFrames()
{
    // One frame of 96 lines, or four of 24: the same 96 lines of web.
    JivLineScanEmulator tall;
    configureManual(tall, QSize(512, 96), 7);
    tall.setProperty("defectProbability", 0.05);
    JivLineScanEmulator shortFrames;
    configureManual(shortFrames, QSize(512, 24), 7);
    shortFrames.setProperty("defectProbability", 0.05);

    const QList<QByteArray> a = lines(grabFrames(tall, 1));
    const QList<QByteArray> b = lines(grabFrames(shortFrames, 4));
    QCOMPARE(a.size(), 96);
    QCOMPARE(b.size(), 96);
    QVERIFY(a == b);

    // A new start with reset shows that web again.
    QVERIFY(lines(grabFrames(tall, 1)) == a);
}

void TestJivLineScanEmulator::otherSeedOtherWeb()
{
    JivLineScanEmulator first;
    configureManual(first, QSize(512, 64), 1);
    JivLineScanEmulator second;
    configureManual(second, QSize(512, 64), 2);
    QVERIFY(lines(grabFrames(first, 1)) != lines(grabFrames(second, 1)));
}

// Settings with which no frame would ever come, or whose frames no memory holds, are
// named before a start; the trigger rate matters only when triggered.
void TestJivLineScanEmulator::settingsThatCannotWork_data()
{
    QTest::addColumn<int>("frameBufferCount");
    QTest::addColumn<int>("triggerMode");
    QTest::addColumn<double>("triggerRate");
    QTest::addColumn<QSize>("maxResolution");
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<QString>("error");
    const QSize sensor(2048, 1024);
    const QSize frame(2048, 512);
    QTest::newRow("defaults") << 10 << 1 << 1.0 << sensor << frame << "";
    QTest::newRow("one buffer") << 1 << 1 << 1.0 << sensor << frame << "";
    QTest::newRow("no buffer") << 0 << 1 << 1.0 << sensor << frame << "frameBufferCount is 0: the camera needs at least one frame buffer.";
    QTest::newRow("negative buffers") << -4 << 2 << 1.0 << sensor << frame << "frameBufferCount is -4: the camera needs at least one frame buffer.";
    QTest::newRow("triggered at rate 0") << 10 << 1 << 0.0 << sensor << frame << "triggerRate is 0: a triggered camera needs a trigger rate above 0.";
    QTest::newRow("triggered at a negative rate") << 10 << 1 << -0.5 << sensor << frame << "triggerRate is -0.5: a triggered camera needs a trigger rate above 0.";
    QTest::newRow("triggered at NaN") << 10 << 1 << qQNaN() << sensor << frame << "triggerRate is nan: a triggered camera needs a trigger rate above 0.";
    QTest::newRow("free run at rate 0") << 10 << 2 << 0.0 << sensor << frame << "";
    // The largest side there is, and one above it: the web's noise row alone would take
    // the width in bytes (the largest int overflowed its length once).
    QTest::newRow("widest sensor") << 10 << 1 << 1.0 << QSize(65536, 1024) << frame << "";
    QTest::newRow("sensor of the largest int") << 10 << 1 << 1.0 << QSize(2147483647, 1024) << frame
                                               << "maxResolution is 2147483647 x 1024: the camera has at most 65536 pixels on a side.";
    QTest::newRow("sensor one line too long") << 10 << 1 << 1.0 << QSize(2048, 65537) << frame
                                              << "maxResolution is 2048 x 65537: the camera has at most 65536 pixels on a side.";
    // 1000 frames of 1 MiB fit in 1 GiB; 1000 of 2 MiB do not.
    QTest::newRow("ring of 1000 MiB") << 1000 << 1 << 1.0 << sensor << frame << "";
    QTest::newRow("ring of 2000 MiB") << 1000 << 1 << 1.0 << sensor << sensor
                                      << "1000 frame buffers of 2048 x 1024 pixels take 2000 MiB: the camera keeps at most 1024 MiB of frames.";
}

void TestJivLineScanEmulator::settingsThatCannotWork()
{
    QFETCH(int, frameBufferCount);
    QFETCH(int, triggerMode);
    QFETCH(double, triggerRate);
    QFETCH(QSize, maxResolution);
    QFETCH(QSize, frameSize);
    QFETCH(QString, error);
    JivLineScanEmulator emulator;
    QVERIFY(emulator.setProperty("frameBufferCount", frameBufferCount));
    QVERIFY(emulator.setProperty("triggerMode", triggerMode));
    QVERIFY(emulator.setProperty("triggerRate", triggerRate));
    QVERIFY(emulator.setProperty("maxResolution", maxResolution));
    QVERIFY(emulator.setProperty("frameSize", frameSize));
    QCOMPARE(emulator.settingsError(), error);
}

void TestJivLineScanEmulator::lineRate_data()
{
    QTest::addColumn<int>("triggerMode");
    QTest::addColumn<int>("exposurePeriod");
    QTest::addColumn<int>("inputPulseFrequency");
    QTest::addColumn<double>("triggerRate");
    QTest::addColumn<double>("linesPerSecond");

    QTest::newRow("free run 500 us") << 2 << 500 << 2000 << 1.0 << 2000.0;
    QTest::newRow("free run 125 us") << 2 << 125 << 2000 << 1.0 << 8000.0;
    QTest::newRow("free run ignores the encoder") << 2 << 1000 << 50000 << 3.0 << 1000.0;
    QTest::newRow("triggered") << 1 << 500 << 2000 << 1.0 << 2000.0;
    QTest::newRow("triggered, every other pulse") << 1 << 500 << 2000 << 0.5 << 1000.0;
    QTest::newRow("triggered ignores the period") << 1 << 20 << 3000 << 2.0 << 6000.0;
    QTest::newRow("free run without a period") << 2 << 0 << 2000 << 1.0 << 0.0;
    QTest::newRow("triggered without pulses") << 1 << 500 << 0 << 1.0 << 0.0;
}

void TestJivLineScanEmulator::lineRate()
{
    QFETCH(int, triggerMode);
    QFETCH(int, exposurePeriod);
    QFETCH(int, inputPulseFrequency);
    QFETCH(double, triggerRate);
    QFETCH(double, linesPerSecond);

    JivLineScanEmulator emulator;
    configureManual(emulator, QSize(512, 400), 3);
    QVERIFY(emulator.setProperty("triggerMode", triggerMode));
    QVERIFY(emulator.setProperty("exposurePeriod", exposurePeriod));
    QVERIFY(emulator.setProperty("inputPulseFrequency", inputPulseFrequency));
    QVERIFY(emulator.setProperty("triggerRate", triggerRate));
    QCOMPARE(emulator.property("lineRate").toDouble(), linesPerSecond);

    // Each frame reports the time its 400 lines take at that rate.
    EmulatorTestListener listener(false);
    emulator.setListener(&listener);
    emulator.startCapture(true);
    emulator.grab(2);
    emulator.stopCapture();
    QCOMPARE(listener.frameCount(), 2);
    const qint64 expected = linesPerSecond > 0 ? qint64(std::llround(400 * 1e6 / linesPerSecond)) : 0;
    QCOMPARE(listener.elapsed(), expected);
}

void TestJivLineScanEmulator::frameRectResolution_data()
{
    QTest::addColumn<QRect>("written");
    QTest::addColumn<QRect>("read");

    QTest::newRow("inside") << QRect(10, 0, 300, 200) << QRect(10, 0, 300, 200);
    QTest::newRow("full-image request") << QRect(0, 0, -1, -1) << QRect(0, 0, 1024, 512);
    QTest::newRow("full width only") << QRect(0, 0, -1, 100) << QRect(0, 0, 1024, 100);
    QTest::newRow("too wide") << QRect(100, 0, 2000, 64) << QRect(100, 0, 924, 64);
    QTest::newRow("too tall") << QRect(0, 0, 64, 4000) << QRect(0, 0, 64, 512);
    QTest::newRow("outside") << QRect(5000, -3, 10, 10) << QRect(1023, 0, 1, 10);
}

void TestJivLineScanEmulator::frameRectResolution()
{
    QFETCH(QRect, written);
    QFETCH(QRect, read);
    JivLineScanEmulator emulator;
    emulator.setProperty("maxResolution", QSize(1024, 512));
    QVERIFY(emulator.setProperty("frameRect", written));
    QCOMPARE(emulator.property("frameRect").toRect(), read);
    QCOMPARE(emulator.property("frameSize").toSize(), read.size());
    QCOMPARE(emulator.property("resolution").toSize(), QSize(1024, 512));

    // frameSize keeps the top-left corner.
    QVERIFY(emulator.setProperty("frameSize", QSize(1, 1)));
    QCOMPARE(emulator.property("frameRect").toRect(), QRect(read.topLeft(), QSize(1, 1)));
}

void TestJivLineScanEmulator::demonstrationKeysAccepted_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("value");

    // The keys and value types the demonstration engines and the engine pass.
    QTest::newRow("maxResolution") << QByteArray("maxResolution") << QVariant(QSize(2048, 1024));
    QTest::newRow("frameSize") << QByteArray("frameSize") << QVariant(QSize(2048, 512));
    QTest::newRow("textureGeneratorName") << QByteArray("textureGeneratorName") << QVariant(QStringLiteral("JivTiledImageGenerator"));
    QTest::newRow("backgroundColor") << QByteArray("backgroundColor") << QVariant(QColor(255, 255, 255, 255));
    QTest::newRow("borderColor") << QByteArray("borderColor") << QVariant(QColor(0, 0, 0, 255));
    QTest::newRow("defectImagePattern") << QByteArray("defectImagePattern") << QVariant(QStringLiteral(":/plastic/defects/*.png"));
    QTest::newRow("defectProbability") << QByteArray("defectProbability") << QVariant(0.00005);
    QTest::newRow("frameBufferCount") << QByteArray("frameBufferCount") << QVariant(10);
    QTest::newRow("leftEdgeLimit") << QByteArray("leftEdgeLimit") << QVariant(300);
    QTest::newRow("rightEdgeLimit") << QByteArray("rightEdgeLimit") << QVariant(400);
    QTest::newRow("edgeElasticity") << QByteArray("edgeElasticity") << QVariant(0.01);
    QTest::newRow("inputPulseFrequency") << QByteArray("inputPulseFrequency") << QVariant(2000);
    QTest::newRow("baseExposureTime") << QByteArray("baseExposureTime") << QVariant(100);
    QTest::newRow("autoExposureTarget") << QByteArray("autoExposureTarget") << QVariant(0);
    QTest::newRow("triggerMode") << QByteArray("triggerMode") << QVariant(2);
    QTest::newRow("exposurePeriod") << QByteArray("exposurePeriod") << QVariant(250);
    QTest::newRow("exposureTime") << QByteArray("exposureTime") << QVariant(180);
    QTest::newRow("gain") << QByteArray("gain") << QVariant(0.75);
    QTest::newRow("triggerRate") << QByteArray("triggerRate") << QVariant(0.5);
    QTest::newRow("frameRect") << QByteArray("frameRect") << QVariant(QRect(0, 0, 1024, 256));
}

void TestJivLineScanEmulator::demonstrationKeysAccepted()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariant, value);
    JivLineScanEmulator emulator;
    QVERIFY(emulator.setProperty(name.constData(), value));
    QCOMPARE(emulator.property(name.constData()), value);
}

void TestJivLineScanEmulator::gainOutsideItsRangeIsRefused_data()
{
    QTest::addColumn<double>("gain");
    QTest::newRow("-1") << -1.0;
    QTest::newRow("just above 1") << 1.0000001;
    QTest::newRow("NaN") << qQNaN();
}

// A gain the camera does not have is refused and says why, never taken as the nearest one.
void TestJivLineScanEmulator::gainOutsideItsRangeIsRefused()
{
    QFETCH(double, gain);
    JivLineScanEmulator emulator;
    QVERIFY(emulator.setProperty("gain", 0.25));
    Jiv::LogCapture log;
    JivRefusal refusal;
    QVERIFY(!emulator.setProperty("gain", gain));
    QVERIFY2(refusal.reason().contains(QStringLiteral("from 0 to 1")), qPrintable(refusal.reason()));
    QCOMPARE(emulator.property("gain").toDouble(), 0.25);
}

void TestJivLineScanEmulator::unknownKeysRefused()
{
    JivLineScanEmulator emulator;
    QVERIFY(!emulator.setProperty("noSuchKey", 1));
    QVERIFY(emulator.dynamicPropertyNames().isEmpty());
    QVERIFY(!emulator.setProperty("cameraType", 2));
    QCOMPARE(emulator.property("cameraType").toInt(), 1);
    // Generator keys need a generator, and one that knows them.
    QVERIFY(!emulator.setProperty("textureGenerator.tileFileName", QStringLiteral("x.png")));
    QVERIFY(emulator.setProperty("textureGeneratorName", QStringLiteral("JivTiledImageGenerator")));
    QVERIFY(emulator.setProperty("textureGenerator.tileFileName", QStringLiteral("x.png")));
    QCOMPARE(emulator.property("textureGenerator.tileFileName").toString(), QStringLiteral("x.png"));
    QVERIFY(!emulator.setProperty("textureGenerator.bondingPatternSize", 6));
    QVERIFY(!emulator.setProperty("other.tileFileName", QStringLiteral("x.png")));
}

void TestJivLineScanEmulator::unknownGeneratorGivesFlatMaterialAndOneWarning()
{
    Jiv::LogCapture log;
    JivLineScanEmulator emulator;
    manualEmulator(emulator, 5, QSize(256, 64), QSize(256, 64));
    emulator.setProperty("borderColor", QColor(128, 128, 128));
    emulator.setProperty("textureGeneratorName", QStringLiteral("NoSuchGenerator"));
    QCOMPARE(log.count("Jiv", QtWarningMsg, QStringLiteral("NoSuchGenerator")), 1);
    QCOMPARE(emulator.property("textureGeneratorName").toString(), QStringLiteral("NoSuchGenerator"));

    const QList<JivMatrix<uchar>> frames = grabFrames(emulator, 1);
    QCOMPARE(frames.size(), 1);
    // Flat mid-grey plus the sensor noise (a few grey levels).
    const JivMatrix<uchar>& frame = frames.first();
    for (int r = 0; r < frame.rows(); ++r)
        for (int c = 0; c < frame.columns(); ++c)
            QVERIFY2(qAbs(frame.at(r, c) - 128) <= 10, qPrintable(QStringLiteral("%1,%2").arg(r).arg(c)));
}

void TestJivLineScanEmulator::defectsAreCompositedAcrossFrameBorders()
{
    QTemporaryDir dir;
    writeBlackPicture(dir, QStringLiteral("a.png"), 20, 40);
    JivLineScanEmulator emulator;
    manualEmulator(emulator, 11, QSize(400, 64), QSize(400, 16));
    flatTiledMaterial(emulator, dir, 200);
    blackDefects(emulator, dir, 0.01);
    // The material fills the web; its border bands look like the texture.
    emulator.setProperty("borderColor", QColor(200, 200, 200));

    const QList<JivMatrix<uchar>> frames = grabFrames(emulator, 40);
    const QList<QByteArray> web = lines(frames);
    QCOMPARE(web.size(), 640);
    const QVariantList placed = emulator.property("placedDefects").toList();
    QVERIFY2(placed.size() >= 2, "the probability gives several defects in 640 lines");

    // Every pixel is either under a placed picture (black) or texture (200), give or
    // take the noise; pictures 40 lines tall cross the 16-line frame borders.
    QList<QByteArray> expected;
    for (int l = 0; l < web.size(); ++l)
        expected.append(QByteArray(400, char(200)));
    for (const QVariant& v : placed) {
        const QVariantMap d = v.toMap();
        QCOMPARE(d.value("width").toInt(), 20);
        QCOMPARE(d.value("height").toInt(), 40);
        const int line = d.value("line").toInt();
        const int column = d.value("column").toInt();
        QVERIFY(column >= 3 + 16 && column + 20 <= 400 - 3 - 16);
        for (int l = line; l < qMin(line + 40, int(web.size())); ++l)
            for (int c = column; c < column + 20; ++c)
                expected[l][c] = 0;
    }
    for (int l = 0; l < web.size(); ++l)
        for (int c = 0; c < 400; ++c)
            QVERIFY2(qAbs(int(uchar(web[l][c])) - int(uchar(expected[l][c]))) <= 10,
                     qPrintable(QStringLiteral("line %1 column %2: %3").arg(l).arg(c).arg(int(uchar(web[l][c])))));
}

void TestJivLineScanEmulator::widePictureIsCutAtTheEdge()
{
    QTemporaryDir dir;
    writeBlackPicture(dir, QStringLiteral("wide.png"), 600, 4);
    JivLineScanEmulator emulator;
    manualEmulator(emulator, 2, QSize(400, 64), QSize(400, 64));
    flatTiledMaterial(emulator, dir, 200);
    emulator.setProperty("backgroundColor", QColor(Qt::white));
    blackDefects(emulator, dir, 1.0);
    const QList<JivMatrix<uchar>> frames = grabFrames(emulator, 1);
    QCOMPARE(frames.size(), 1);
    // From the first defect column to the last material column, black; the background
    // beyond the material (none here: the web is all material) is never painted over.
    const JivMatrix<uchar>& frame = frames.first();
    QVERIFY(frame.at(10, 3 + 16) < 12);
    QVERIFY(frame.at(10, 396) < 12);
    QVERIFY(qAbs(frame.at(10, 5) - 200) <= 10);
}

void TestJivLineScanEmulator::edgesStayWithinLimitsWithBackgroundAndBorder()
{
    QTemporaryDir dir;
    JivLineScanEmulator emulator;
    manualEmulator(emulator, 9, QSize(600, 512), QSize(600, 512));
    flatTiledMaterial(emulator, dir, 128);
    emulator.setProperty("backgroundColor", QColor(Qt::white));
    emulator.setProperty("borderColor", QColor(Qt::black));
    emulator.setProperty("leftEdgeLimit", 150);
    emulator.setProperty("rightEdgeLimit", 100);
    emulator.setProperty("edgeElasticity", 0.1);

    const QList<QByteArray> web = lines(grabFrames(emulator, 16));
    int leftMoved = 0;
    int previousLeft = -1;
    for (const QByteArray& line : web) {
        // background (255) .. border (0, three pixels) .. material (128) .. border .. background
        int left = 0;
        while (left < line.size() && uchar(line[left]) > 240)
            ++left;
        int right = int(line.size()) - 1;
        while (right >= 0 && uchar(line[right]) > 240)
            --right;
        QVERIFY2(left <= 150 && left >= 0, qPrintable(QString::number(left)));
        QVERIFY2(right >= 600 - 1 - 100, qPrintable(QString::number(right)));
        for (int c = left; c < left + 3; ++c)
            QVERIFY(uchar(line[c]) < 12);
        QVERIFY(qAbs(uchar(line[left + 3]) - 128) <= 10);
        for (int c = right - 2; c <= right; ++c)
            QVERIFY(uchar(line[c]) < 12);
        if (previousLeft >= 0) {
            QVERIFY2(qAbs(left - previousLeft) <= 1, "edges move smoothly");
            leftMoved += left != previousLeft;
        }
        previousLeft = left;
    }
    QVERIFY2(leftMoved > 0, "the edge wanders");
}

void TestJivLineScanEmulator::brightnessFollowsExposureAndGain_data()
{
    QTest::addColumn<int>("exposureTime");
    QTest::addColumn<double>("gain");
    QTest::addColumn<int>("expected");

    QTest::newRow("base exposure, middle gain") << 100 << 0.5 << 100;
    QTest::newRow("double exposure") << 200 << 0.5 << 200;
    QTest::newRow("half exposure") << 50 << 0.5 << 50;
    QTest::newRow("full gain") << 100 << 1.0 << 200;
    QTest::newRow("no gain") << 100 << 0.0 << 50;
    QTest::newRow("saturated") << 400 << 1.0 << 255;
}

void TestJivLineScanEmulator::brightnessFollowsExposureAndGain()
{
    QFETCH(int, exposureTime);
    QFETCH(double, gain);
    QFETCH(int, expected);
    QTemporaryDir dir;
    JivLineScanEmulator emulator;
    manualEmulator(emulator, 4, QSize(256, 64), QSize(256, 64));
    flatTiledMaterial(emulator, dir, 100);
    emulator.setProperty("baseExposureTime", 100);
    emulator.setProperty("exposureTime", exposureTime);
    emulator.setProperty("gain", gain);
    const JivMatrix<uchar> frame = grabFrames(emulator, 1).value(0);
    QCOMPARE(frame.rows(), 64);
    // The material between the border bands at the sides of the web.
    double sum = 0;
    for (int r = 0; r < frame.rows(); ++r)
        for (int c = 3; c < frame.columns() - 3; ++c)
            sum += frame.at(r, c);
    const double mean = sum / (64 * 250);
    QVERIFY2(qAbs(mean - expected) < 1.0, qPrintable(QString::number(mean)));
}

void TestJivLineScanEmulator::realTimeLosesFramesWhileBuffersAreHeld()
{
    JivLineScanEmulator emulator;
    EmulatorTestListener listener(true);
    startHoldingEveryFrame(emulator, listener);
    // The listener holds every frame: after three the ring is full and frames are lost.
    QTRY_VERIFY_WITH_TIMEOUT(listener.frameCount() >= 3 && emulator.property("frameCount").toInt() == 3, 10000);
    QTest::qWait(20);
    QCOMPARE(listener.frameCount(), 3);
    // Released buffers are used again.
    listener.releaseFrames();
    QTRY_VERIFY_WITH_TIMEOUT(listener.frameCount() >= 4, 10000);
    emulator.stopCapture();
    emulator.setListener(nullptr);

    // Delivered and lost indices together count 0, 1, 2, ... without gap or overlap, and
    // every lost run was reported before the frame after it (or at stop).
    QList<int> all = listener.indices();
    QVERIFY(!listener.missed().isEmpty());
    for (const auto& run : listener.missed()) {
        QVERIFY(run.first <= run.second);
        for (int i = run.first; i <= run.second; ++i)
            all.append(i);
    }
    std::sort(all.begin(), all.end());
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(all.at(i), i);
    QCOMPARE(listener.indices().mid(0, 3), (QList<int>{0, 1, 2}));
    QVERIFY(listener.indices().at(3) > 3);
}

// A holder that never lets go: after a second the camera gives the held buffers up to it
// and takes a new ring, but while that ring is held too it loses frames instead of taking
// another ring every second, which would grow without bound. Let go, it goes on.
void TestJivLineScanEmulator::framesNeverLetGoCostOneMoreRing()
{
    JivLineScanEmulator emulator;
    EmulatorTestListener listener(true);
    startHoldingEveryFrame(emulator, listener);
    QTRY_VERIFY_WITH_TIMEOUT(listener.frameCount() >= 6, 10000);
    QTest::qWait(2500);
    QCOMPARE(listener.frameCount(), 6);
    listener.releaseFrames();
    QTRY_VERIFY_WITH_TIMEOUT(listener.frameCount() > 6, 10000);
    emulator.stopCapture();
    emulator.setListener(nullptr);
}

void TestJivLineScanEmulator::asFastAsPossibleWaitsForBuffers()
{
    JivLineScanEmulator emulator;
    emulator.setProperty("simulationMode", QStringLiteral("AsFastAsPossible"));
    tinyFrames(emulator);
    emulator.setProperty("frameBufferCount", 2);
    EmulatorTestListener listener(true);
    emulator.setListener(&listener);
    emulator.startCapture(true);
    QTRY_COMPARE_WITH_TIMEOUT(listener.frameCount(), 2, 10000);
    QTest::qWait(20);
    QCOMPARE(listener.frameCount(), 2);
    listener.releaseFrames();
    QTRY_VERIFY_WITH_TIMEOUT(listener.frameCount() >= 4, 10000);
    emulator.stopCapture();
    emulator.setListener(nullptr);
    QVERIFY(listener.missed().isEmpty());
    const QList<int> indices = listener.indices();
    for (int i = 0; i < indices.size(); ++i)
        QCOMPARE(indices.at(i), i);
}

// The camera takes a buffer back as soon as the reader of its last frame lets go, and
// fills it at once: the reader's last read must come before the first new write (under
// the thread sanitizer, a hand-over that does not order them is reported as a race).
void TestJivLineScanEmulator::aBufferIsRewrittenOnlyAfterItsReaderLetGo()
{
    JivLineScanEmulator emulator;
    emulator.setProperty("simulationMode", QStringLiteral("AsFastAsPossible"));
    emulator.setProperty("maxResolution", QSize(512, 256));
    emulator.setProperty("frameSize", QSize(512, 128));
    emulator.setProperty("frameBufferCount", 2);
    emulator.setProperty("frameLimit", 200);
    {
        HandOverListener listener;
        emulator.setListener(&listener);
        emulator.startCapture(true);
        QTRY_COMPARE_WITH_TIMEOUT(listener.readCount(), 200, 60000);
        emulator.stopCapture();
        emulator.setListener(nullptr);
        QCOMPARE(listener.tornCount(), 0);
    }
}

void TestJivLineScanEmulator::frameLimitEndsDelivery()
{
    JivLineScanEmulator emulator;
    emulator.setProperty("simulationMode", QStringLiteral("AsFastAsPossible"));
    tinyFrames(emulator);
    emulator.setProperty("frameLimit", 25);
    EmulatorTestListener listener(false);
    emulator.setListener(&listener);
    emulator.startCapture(true);
    QTRY_COMPARE_WITH_TIMEOUT(emulator.property("frameCount").toInt(), 25, 10000);
    QTest::qWait(20);
    emulator.stopCapture();
    QCOMPARE(listener.frameCount(), 25);
    // A start with reset counts afresh; a resume goes on where it stopped.
    emulator.setProperty("frameLimit", 30);
    emulator.startCapture(false);
    QTRY_COMPARE_WITH_TIMEOUT(listener.frameCount(), 30, 10000);
    emulator.stopCapture();
    QCOMPARE(listener.indices().last(), 29);
    emulator.setListener(nullptr);
}

void TestJivLineScanEmulator::captureThatCannotMakeFramesTellsWhy()
{
    // Started without the check that refuses it: a ring of 2000 MiB in an address space
    // with room for far less. The capture thread must tell its listener and end, not
    // take the process down.
    if (!AddressSpaceLimit::isAvailable())
        QSKIP("The sanitizers need the address space that the limit takes away.");
    JivLineScanEmulator emulator;
    emulator.setProperty("frameBufferCount", 1000);
    emulator.setProperty("frameSize", QSize(2048, 1024));
    emulator.setProperty("simulationMode", QStringLiteral("AsFastAsPossible"));
    EmulatorTestListener listener(false);
    emulator.setListener(&listener);
    {
        AddressSpaceLimit limit(qint64(512) << 20);
        QVERIFY(limit.isActive());
        emulator.startCapture(true);
        QTRY_COMPARE_WITH_TIMEOUT(listener.failures().size(), 1, 10000);
        emulator.stopCapture();
    }
    QCOMPARE(listener.frameCount(), 0);
    QVERIFY2(!listener.failures().first().isEmpty(), "the failure comes without its reason");
}

void TestJivLineScanEmulator::archiveRoundTrip()
{
    JivLineScanEmulator original;
    original.setProperty("maxResolution", QSize(1024, 768));
    original.setProperty("frameRect", QRect(16, 0, 512, 300));
    original.setProperty("triggerMode", 2);
    original.setProperty("exposurePeriod", 250);
    original.setProperty("exposureTime", 120);
    original.setProperty("baseExposureTime", 90);
    original.setProperty("gain", 0.25);
    original.setProperty("triggerRate", 0.5);
    original.setProperty("inputPulseFrequency", 3000);
    original.setProperty("textureGeneratorName", QStringLiteral("JivNonWovenGenerator"));
    original.setProperty("textureGenerator.bondingPatternSize", 9);
    original.setProperty("textureGenerator.productQuality", QStringLiteral("LowQuality"));
    original.setProperty("backgroundColor", QColor(Qt::white));
    original.setProperty("borderColor", QColor(10, 20, 30));
    original.setProperty("defectImagePattern", QStringLiteral(":/x/*.png"));
    original.setProperty("defectProbability", 0.001);
    original.setProperty("frameBufferCount", 7);
    original.setProperty("leftEdgeLimit", 40);
    original.setProperty("rightEdgeLimit", 50);
    original.setProperty("edgeElasticity", 0.02);
    original.setProperty("simulationMode", QStringLiteral("Manual"));
    original.setProperty("randomSeed", 77);
    original.setProperty("frameLimit", 12);

    QByteArray bytes;
    {
        JivGenericOutputArchive out(&bytes);
        JivOutputArchive<>::saveTrackedPointer<JivCameraDriver>(out, &original);
    }
    JivCameraDriver* loaded = nullptr;
    {
        JivGenericInputArchive in(bytes);
        JivInputArchive<>::loadTrackedPointer<JivCameraDriver>(in, loaded);
    }
    std::unique_ptr<JivCameraDriver> owner(loaded);
    QVERIFY(qobject_cast<JivLineScanEmulator*>(loaded));
    for (const char* name : {"maxResolution", "frameRect", "triggerMode", "exposurePeriod", "exposureTime",
                             "baseExposureTime", "gain", "triggerRate", "inputPulseFrequency", "textureGeneratorName",
                             "textureGenerator.bondingPatternSize", "textureGenerator.productQuality",
                             "backgroundColor", "borderColor", "defectImagePattern", "defectProbability",
                             "frameBufferCount", "leftEdgeLimit", "rightEdgeLimit", "edgeElasticity",
                             "simulationMode", "randomSeed", "frameLimit"})
        QVERIFY2(loaded->property(name) == original.property(name), name);
}

QTEST_GUILESS_MAIN(TestJivLineScanEmulator)
#include "tst_jivlinescanemulator.moc"
