// TarnEdgeDetector: side edges of noisy synthetic material, the ROI narrowing (rectangles
// and masks), not-found sides, the limit coercions and their warning, the errors, and
// frames searched on several threads.
#include "tests/base/basetestgraph.h"
#include "tests/base/detection/detectiontestsupport.h"
#include "platform/core/jivlog.h"
#include "base/tarnedgedetector.h"
#include "core/observation/tarnsideedgeobservation.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <random>

using namespace DetectionTest;

// Paints synthetic frames with known edge columns, sends them through a TarnEdgeDetector and
// compares the lines, the narrowed ROI and the reported edges with the painted geometry. Material
// paints and predicts the columns, EdgeGraph runs one frame at a time and returns what came out as
// a Run, and the test slots set the detector's properties before they send. The detector rewrites
// some of its properties from the frames it sees, so the order of frames matters within one graph.
// The metatype declarations let the data tables carry matrices and rectangles as columns.
Q_DECLARE_METATYPE(JivRectangle<int>)
Q_DECLARE_METATYPE(JivMatrix<int>)

namespace {

// Material between two straight side edges on a background, with uniform noise. The
// first material column of row r is floor(left0 + leftSlope x r), the last one
// floor(right0 + rightSlope x r).
struct Material
{
    // With these defaults the edges are upright: columns 100 to 539 are material, 0 to 99 and 540
    // to 639 background, so a correct left line is at 99 and a correct right line at 539.
    int rows = 200;
    int columns = 640;
    double left0 = 100;
    double leftSlope = 0;
    double right0 = 539;
    double rightSlope = 0;
    int material = 180;
    int background = 40;
    int noise = 0;

    // Takes a double and rounds down, also for slopes that fall: left0 100 with slope 0.3 gives
    // 105.7 and so column 105 at row 19.
    int firstColumn(double r) const { return int(std::floor(left0 + leftSlope * r)); }
    int lastColumn(double r) const { return int(std::floor(right0 + rightSlope * r)); }

    template<class T>
    JivMatrix<T> paint(quint32 seed, T scale = 1) const
    {
        // A fixed seed gives the same noise each time, so a failing frame can be painted again.
        std::mt19937 random(seed);
        // The noise must not be negative, as the lower bound of the distribution may not exceed
        // the upper one; with 0 every draw is 0.
        std::uniform_int_distribution<int> jitter(-noise, noise);
        JivMatrix<T> image(rows, columns, Jiv::Uninitialized);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const int v = (c >= firstColumn(r) && c <= lastColumn(r)) ? material : background;
                // The value is clamped to 0..255 before it is scaled, so 8-bit pixels never wrap
                // around, and the scale only stretches the same picture for wider pixel types.
                image(r, c) = T(std::clamp(v + jitter(random), 0, 255)) * scale;
            }
        return image;
    }
};

} // namespace

// The macro has to stand at global scope and after the complete type, which is why the unnamed
// namespace is closed here and opened again below. Without it Material could not be a test data
// column.
Q_DECLARE_METATYPE(Material)

namespace {

// What one sent object caused. The lists split the results by output, which loses their relative
// order; the string keeps it, so "ie" means the image left before its edges and "e" that the frame
// was not passed on.
struct Run
{
    QList<TarnImageObservation> images;
    QList<TarnSideEdgeObservation> edges;
    QStringList errors;
    // The order of the outputs: "i" image, "e" edges.
    QString order;
};

// Wraps a detector with one input and both outputs tapped. The same detector lives as long as the
// object, so properties rewritten by one frame are still in force for the next one sent.
class EdgeGraph
{
public:
    EdgeGraph() : graph(new TarnEdgeDetector)
    {
        graph.feed(QStringLiteral("image"));
        graph.tap(QStringLiteral("image"));
        graph.tap(QStringLiteral("edges"));
        // One tap listens on both outputs, which is what records how images and edges interleave;
        // the two named taps above keep each output separately.
        detector()->output(QStringLiteral("image"))->addTap(&order);
        detector()->output(QStringLiteral("edges"))->addTap(&order);
    }
    ~EdgeGraph()
    {
        // The member order is declared after graph and therefore destroyed before it. The tap is
        // taken off here so that the outputs are not left with a pointer to a dead object.
        detector()->output(QStringLiteral("image"))->removeTap(&order);
        detector()->output(QStringLiteral("edges"))->removeTap(&order);
    }
    TarnEdgeDetector* detector() const { return static_cast<TarnEdgeDetector*>(graph.operation()); }

    Run send(const JivVariant& object)
    {
        // Started by the first send, not by the constructor, so a test can set its properties on a
        // stopped graph; later sends find it running and leave it so.
        if (graph.compound()->state() == JivOperation::Stopped)
            graph.start();
        // Results of earlier sends are dropped here, so a Run describes its own object only. The
        // results are read right after the send, which therefore has to return only when the
        // object has been dealt with.
        graph.clearEmitted();
        graph.clearErrors();
        order.clear();
        graph.send(QStringLiteral("image"), object);
        Run run;
        for (const JivVariant& v : graph.emitted(QStringLiteral("image")))
            run.images.append(imageOf(v));
        for (const JivVariant& v : graph.emitted(QStringLiteral("edges")))
            run.edges.append(v.value<TarnSideEdgeObservation>());
        // Whatever is not an image observation counts as edges, as only these two outputs feed the
        // tap.
        for (const JivVariant& v : order.values())
            run.order += v.type() == Tarn::ImageObservation ? QLatin1Char('i') : QLatin1Char('e');
        run.errors = graph.errors();
        return run;
    }
    Run send(const TarnImageObservation& observation) { return send(variant(observation)); }

