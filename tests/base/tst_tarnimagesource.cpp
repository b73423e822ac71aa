// The image source: positions of frames along the material (frame height, ROI height,
// fixed length step, constant speed with carry, lost frames), the "missed frames"
// reports, the ROI check against the driver's frame size, the refused pixel height, and
// what every observation carries.
#include "tests/base/basetestgraph.h"

#include "platform/keel/jivcameradriver.h"
#include "platform/core/jivexception.h"
#include "tests/support/testclock.h"
#include "core/observation/tarnimageobservation.h"
#include "base/tarnimagesource.h"
#include "core/observation/tarnlocationobservation.h"

#include <QRect>
#include <QSize>
#include <QTest>
#include <cmath>
#include <limits>

namespace {

// A driver that only knows its frame size; the test delivers the frames itself.
class TestCameraDriver : public JivCameraDriver
{
    Q_OBJECT
    Q_PROPERTY(QSize frameSize READ frameSize WRITE setFrameSize)
public:
    QSize frameSize() const { return _frameSize; }
    void setFrameSize(const QSize& size) { _frameSize = size; }
    void startCapture(bool) override {}
    void stopCapture() override {}
    bool isCapturing() const override { return false; }

private:
    // The ROI messages in roiCheck_data() quote this size as 640 x 512, and deliver() defaults to
    // the same rows and columns; change them together.
    QSize _frameSize{640, 512};
};

// Stands for no constant speed, the same NaN state that a new source reports in properties(). NaN
// compares unequal to itself, so test it with std::isnan and not with ==.
const double noSpeed = std::numeric_limits<double>::quiet_NaN();

// A source wired into a test graph with both outputs tapped. A test sets properties, calls
// graph.start(), pushes frames with deliver() and reads the rows back with positions(); tests that
// only call check() or processImage() do not start the graph.
struct Source
{
    explicit Source(bool withDriver = true)
        : source(new TarnImageSource)
        , graph(source)
    {
        if (withDriver)
            source->setDriver(new TestCameraDriver);
        graph.tap(QStringLiteral("image"));
        graph.tap(QStringLiteral("missed frames"));
    }
    // A frame of the given size, delivered as the camera operation's driver delivers it.
    JivVariant deliver(int frameIndex, int rows = 512, qint64 elapsed = 2500, int columns = 640)
    {
        // The matrix takes rows before columns, the reverse of QSize and QRect: deliver(0, 300, 0,
        // 200) makes a frame 200 wide and 300 long.
        const JivVariant frame(JivMatrix<uchar>(rows, columns));
        // A direct call, with elapsed in microseconds: at 1 m/s the default of 2500 is 2.5 mm of
        // material.
        source->frameDelivered(frame, frameIndex, elapsed);
        return frame;
    }
    QList<unsigned int> positions() const
    {
        QList<unsigned int> ys;
        for (const JivVariant& v : graph.emitted(QStringLiteral("image")))
            ys.append(v.value<TarnImageObservation>().y());
        return ys;
    }
    // Declared before graph, because members are initialised in declaration order and graph is
    // built from this pointer. Source itself does not delete it.
    TarnImageSource* source;
    BaseTestGraph graph;
};

} // namespace

using UIntList = QList<unsigned int>;
using IntList = QList<int>;