    BaseTestGraph graph;
    BaseTestTap order;
};

JivRectangle<int> fullFrame(const Material& m)
{
    return {0, 0, m.columns, m.rows};
}

// A mask that keeps every pixel: rows x columns of 255.
JivMatrix<uchar> fullMask(int rows, int columns)
{
    // The matrix is filled explicitly, because a cleared pixel must differ from a kept one: 0 is
    // cut off, 255 is kept.
    JivMatrix<uchar> mask(rows, columns);
    mask.fill(255);
    return mask;
}

// A frame at row 0 with a mask ROI: the rectangle roi and its mask.
TarnImageObservation maskedFrame(const JivMatrix<uchar>& image, const JivRectangle<int>& roi,
                                 const JivMatrix<uchar>& mask)
{
    TarnImageObservation observation = frame(image, 0, roi);
    observation.setRoiMask(mask);
    return observation;
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. Each test builds its own detector, so no property rewritten by a frame leaks into another
// test.
class tst_TarnEdgeDetector : public QObject
{
    Q_OBJECT

private slots:
    void properties();
    void findsEdgesOnNoisyMaterial_data();
    void findsEdgesOnNoisyMaterial();
    void sharpStep_data();
    void sharpStep();
    void sidesNotFound_data();
    void sidesNotFound();
    void frameGeometryRewritesProperties();
    void severalFramesAtOnce();
    void bothSidesDisabled();
    void wrongLimits_data();
    void wrongLimits();
    void frameWithoutRows();
    void refusesOtherObjects_data();
    void refusesOtherObjects();
    void rectangleRois_data();
    void rectangleRois();
    void crossedLinesLeaveNothing();
    void maskRoiLeft();
    void maskRoiRight();
    void maskRoiOutsideTheMaterial();
    void maskRoiBothSides();
};

void tst_TarnEdgeDetector::properties()
{
    TarnEdgeDetector detector;
    QCOMPARE(detector.productBrightness(), Tarn::BrighterThanBackground);
    QVERIFY(detector.leftEnabled());
    QVERIFY(detector.rightEnabled());
    // -1 stands for a limit not set yet; the first frame replaces it with a value taken from its
    // width, as frameGeometryRewritesProperties() checks.
    QCOMPARE(detector.leftMax(), -1);
    QCOMPARE(detector.rightMax(), -1);
    QCOMPARE(detector.windowWidth(), 100);
    QCOMPARE(detector.threshold(), 0.0);
    QCOMPARE(detector.stepCount(), 15);
    QVERIFY(detector.input(QStringLiteral("image")));
    QCOMPARE(detector.outputAt(0), detector.output(QStringLiteral("image")));
    QCOMPARE(detector.outputAt(1), detector.output(QStringLiteral("edges")));

    // The step count has a lower bound: 2 is raised to 4.
    detector.setStepCount(2);
    QCOMPARE(detector.stepCount(), 4);
    // The sign is dropped and the fraction cut off, not rounded: -7.9 becomes 7, and 12.6 below
    // becomes 12, through the setter as through the property system.
    detector.setThreshold(-7.9);
    QCOMPARE(detector.threshold(), 7.0);
    QVERIFY(detector.setProperty("threshold", 12.6));
    QCOMPARE(detector.property("threshold").toDouble(), 12.0);
    // A value outside the enum is taken as the second choice: 5 becomes 1.
    detector.setProductBrightness(Tarn::ProductBrightness(5));
    QCOMPARE(int(detector.productBrightness()), 1);
    detector.setProductBrightness(Tarn::BrighterThanBackground);
    QCOMPARE(int(detector.productBrightness()), 0);
    // What an int cannot hold as a whole number is refused, and the threshold stays.
    QVERIFY(!detector.setProperty("threshold", std::nan("")));
    // 3e9 is above 2,147,483,647, the largest 32-bit int.
    QVERIFY(!detector.setProperty("threshold", 3e9));
    QCOMPARE(detector.threshold(), 12.0);
}

void tst_TarnEdgeDetector::findsEdgesOnNoisyMaterial_data()
{
    QTest::addColumn<Material>("material");
    QTest::addColumn<bool>("darker");
    QTest::addColumn<int>("leftMargin");
    QTest::addColumn<int>("rightMargin");
    QTest::addColumn<int>("intScale"); // int pixels of material x scale; 0: 8-bit pixels

    Material m;
    m.noise = 25;
    QTest::newRow("level edges") << m << false << 0 << 0 << 0;
    QTest::newRow("level edges, margins") << m << false << 7 << 4 << 0;
    Material s = m;
    s.leftSlope = 0.3;
    s.rightSlope = -0.2;
    QTest::newRow("slanted edges") << s << false << 0 << 0 << 0;
    QTest::newRow("slanted edges, margins") << s << false << 3 << 5 << 0;
    Material n = s;
    // The heaviest noise that still keeps the two sides apart: material spans 120 to 240,
    // background 0 to 100 after clamping. The edge starts at 150 because it moves left by a
    // quarter column per row and ends near column 100.
    n.noise = 60;
    n.leftSlope = -0.25;
    n.left0 = 150;
    QTest::newRow("slanted edges, heavy noise") << n << false << 0 << 0 << 0;
    Material d = s;
    d.material = 50;
    d.background = 220;
    QTest::newRow("darker material") << d << true << 2 << 2 << 0;
    // A pixel reaches at most 205 x 100,000 = 20,500,000, and a sum of 20 of them stays within 32
    // bits. In the next row a single pixel still fits, at most 2,050,000,000, but a sum does not.
    QTest::newRow("int pixels") << s << false << 1 << 1 << 100000;
    // Each window sum alone is beyond the 32-bit range.
    QTest::newRow("int pixels, 64-bit window sums") << s << false << 1 << 1 << 10000000;
    Material e = m;
    // Only three background columns are left on each side, 0 to 2 and 637 to 639, far fewer than
    // the window of 20 columns used by the test.
    e.left0 = 3;
    e.right0 = 636;
    QTest::newRow("edges near the frame's borders") << e << false << 0 << 0 << 0;
}

void tst_TarnEdgeDetector::findsEdgesOnNoisyMaterial()
{
    QFETCH(Material, material);
    QFETCH(bool, darker);
    QFETCH(int, leftMargin);
    QFETCH(int, rightMargin);
    QFETCH(int, intScale);

    EdgeGraph graph;
    TarnEdgeDetector* detector = graph.detector();
    detector->setProductBrightness(darker ? Tarn::DarkerThanBackground : Tarn::BrighterThanBackground);
    detector->setWindowWidth(20);
    detector->setThreshold(20);
    detector->setLeftSafetyMargin(leftMargin);
    detector->setRightSafetyMargin(rightMargin);
    const TarnImageObservation observation =
        intScale ? frame(material.paint<int>(1, intScale), 700, {}, false) : frame(material.paint<uchar>(1), 700, {}, false);
    const Run run = graph.send(observation);
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(run.order, QStringLiteral("ie"));

    QVERIFY(!detector->leftLine().isEmpty());
    QVERIFY(!detector->rightLine().isEmpty());
    // The left edge is the last background column, the right one the last material
    // column; within a pixel all along the frame.
    for (int r = 0; r <= material.rows; r += 9) {
        // The lines are asked with rows inside the frame, 0 to 198, although the frame lies at
        // 700.
        const int left = detector->intersection(detector->leftLine(), double(r));
        const int right = detector->intersection(detector->rightLine(), double(r));
        const int wantLeft = material.firstColumn(r) - 1 + leftMargin;
        const int wantRight = material.lastColumn(r) - rightMargin;
        QVERIFY2(std::abs(left - wantLeft) <= 1, qPrintable(QStringLiteral("row %1: left %2, want %3").arg(r).arg(left).arg(wantLeft)));
        QVERIFY2(std::abs(right - wantRight) <= 1, qPrintable(QStringLiteral("row %1: right %2, want %3").arg(r).arg(right).arg(wantRight)));
    }

    // The ROI runs from the left line's inner column to the right one's, over all rows;
    // the reported edges are its bounds.
    QCOMPARE(run.images.size(), 1);
    const JivRectangle<int> roi = run.images.first().roiRectangle();
    QCOMPARE(roi.y, 0);
    QCOMPARE(roi.height, material.rows);
    // A slanted line gives a rectangle only one bound, its innermost column, which lies at one end
    // of the frame. With slopes 0.3 and -0.2 and no margins, the left bound is max(100, 160) - 1 =
    // 159 and the right one min(539, 499) = 499.
    const int inner = std::max(material.firstColumn(0), material.firstColumn(material.rows)) - 1 + leftMargin;
    const int innerRight = std::min(material.lastColumn(0), material.lastColumn(material.rows)) - rightMargin;
    QVERIFY2(std::abs(roi.x - inner) <= 1, qPrintable(QString::number(roi.x)));
    QVERIFY2(std::abs(roi.x + roi.width - innerRight) <= 1, qPrintable(QString::number(roi.x + roi.width)));
    const TarnSideEdgeObservation& edges = run.edges.first();
    // The edges must match the ROI exactly, with no tolerance: both come from the same lines,
    // whatever the noise did to them.
    QCOMPARE(edges.left(), roi.x);
    QCOMPARE(edges.right(), roi.x + roi.width);
    QCOMPARE(edges.y(), 700u);
    QCOMPARE(edges.leftSafetyMargin(), leftMargin);
    QCOMPARE(edges.rightSafetyMargin(), rightMargin);
    QCOMPARE(edges.imageWidth(), material.columns);
}

void tst_TarnEdgeDetector::sharpStep_data()
{
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("roiX");

    // 10 up to column 39, 200 from column 40: ties at 39 and 40, the first (the last
    // dark pixel) wins.
    QTest::newRow("no margin") << 0 << 39;
    QTest::newRow("margin 5") << 5 << 44;
}

void tst_TarnEdgeDetector::sharpStep()
{
    QFETCH(int, margin);
    QFETCH(int, roiX);

    JivMatrix<uchar> image(40, 200);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 200; ++c)
            image(r, c) = c < 40 ? 10 : 200;
    EdgeGraph graph;
    graph.detector()->setWindowWidth(2);
    graph.detector()->setThreshold(10);
    graph.detector()->setRightEnabled(false);
    graph.detector()->setLeftSafetyMargin(margin);
    const Run run = graph.send(frame(image, 0, {}, false));
    // The width follows from a right bound of 199: without a margin the rectangle is 199 - 39 =
    // 160 columns wide and ends at column 198.
    QCOMPARE(run.images.size(), 1);
    // Without a right line the rectangle ends before the frame's last column.
    QCOMPARE(run.images.first().roiRectangle(), JivRectangle<int>(roiX, 0, 199 - roiX, 40));
    QCOMPARE(run.edges.first().left(), roiX);
    // A disabled side reports -1 even though the rectangle has a right bound.
    QCOMPARE(run.edges.first().right(), -1);
}

void tst_TarnEdgeDetector::sidesNotFound_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<bool>("rightEnabled");
    QTest::addColumn<JivRectangle<int>>("roi");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");