class TestTarnImageSource : public QObject
{
    Q_OBJECT

private slots:
    // The expected positions follow one rule: the position grows by the frame's advance times the
    // step in the index since the last frame. The advance comes from the first setting in force,
    // in the order constant speed, length step, ROI height, frame height.
    void positions_data()
    {
        QTest::addColumn<double>("constantSpeed");
        QTest::addColumn<double>("pixelHeight");
        QTest::addColumn<int>("lengthStep");
        QTest::addColumn<QRect>("roi");
        QTest::addColumn<IntList>("frameIndices");
        QTest::addColumn<UIntList>("positions");

        const QRect noRoi;
        const IntList three{0, 1, 2};
        QTest::newRow("frame height") << noSpeed << 1.0 << 0 << noRoi << three << UIntList{0, 512, 1024};
        // Index 4 follows 1, so three frame heights are added: 512 + 3 x 512 = 2048.
        QTest::newRow("frame height, lost frames") << noSpeed << 1.0 << 0 << noRoi << IntList{0, 1, 4} << UIntList{0, 512, 2048};
        // Frames before the first delivered one count as well: index 3 lies at 3 x 512 = 1536, not
        // at 0.
        QTest::newRow("first index not 0") << noSpeed << 1.0 << 0 << noRoi << IntList{3, 4} << UIntList{1536, 2048};
        // A speed has to be above 0 to count; with 0 or a negative value the source falls back to
        // the frame height, as it does with NaN.
        QTest::newRow("speed 0 is off") << 0.0 << 1.0 << 0 << noRoi << three << UIntList{0, 512, 1024};
        QTest::newRow("negative speed is off") << -1.0 << 1.0 << 0 << noRoi << three << UIntList{0, 512, 1024};
        // 1 m/s x 2500 us = 2.5 mm = 2.5 rows: the steps 2, 3, 2, 3, 2 keep the fraction.
        QTest::newRow("constant speed with carry") << 1.0 << 1.0 << 0 << noRoi << IntList{0, 1, 2, 3, 4}
                                                   << UIntList{0, 3, 5, 8, 10};
        QTest::newRow("constant speed, half mm rows") << 1.0 << 0.5 << 0 << noRoi << three << UIntList{0, 5, 10};
        // The advance is cut to whole rows before it is multiplied by the index step: frame 3 gets
        // 2 rows, two indices after frame 1, so 3 + 2 x 2 = 7. Multiplying 2.5 first would give 8.
        QTest::newRow("constant speed, lost frames") << 1.0 << 1.0 << 0 << noRoi << IntList{0, 1, 3}
                                                     << UIntList{0, 3, 7};
        // The length step of 100 is ignored while a speed is set; the rows are those of the half
        // mm case above.
        QTest::newRow("constant speed before length step") << 1.0 << 0.5 << 100 << noRoi << three << UIntList{0, 5, 10};
        QTest::newRow("length step") << noSpeed << 1.0 << 100 << noRoi << three << UIntList{0, 100, 200};
        QTest::newRow("length step, lost frames") << noSpeed << 1.0 << 100 << noRoi << IntList{0, 2, 7} << UIntList{0, 200, 700};
        QTest::newRow("length step before roi") << noSpeed << 1.0 << 100 << QRect(0, 10, 640, 50) << three
                                                << UIntList{0, 100, 200};
        // Of the 512 rows only the 100 inside the ROI count; its top edge at 10 does not shift the
        // positions.
        QTest::newRow("roi height") << noSpeed << 1.0 << 0 << QRect(0, 10, 640, 100) << three << UIntList{0, 100, 200};
    }

    void positions()
    {
        QFETCH(double, constantSpeed);
        QFETCH(double, pixelHeight);
        QFETCH(int, lengthStep);
        QFETCH(QRect, roi);
        QFETCH(IntList, frameIndices);
        QFETCH(UIntList, positions);

        Source s;
        s.source->setConstantSpeed(constantSpeed);
        // Width and height differ so that a mix-up shows: with 0.25 as the row height, 2.5 mm
        // would become 10 rows instead of 2.5.
        s.source->setPixelSize(QSizeF(0.25, pixelHeight));
        s.source->setLengthStep(lengthStep);
        s.source->setRoi(roi);
        s.graph.start();
        for (int index : frameIndices)
            s.deliver(index);
        QCOMPARE(s.positions(), positions);
        QVERIFY(s.graph.errors().isEmpty());
    }

    // Properties set while frames arrive act on the next frame.
    void settingsActOnTheNextFrame()
    {
        Source s;
        s.graph.start();
        s.deliver(0);
        s.deliver(1);
        s.source->setLengthStep(10);
        s.deliver(2);
        s.source->setPixelSize(QSizeF(1.0, 0.5));
        s.source->setConstantSpeed(2.0);
        s.deliver(3, 512, 1000);
        // 512 + 10 = 522 with the length step; then 2 m/s x 1000 us = 2 mm, or 4 rows of 0.5 mm,
        // gives 526, because the speed takes over from the length step.
        QCOMPARE(s.positions(), (UIntList{0, 512, 522, 526}));
        QCOMPARE(s.graph.emitted(QStringLiteral("image")).last().value<TarnImageObservation>().yResolution(), 0.5);
    }