    const JivRectangle<int> full(0, 0, 640, 200);
    // When no side is found, the edges reported are the bounds of the ROI that came in: 0 and 640
    // here, 30 and 30 + 500 = 530 in the next row.
    QTest::newRow("uniform frame") << "uniform" << 20 << true << full << 0 << 640;
    QTest::newRow("uniform frame, ROI kept") << "uniform" << 20 << true << JivRectangle<int>(30, 10, 500, 90) << 30 << 530;
    // The right bound without a right line is W - 1: the last column is dropped.
    QTest::newRow("left found, right not") << "left only" << 20 << true << full << 99 << 639;
    // Same picture as above, but a disabled side is told apart from one searched in vain: -1
    // instead of 639.
    QTest::newRow("left found, right disabled") << "left only" << 20 << false << full << 99 << -1;
    QTest::newRow("edge in too few rows") << "two rows" << 20 << true << full << 0 << 640;
    QTest::newRow("window 0 finds nothing") << "left only" << 0 << true << full << 0 << 640;
    QTest::newRow("window wider than the frame finds nothing")
        << "left only" << std::numeric_limits<int>::max() << true << full << 0 << 640;
}

void tst_TarnEdgeDetector::sidesNotFound()
{
    QFETCH(QString, scene);
    QFETCH(int, windowWidth);
    QFETCH(bool, rightEnabled);
    QFETCH(JivRectangle<int>, roi);
    QFETCH(int, left);
    QFETCH(int, right);

    JivMatrix<uchar> image(200, 640);
    image.fill(120);
    if (scene == QLatin1String("left only")) {
        for (int r = 0; r < 200; ++r)
            for (int c = 0; c < 100; ++c)
                image(r, c) = 20;
    } else if (scene == QLatin1String("two rows")) {
        // stepCount 15 searches rows 12, 24, ...; a line needs 3 of them.
        for (int r : {12, 24})
            for (int c = 0; c < 100; ++c)
                image(r, c) = 20;
    }
    EdgeGraph graph;
    graph.detector()->setWindowWidth(windowWidth);
    graph.detector()->setRightEnabled(rightEnabled);
    const Run run = graph.send(frame(image, 0, roi));
    QCOMPARE(run.images.size(), 1);
    QCOMPARE(run.edges.size(), 1);
    QCOMPARE(run.edges.first().left(), left);
    QCOMPARE(run.edges.first().right(), right);
    const JivRectangle<int> passed = run.images.first().roiRectangle();
    QCOMPARE(passed.x, left);
    // With -1 there is no reported bound to compare the rectangle with.
    if (right >= 0)
        QCOMPARE(passed.x + passed.width, right);
}

void tst_TarnEdgeDetector::frameGeometryRewritesProperties()
{
    EdgeGraph graph;
    TarnEdgeDetector* detector = graph.detector();
    graph.send(frame(JivMatrix<uchar>(10, 4096), 0, {}, false));
    // 30 percent of the width, cut to a whole number: 0.3 x 4096 = 1228.8 gives 1228.
    QCOMPARE(detector->leftMax(), 1228);
    QCOMPARE(detector->rightMax(), 1228);
    // The default of 15 steps does not fit 10 rows and is lowered to rows - 1 = 9.
    QCOMPARE(detector->stepCount(), 9);
    graph.send(frame(JivMatrix<uchar>(100, 1000), 0, {}, false));
    // A frame of 1000 columns would give 300, but the limits are no longer -1 and stay. The step
    // count is not raised again for the 100 rows either.
    QCOMPARE(detector->leftMax(), 1228);
    QCOMPARE(detector->rightMax(), 1228);
    QCOMPARE(detector->stepCount(), 9);

    // With 9 steps on 10 rows, rows 1 to 9 are searched: an edge only in row 0 and
    // rows 1 and 2 is found (9 / 5 = 1, so 2 points suffice)...
    detector->setWindowWidth(4);
    // The limits of 1228 taken from the wide frame would reach beyond the 200 columns of the next
    // one, and limits that do not fit switch the search off, as wrongLimits() shows.
    detector->setLeftMax(50);
    detector->setRightMax(50);
    detector->setRightEnabled(false);
    JivMatrix<uchar> image(10, 200);
    image.fill(20);
    for (int r = 1; r <= 2; ++r)
        for (int c = 30; c < 200; ++c)
            image(r, c) = 200;
    Run run = graph.send(frame(image, 0, {}, false));
    // The last background column before the step at column 30.
    QCOMPARE(run.edges.first().left(), 29);
    // ... and one in row 0 alone is not.
    image.fill(20);
    for (int c = 30; c < 200; ++c)
        image(0, c) = 200;
    run = graph.send(frame(image, 0, {}, false));
    // Row 0 is not among the searched rows, so the side counts as not found and the frame's own
    // bound is reported.
    QCOMPARE(run.edges.first().left(), 0);
}