    // The position is a 32-bit row counter and wraps.
    void positionWraps()
    {
        Source s;
        // The step is 2^30: index 3 lies at 3 x 2^30 = 0xc0000000, beyond the signed range but not
        // the unsigned one, index 4 reaches 2^32 and so 0, and index 5 goes on from there.
        s.source->setLengthStep(0x40000000);
        s.graph.start();
        s.deliver(3);
        s.deliver(4);
        s.deliver(5);
        QCOMPARE(s.positions(), (UIntList{0xc0000000u, 0, 0x40000000u}));
    }

    // A resume keeps the position; a restart begins at 0 again.
    void resumeAndRestart()
    {
        Source s;
        s.graph.start();
        s.deliver(0);
        s.deliver(1);
        s.graph.compound()->pause();
        // Waits until the pause has taken effect, because the next start is meant to be a resume;
        // the limit keeps a hanging pause from blocking the test forever.
        QVERIFY(s.graph.compound()->wait(JivOperation::Paused, 20000));
        s.graph.start();
        s.deliver(2);
        s.graph.stop();
        s.graph.start();
        s.deliver(0);
        s.deliver(1);
        QCOMPARE(s.positions(), (UIntList{0, 512, 1024, 0, 512}));
    }

    // Frames 11 to 13 lost after frame 10 at position 1000 with the step 100: the report
    // covers rows 1100 to 1399 over the frame width, and frame 14 lies at 1400.
    void missedFrames()
    {
        Source s;
        s.source->setLengthStep(100);
        s.graph.start();
        // Delivered 320 columns wide while the driver says 640, so the width of the report must
        // come from the frames.
        s.deliver(0, 512, 2500, 320);
        s.deliver(10, 512, 2500, 320);
        // Both ends are included: 11, 12 and 13 are three frames, hence 300 rows from 1000 + 100.
        s.source->framesMissed(11, 13);
        // The gap is counted once: 14 is four indices after 10, so 1000 + 4 x 100 = 1400, and the
        // report adds nothing on top.
        s.deliver(14, 512, 2500, 320);

        QCOMPARE(s.positions(), (UIntList{0, 1000, 1400}));
        const QList<JivVariant> missed = s.graph.emitted(QStringLiteral("missed frames"));
        QCOMPARE(missed.size(), 1);
        QCOMPARE(missed[0].type(), quint32(Tarn::LocationObservation));
        const TarnLocationObservation report = missed[0].value<TarnLocationObservation>();
        QCOMPARE(report.x(), 0);
        QCOMPARE(report.y(), 1100u);
        QCOMPARE(report.width(), 320);
        QCOMPARE(report.length(), 300);
        QCOMPARE(s.source->missedFrames(), qint64(3));
    }