// Frames searched at once on four threads give what one thread gives, in the same order:
// the edges, the narrowed ROIs, and the properties the frames rewrite in their order (the
// first frame's width sets leftMax and rightMax for the wider ones after it, short frames
// lower stepCount for the frames behind them). The noisy frames' lines come from the
// random search, which must not depend on the pass that ran it.
void tst_TarnEdgeDetector::severalFramesAtOnce()
{
    QList<TarnImageObservation> frames;
    unsigned int y = 0;
    for (int i = 0; i < 60; ++i) {
        Material m;
        m.columns = 640 + 40 * (i % 3);
        // Seven of the 60 frames are short, i = 4, 13, ... 58, with 12 rows falling to 6. Each
        // lowers the step count further, down to 6 - 1 = 5 at the end.
        m.rows = i % 9 == 4 ? 12 - i / 9 : 120;
        m.left0 = 90 + 3 * (i % 11);
        m.leftSlope = 0.05 * (i % 5 - 2);
        m.right0 = m.columns - 110 - 2 * (i % 13);
        // With noise 90 the two sides overlap, material from 90 up and background up to 130, so
        // single rows give stray points and the line has to be picked out from among them.
        m.noise = i % 4 == 1 ? 90 : 20;
        frames.append(frame(m.paint<uchar>(quint32(i + 1)), y, fullFrame(m)));
        // The frames are stacked without gaps, so each has its own y, which names it in the
        // strings compared below.
        y += unsigned(m.rows);
    }
    // Runs all frames through a new detector and turns everything that came out into text, in
    // order of arrival. Two runs are equal only if values and order both agree.
    const auto search = [&frames](JivOperation::ExecutionMode mode, int threads) {
        auto* detector = new TarnEdgeDetector;
        detector->setThreadCount(threads);
        BaseTestGraph graph(detector, mode);
        graph.feed(QStringLiteral("image"));
        BaseTestTap outputs;
        detector->output(QStringLiteral("image"))->addTap(&outputs);
        detector->output(QStringLiteral("edges"))->addTap(&outputs);
        // Queued while paused, the frames reach every worker at once when it resumes.
        graph.start();
        graph.pause();
        for (const TarnImageObservation& f : frames)
            graph.send(QStringLiteral("image"), variant(f));
        graph.start();
        graph.stop();
        // The tap is a local declared after the graph and is destroyed first, so it must come off
        // the outputs before the lambda returns.
        detector->output(QStringLiteral("image"))->removeTap(&outputs);
        detector->output(QStringLiteral("edges"))->removeTap(&outputs);
        QStringList seen;
        for (const JivVariant& v : outputs.values()) {
            if (v.type() == Tarn::ImageObservation) {
                const TarnImageObservation image = imageOf(v);
                const JivRectangle<int> roi = image.roiRectangle();
                seen << QStringLiteral("image %1: %2 %3 %4 %5").arg(image.y()).arg(roi.x).arg(roi.y).arg(roi.width).arg(roi.height);
            } else {
                const auto edges = v.value<TarnSideEdgeObservation>();
                seen << QStringLiteral("edges %1: %2 %3").arg(edges.y()).arg(edges.left()).arg(edges.right());
            }
        }
        // Read after the stop, when no frame can change the properties any more. The line comes
        // last, where the check on alone.last() expects it.
        seen << QStringLiteral("leftMax %1 rightMax %2 stepCount %3")
                    .arg(detector->leftMax()).arg(detector->rightMax()).arg(detector->stepCount());
        return seen;
    };
    const QStringList alone = search(JivOperation::Direct, 1);
    // One image and one edges entry per frame and the line of properties: 2 x 60 + 1 = 121. This
    // makes sure that two runs that both lost frames do not pass as equal.
    QCOMPARE(alone.size(), 2 * frames.size() + 1);
    // 192 is 0.3 x 640, from the first frame; the widths 680 and 720 after it would give 204 and
    // 216.
    QCOMPARE(alone.last(), QStringLiteral("leftMax 192 rightMax 192 stepCount 5"));
    QCOMPARE(search(JivOperation::Threaded, 4), alone);
}

void tst_TarnEdgeDetector::bothSidesDisabled()
{
    EdgeGraph graph;
    graph.detector()->setLeftEnabled(false);
    graph.detector()->setRightEnabled(false);
    graph.detector()->setLeftSafetyMargin(3);
    graph.detector()->setRightSafetyMargin(4);
    TarnImageObservation observation = frame(Material().paint<uchar>(1), 300, {5, 20, 100, 50});
    observation.setXResolution(0.2);
    observation.setYResolution(0.4);
    observation.setProductId(42);
    const Run run = graph.send(observation);
    QCOMPARE(run.order, QStringLiteral("ie"));
    // With nothing to search, the ROI passes unchanged, not widened to the frame or moved by the
    // margins.
    QCOMPARE(run.images.first().roi(), observation.roi());
    const TarnSideEdgeObservation& e = run.edges.first();
    QCOMPARE(e.left(), -1);
    QCOMPARE(e.right(), -1);
    QCOMPARE(e.xResolution(), 0.2);
    QCOMPARE(e.yResolution(), 0.4);
    QCOMPARE(e.imageWidth(), 640);
    // The edges are placed at the top of the ROI, not of the frame: 300 + 20 = 320.
    QCOMPARE(e.y(), 320u);
    QCOMPARE(e.leftSafetyMargin(), 3);
    QCOMPARE(e.rightSafetyMargin(), 4);
    // The edges belong to the frame's product (a sheet's, in sheet inspection).
    QCOMPARE(e.productId(), Tarn::ProductId(42));
}

void tst_TarnEdgeDetector::wrongLimits_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("value");

    QTest::newRow("leftMin above leftMax") << "leftMin" << 300;
    QTest::newRow("rightMin above rightMax") << "rightMin" << 300;
    // The limit of 200 set by the test and the margin of 500 together reach column 700 of a frame
    // with 640.
    QTest::newRow("leftMax and margin beyond the frame") << "leftSafetyMargin" << 500;
    QTest::newRow("rightMax and margin beyond the frame") << "rightSafetyMargin" << 500;
    QTest::newRow("negative window") << "windowWidth" << -3;
}

void tst_TarnEdgeDetector::wrongLimits()
{
    QFETCH(QString, property);
    QFETCH(int, value);

    EdgeGraph graph;
    // Set by hand so that the first frame does not choose the limits itself and the rows of the
    // table have a known value to conflict with.
    graph.detector()->setLeftMax(200);
    graph.detector()->setRightMax(200);
    // The property is set by its name from the table; a misspelt name would make setProperty
    // return false and fail here.
    QVERIFY(graph.detector()->setProperty(property.toLatin1().constData(), value));
    Material m;
    m.noise = 5;
    Jiv::LogCapture log;
    // Two frames show that wrong limits do not stop the detector: each passes with the whole frame
    // as its ROI and -1 for both edges, and each logs its own warning, hence the count of 2.
    for (int i = 0; i < 2; ++i) {
        const Run run = graph.send(frame(m.paint<uchar>(quint32(i)), 0, {}, false));
        QCOMPARE(run.order, QStringLiteral("ie"));
        QCOMPARE(run.images.first().roiRectangle(), fullFrame(m));
        QCOMPARE(run.edges.first().left(), -1);
        QCOMPARE(run.edges.first().right(), -1);
    }
    QCOMPARE(log.count("TarnBase", QtWarningMsg, QStringLiteral("Edge tracker limits are incorrectly set.")), 2);
}

void tst_TarnEdgeDetector::frameWithoutRows()
{
    EdgeGraph graph;
    // No rows means no searched row and no line, so the frame's bounds 0 and 50 come out as for
    // sides not found, without an error.
    const Run run = graph.send(frame(JivMatrix<uchar>(0, 50), 0, {}, false));
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(run.order, QStringLiteral("ie"));
    QCOMPARE(run.edges.first().left(), 0);
    QCOMPARE(run.edges.first().right(), 50);
}

void tst_TarnEdgeDetector::refusesOtherObjects_data()
{
    QTest::addColumn<JivVariant>("object");
    QTest::addColumn<QString>("message");

    // Only a part of the message is compared: the name of the input, in its quotes.
    QTest::newRow("not an observation") << JivVariant(3.5) << "\"image\"";
    QTest::newRow("float image") << variant(frame(JivMatrix<float>(4, 4), 0, {}, false))
                                 << "Unrecognized image type (0x50) in observation.";
    QTest::newRow("colour image") << variant(frame(JivMatrix<JivColor<uchar>>(4, 4), 0, {}, false))
                                  << "Unrecognized image type (0x59) in observation.";
}

void tst_TarnEdgeDetector::refusesOtherObjects()
{
    QFETCH(JivVariant, object);
    QFETCH(QString, message);

    EdgeGraph graph;
    const Run run = graph.send(object);
    // A refused object leaves nothing on either output, not even edges, and raises exactly one
    // error.
    QCOMPARE(run.order, QString());
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(message), qPrintable(run.errors.first()));
}