    void roiCheck_data()
    {
        QTest::addColumn<bool>("withDriver");
        QTest::addColumn<QRect>("roi");
        QTest::addColumn<QString>("message");

        const QString fits;
        QTest::newRow("no roi") << true << QRect() << fits;
        QTest::newRow("no roi, no driver") << false << QRect() << fits;
        QTest::newRow("whole frame") << true << QRect(0, 0, 640, 512) << fits;
        // Column 639 plus width 1 is exactly 640, and row 511 plus height 1 is 512: still inside.
        QTest::newRow("last pixel") << true << QRect(639, 511, 1, 1) << fits;
        QTest::newRow("one column more") << true << QRect(0, 0, 641, 512)
                                         << "Region-of-interest (0,0,641,512) doesn't fit into frame size (640 x 512)";
        QTest::newRow("one row more") << true << QRect(0, 1, 640, 512)
                                      << "Region-of-interest (0,1,640,512) doesn't fit into frame size (640 x 512)";
        QTest::newRow("left of the frame") << true << QRect(-1, 0, 10, 10)
                                           << "Region-of-interest (-1,0,10,10) doesn't fit into frame size (640 x 512)";
        QTest::newRow("above the frame") << true << QRect(0, -3, 10, 10)
                                         << "Region-of-interest (0,-3,10,10) doesn't fit into frame size (640 x 512)";
        QTest::newRow("starts right of the frame") << true << QRect(640, 0, 1, 1)
                                                   << "Region-of-interest (640,0,1,1) doesn't fit into frame size (640 x 512)";
        QTest::newRow("starts below the frame") << true << QRect(0, 512, 1, 1)
                                                << "Region-of-interest (0,512,1,1) doesn't fit into frame size (640 x 512)";
        // A default QSize is -1 x -1, so without a driver even one pixel is refused, while no ROI
        // at all passes.
        QTest::newRow("no frame size") << false << QRect(0, 0, 1, 1)
                                       << "Region-of-interest (0,0,1,1) doesn't fit into frame size (-1 x -1)";
    }

    // A ROI must lie inside the driver's frames; a refused one stops the start with the
    // message, and an accepted one reaches every observation.
    void roiCheck()
    {
        QFETCH(bool, withDriver);
        QFETCH(QRect, roi);
        QFETCH(QString, message);

        Source s(withDriver);
        s.source->setRoi(roi);
        QString thrown;
        try {
            s.source->check(true);
        } catch (const JivExecutionException& e) {
            thrown = e.message();
            QCOMPARE(e.location(), QString());
        }
        QCOMPARE(thrown, message);
        if (!message.isEmpty())
            return;
        const JivVariant v = s.source->processImage(JivVariant(JivMatrix<uchar>(512, 640)), 0, 0);
        const TarnImageObservation observation = v.value<TarnImageObservation>();
        if (roi.isValid()) {
            QCOMPARE(observation.roiType(), int(TarnImageObservation::RectangleRoi));
            // One row of x, y, width and height, not the corners: the last pixel case gives 639,
            // 511, 1, 1.
            QCOMPARE(observation.roi(), (JivMatrix<int>(1, 4, {roi.x(), roi.y(), roi.width(), roi.height()})));
        } else {
            QVERIFY(!observation.hasRoi());
        }
    }

    // Dropping the roi drops the region from the observations at the next check, so
    // that they are no longer taken for pre-cut images.
    void droppedRoiLeavesTheObservations()
    {
        Source s;
        s.source->setRoi(QRect(0, 0, 640, 100));
        s.source->check(true);
        QVERIFY(s.source->processImage(JivVariant(JivMatrix<uchar>(512, 640)), 0, 0).value<TarnImageObservation>().hasRoi());
        s.source->setRoi(QRect());
        s.source->check(true);
        QVERIFY(!s.source->processImage(JivVariant(JivMatrix<uchar>(512, 640)), 0, 0).value<TarnImageObservation>().hasRoi());
    }

    void pixelHeightWithSpeed_data()
    {
        QTest::addColumn<double>("constantSpeed");
        QTest::addColumn<double>("pixelHeight");
        QTest::addColumn<bool>("refused");

        QTest::newRow("zero height with speed") << 1.0 << 0.0 << true;
        QTest::newRow("negative height with speed") << 1.0 << -0.5 << true;
        // Without a speed the height is not used for the advance, so 0 is allowed.
        QTest::newRow("zero height without speed") << noSpeed << 0.0 << false;
        QTest::newRow("positive height with speed") << 1.0 << 0.1 << false;
    }

    // A constant speed becomes rows through the pixel height; a height that gives no row
    // count is refused at the start instead of producing an undefined advance.
    void pixelHeightWithSpeed()
    {
        QFETCH(double, constantSpeed);
        QFETCH(double, pixelHeight);
        QFETCH(bool, refused);
        Source s;
        s.source->setConstantSpeed(constantSpeed);
        s.source->setPixelSize(QSizeF(1.0, pixelHeight));
        bool threw = false;
        try {
            s.source->check(true);
        } catch (const JivExecutionException&) {
            threw = true;
        }
        QCOMPARE(threw, refused);
    }