void tst_TarnEdgeDetector::rectangleRois_data()
{
    // One ROI rectangle per matrix row, as x, y, width and height.
    QTest::addColumn<JivMatrix<int>>("roi");
    QTest::addColumn<JivMatrix<int>>("narrowed"); // empty: nothing remains
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");

    // Level material from column 100 to 539: left line 99, right line 539.
    QTest::newRow("one rectangle across both lines")
        << JivMatrix<int>(1, 4, {10, 5, 600, 50}) << JivMatrix<int>(1, 4, {99, 5, 440, 50}) << 99 << 539;
    QTest::newRow("rectangles left of, across and right of the material")
        << JivMatrix<int>(3, 4, {0, 0, 50, 10, 200, 20, 100, 30, 560, 0, 60, 10})
        << JivMatrix<int>(1, 4, {200, 20, 100, 30}) << 200 << 300;
    QTest::newRow("rectangle reaching only the left line")
        << JivMatrix<int>(2, 4, {20, 0, 79, 10, 90, 0, 20, 10}) << JivMatrix<int>(2, 4, {99, 0, 0, 10, 99, 0, 11, 10})
        << 99 << 99;
    QTest::newRow("every rectangle outside") << JivMatrix<int>(2, 4, {0, 0, 50, 10, 560, 0, 60, 10}) << JivMatrix<int>()
                                             << -1 << -1;
}

void tst_TarnEdgeDetector::rectangleRois()
{
    QFETCH(JivMatrix<int>, roi);
    QFETCH(JivMatrix<int>, narrowed);
    QFETCH(int, left);
    QFETCH(int, right);

    EdgeGraph graph;
    graph.detector()->setWindowWidth(20);
    TarnImageObservation observation = frame(Material().paint<uchar>(1), 0, {}, false);
    observation.setRoi(roi);
    observation.setProductId(1234567890123);
    const Run run = graph.send(observation);
    QCOMPARE(run.edges.size(), 1);
    // Checked before the branch below, so it also holds for a frame that is not passed on: its
    // edges still carry the product.
    QCOMPARE(run.edges.first().productId(), Tarn::ProductId(1234567890123));
    QCOMPARE(run.edges.first().left(), left);
    QCOMPARE(run.edges.first().right(), right);
    if (narrowed.isEmpty()) {
        QCOMPARE(run.order, QStringLiteral("e"));
        return;
    }
    QCOMPARE(run.order, QStringLiteral("ie"));
    QCOMPARE(run.images.first().roi(), narrowed);
}

// The strongest rise right of the strongest fall: the left line lies right of the right
// one, so no rectangle lies between them.
void tst_TarnEdgeDetector::crossedLinesLeaveNothing()
{
    JivMatrix<uchar> image(100, 640);
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 640; ++c)
            image(r, c) = (c >= 200 && c < 400) ? 40 : 200;
    EdgeGraph graph;
    graph.detector()->setWindowWidth(20);
    // The limits must be this wide for the lines to cross at all: the 192 columns a frame of 640
    // gets by itself would reach neither step from its side.
    graph.detector()->setLeftMax(600);
    graph.detector()->setRightMax(600);
    const Run run = graph.send(frame(image, 0, {}, false));
    // The lines stay readable on the detector although the frame itself is dropped.
    QCOMPARE(graph.detector()->intersection(graph.detector()->leftLine(), 0.0), 399);
    QCOMPARE(graph.detector()->intersection(graph.detector()->rightLine(), 0.0), 199);
    QCOMPARE(run.order, QStringLiteral("e"));
    QCOMPARE(run.edges.first().left(), -1);
    QCOMPARE(run.edges.first().right(), -1);
}

// A slanted left edge through a mask ROI: columns left of the line's outer column are
// cut off, the pixels left of the line are cleared row by row.
void tst_TarnEdgeDetector::maskRoiLeft()
{
    Material m;
    m.left0 = 100;
    m.leftSlope = 0.5; // first material column 100 + r / 2
    EdgeGraph graph;
    graph.detector()->setWindowWidth(10);
    graph.detector()->setRightEnabled(false);
    JivMatrix<uchar> mask = fullMask(40, 100);
    // A kept pixel with a value of its own shows that the cut copies the mask and does not fill it
    // anew. It is in frame column 80 + 99 = 179, the last one of the cut mask.
    mask(0, 99) = 1;
    const TarnImageObservation observation = maskedFrame(m.paint<uchar>(1), {80, 60, 100, 40}, mask);
    const Run run = graph.send(observation);
    QCOMPARE(run.order, QStringLiteral("ie"));
    const TarnImageObservation& out = run.images.first();

    // The line's column at row y + k is 129 + k / 2 (the last background column).
    const JivMatrix<double>& line = graph.detector()->leftLine();
    // The line moves right with the rows, so its outermost column is at the ROI's top row 60: the
    // first material column there is 100 + 30 = 130, the one before it 129.
    const int outer = graph.detector()->intersection(line, 60.0);
    QCOMPARE(outer, 129);
    const JivRectangle<int> roi = out.roiRectangle();
    QCOMPARE(roi, JivRectangle<int>(outer, 60, 180 - outer, 40));
    const JivMatrix<uchar> cut = out.roiMask();
    QCOMPARE(cut.rows(), 40);
    QCOMPARE(cut.columns(), roi.width);
    for (int k = 0; k < 40; ++k) {
        // The number of cleared pixels in row k. It grows from 0 at the top to about 19 in the
        // last row, so the cap at the last of the 51 columns is not reached here.
        const int n = std::min(graph.detector()->intersection(line, double(60 + k)) - roi.x, roi.width - 1);
        for (int c = 0; c < roi.width; ++c)
            QVERIFY2(cut(k, c) == (c < n ? 0 : mask(k, c + roi.x - 80)),
                     qPrintable(QStringLiteral("mask (%1, %2)").arg(k).arg(c)));
    }
    QCOMPARE(run.edges.first().left(), roi.x);
    // The received mask is never changed.
    QCOMPARE(observation.roiMask(), mask);
}

void tst_TarnEdgeDetector::maskRoiRight()
{
    Material m;
    m.right0 = 520;
    m.rightSlope = -0.5; // last material column 520 - r / 2
    EdgeGraph graph;
    graph.detector()->setWindowWidth(10);
    graph.detector()->setLeftEnabled(false);
    // At row 199 the last material column is 420, which is 220 columns from the right border and
    // beyond the 192 the frame would set by itself.
    graph.detector()->setRightMax(250);
    const Run run = graph.send(maskedFrame(m.paint<uchar>(1), {450, 20, 100, 40}, fullMask(40, 100)));
    QCOMPARE(run.order, QStringLiteral("ie"));
    const JivMatrix<double>& line = graph.detector()->rightLine();
    // The right edge moves left with the rows, so here too the top row is the outermost: 520 - 10
    // = 510.
    const int outer = graph.detector()->intersection(line, 20.0);
    QCOMPARE(outer, 510);
    const TarnImageObservation& out = run.images.first();
    QCOMPARE(out.roiRectangle(), JivRectangle<int>(450, 20, outer - 450, 40));
    const JivMatrix<uchar> cut = out.roiMask();
    for (int k = 0; k < 40; ++k) {
        // The pixels kept in row k, about 60 at the top and 40 in the last row. The right line's
        // own column is cleared, unlike the left one's in maskRoiLeft().
        const int s = std::max(graph.detector()->intersection(line, double(20 + k)) - 450, 0);
        for (int c = 0; c < cut.columns(); ++c)
            QVERIFY2(cut(k, c) == (c < s ? 255 : 0), qPrintable(QStringLiteral("mask (%1, %2)").arg(k).arg(c)));
    }
    QCOMPARE(run.edges.first().right(), outer);
    QCOMPARE(run.edges.first().left(), -1);
}

void tst_TarnEdgeDetector::maskRoiOutsideTheMaterial()
{
    EdgeGraph graph;
    graph.detector()->setWindowWidth(10);
    // The ROI covers columns 20 to 49, all left of the line at 99, so no mask remains and only the
    // edges are sent.
    const Run run = graph.send(maskedFrame(Material().paint<uchar>(1), {20, 20, 30, 20}, fullMask(20, 30)));
    QCOMPARE(run.order, QStringLiteral("e"));
    QCOMPARE(run.edges.first().left(), -1);
    QCOMPARE(run.edges.first().right(), -1);
}

// Both lines cut one mask ROI, the right cut working on what the left one left: the
// mask keeps the material of every row (the left line's column, the last background
// one, included; the right line's, the last material one, not) and nothing beyond.
void tst_TarnEdgeDetector::maskRoiBothSides()
{
    Material m;
    m.noise = 10;
    m.leftSlope = 0.3;
    m.rightSlope = -0.2;
    EdgeGraph graph;
    graph.detector()->setWindowWidth(20);
    graph.detector()->setThreshold(20);
    const Run run = graph.send(maskedFrame(m.paint<uchar>(3), {50, 20, 540, 150}, fullMask(150, 540)));
    QCOMPARE(run.order, QStringLiteral("ie"));
    const TarnImageObservation& out = run.images.first();
    const JivRectangle<int> roi = out.roiRectangle();
    const JivMatrix<uchar> cut = out.roiMask();
    QCOMPARE(cut.rows(), 150);
    QCOMPARE(cut.columns(), roi.width);
    QCOMPARE(roi.y, 20);
    for (int k = 0; k < cut.rows(); ++k) {
        // Mask rows count from the ROI's top, the painted geometry from the frame's, hence the 20.
        const int row = 20 + k;
        const int first = m.firstColumn(row) - 1; // the last background column
        const int last = m.lastColumn(row);
        for (int c = 0; c < cut.columns(); ++c) {
            const int column = roi.x + c;
            // The lines may be off by one column. On the left the line's column is kept, so first
            // - 1 is allowed; on the right it is cleared, so even a line at last + 1 keeps nothing
            // beyond last.
            if (cut(k, c) != 0)
                QVERIFY2(column >= first - 1 && column <= last,
                         qPrintable(QStringLiteral("row %1: column %2 kept outside %3..%4").arg(row).arg(column).arg(first).arg(last)));
            else
                QVERIFY2(column <= first + 1 || column >= last - 1,
                         qPrintable(QStringLiteral("row %1: material column %2 cleared").arg(row).arg(column)));
        }
    }
    QCOMPARE(run.edges.first().left(), roi.x);
    QCOMPARE(run.edges.first().right(), roi.x + roi.width);
}

QTEST_GUILESS_MAIN(tst_TarnEdgeDetector)
#include "tst_tarnedgedetector.moc"