    // A pixel height changed to 0 while running gives a clamped advance, never an
    // undefined conversion.
    void zeroHeightWhileRunning()
    {
        Source s;
        s.source->setConstantSpeed(1.0);
        // The start passes because the height is still 1.0 here; the 0 set later reaches frame 1
        // without being refused.
        s.graph.start();
        s.deliver(0);
        s.source->setPixelSize(QSizeF(1.0, 0.0));
        s.deliver(1);
        // 2.5 mm over a height of 0 is infinite and is held at the largest int, 2147483647, added
        // to position 0.
        QCOMPARE(s.positions(), (UIntList{0, unsigned(std::numeric_limits<int>::max())}));
    }

    void properties()
    {
        TarnImageSource source;
        QCOMPARE(source.lengthStep(), 0);
        // A negative step is stored as 0, the value that means no length step.
        source.setLengthStep(-5);
        QCOMPARE(source.lengthStep(), 0);
        QVERIFY(std::isnan(source.constantSpeed()));
        QCOMPARE(source.pixelSize(), QSizeF(1.0, 1.0));
        // A side that is no finite number is refused; the size stays.
        QVERIFY(!source.setProperty("pixelSize", QSizeF(1.0, noSpeed)));
        // The height of 0.5 is valid, but one bad side refuses the whole size.
        QVERIFY(!source.setProperty("pixelSize", QSizeF(std::numeric_limits<double>::infinity(), 0.5)));
        QCOMPARE(source.pixelSize(), QSizeF(1.0, 1.0));
        QVERIFY(source.roi().isNull());
        QCOMPARE(source.sourceId(), 0);
        QVERIFY(source.setProperty("lengthStep", 7));
        QCOMPARE(source.property("lengthStep").toInt(), 7);
        QVERIFY(source.output(QStringLiteral("missed frames")));
        QVERIFY(source.output(QStringLiteral("image")));
        QCOMPARE(source.jivMetaObject()->className, "TarnImageSource");
    }

    // What every observation carries: the frame itself (no pixel copied), the position,
    // the capture time, x -1, the frame's size, the source number and the resolutions.
    void observationFields()
    {
        // Created before the source, so that both frames are stamped with the test time, which
        // starts at 2020-01-01 00:00 UTC and moves when the test advances it.
        TestClock clock;
        Source s;
        s.source->setSourceId(7);
        s.source->setPixelSize(QSizeF(0.25, 0.5));
        s.graph.start();
        const JivVariant first = s.deliver(0, 300, 0, 200);
        clock.advanceMilliseconds(40);
        const JivVariant second = s.deliver(1, 300, 0, 200);

        const QList<JivVariant> out = s.graph.emitted(QStringLiteral("image"));
        QCOMPARE(out.size(), 2);
        const TarnImageObservation a = out[0].value<TarnImageObservation>();
        const TarnImageObservation b = out[1].value<TarnImageObservation>();
        QCOMPARE(out[0].type(), quint32(Tarn::ImageObservation));
        QVERIFY(a.image().typelessMatrix()->sharesBlockWith(*first.typelessMatrix()));
        QVERIFY(b.image().typelessMatrix()->sharesBlockWith(*second.typelessMatrix()));
        QCOMPARE(a.time(), QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(b.time(), a.time().addMSecs(40));
        // The frame is 300 rows long while the driver says 512: the advance follows the delivered
        // frame.
        QCOMPARE(b.y(), 300u);
        QCOMPARE(b.x(), -1);
        QCOMPARE(b.width(), 200);
        QCOMPARE(b.length(), 300);
        QCOMPARE(b.source(), 7);
        QCOMPARE(b.xResolution(), 0.25);
        QCOMPARE(b.yResolution(), 0.5);
        QVERIFY(!b.hasRoi());
    }
};

// Supplies main() with a QCoreApplication, so the test runs without a display. The moc file below
// is included because classes with Q_OBJECT live in this .cpp.
QTEST_GUILESS_MAIN(TestTarnImageSource)
#include "tst_tarnimagesource.moc"
