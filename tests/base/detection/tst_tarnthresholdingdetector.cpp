// TarnThresholdingDetector: the defects of synthetic frames against the OpenCV pipeline
// (box filters, comparisons, connectedComponentsWithStats), the fields of each emitted
// defect, the mode rules, the errors and processing in several threads.
#include "tests/base/basetestgraph.h"
#include "tests/base/detection/detectiontestsupport.h"
#include "platform/core/jiverrormessages.h"
#include "platform/image/jivmarkingplan.h"
#include "bench/image/opencvreference.h"
#include "bench/image/syntheticframes.h"
#include "core/tarndatamap.h"
#include "base/tarnthresholdingdetector.h"

#include <QMap>
#include <QTest>
#include <opencv2/core.hpp>
#include <algorithm>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <numeric>
#include <random>
#include <thread>

using namespace DetectionTest;

namespace {

// Field order matters: cases fill this with positional braces, so {{0, 0}, 0.4, 1.0, 16, 64} means
// window, low, high, margin, maxDefects. The initial values equal the detector's own defaults as
// defaults() checks them.
struct Settings
{
    QSize window{0, 0};
    double low = 0.0;
    double high = 1.0;
    int margin = 16;
    int maxDefects = 64;
};

// One frame of the oracle table: an 8-bit or an int frame, its ROI and ROI mask.
struct OracleCase
{
    JivMatrix<uchar> frame;
    JivMatrix<int> intFrame;
    // Selects which of the two frames is filled; the other one stays empty and is not read.
    bool isInt = false;
    JivRectangle<int> roi;
    // Empty means an unmasked ROI. Otherwise it is in ROI coordinates, so its element (0, 0)
    // belongs to the ROI's first pixel and not to the frame's.
    JivMatrix<uchar> mask;
    Settings settings;
};

} // namespace

// Needed for the type to travel through QTest::addColumn and QFETCH. The macro specialises a Qt
// template and has to stand at global scope, which is why the unnamed namespace is closed before
// it and opened again after it.
Q_DECLARE_METATYPE(OracleCase)
Q_DECLARE_METATYPE(JivRectangle<int>)

namespace {

// Row given to the frames of the oracle cases. Because it is not 0, a defect emitted without its
// frame's row added no longer matches once emittedDefect subtracts it.
constexpr unsigned int frameY = 5000;

// Takes the column x before the row y, while the matrix is indexed row first. Parts beyond the
// matrix are cut off, so callers may place a blob across an edge.
void drawBlob(JivMatrix<uchar>& m, int x, int y, int w, int h, uchar value)
{
    for (int r = std::max(y, 0); r < std::min(y + h, m.rows()); ++r)
        for (int c = std::max(x, 0); c < std::min(x + w, m.columns()); ++c)
            m(r, c) = value;
}

// The ROI after the negative-value rules, clipped to the frame.
JivRectangle<int> clipped(JivRectangle<int> r, int rows, int columns)
{
    // Negative positions count from the far edge and have to be resolved before the sizes, which
    // use them. In a 120 x 160 frame the ROI (-100, 30, -1, -10) gets x = 60, height = -10 + 1 +
    // 120 - 30 = 81 and width = -1 + 1 + 160 - 60 = 100.
    if (r.y < 0)
        r.y += rows;
    if (r.x < 0)
        r.x += columns;
    // A height of -1 reaches exactly to the last row, -2 stops one row before it, and so on; the
    // width works the same way.
    if (r.height < 0)
        r.height += 1 + rows - r.y;
    if (r.width < 0)
        r.width += 1 + columns - r.x;
    const int x0 = std::clamp(r.x, 0, columns);
    const int y0 = std::clamp(r.y, 0, rows);
    // The far edge is computed from the unclamped position, so what is cut off on the left also
    // shortens the ROI. The lower bound x0 keeps the width from going negative: (20, 20, 5, 5) in
    // an 8 x 8 frame gives x0 = x1 = 8 and width 0.
    const int x1 = std::clamp(r.x + r.width, x0, columns);
    const int y1 = std::clamp(r.y + r.height, y0, rows);
    return {x0, y0, x1 - x0, y1 - y0};
}

// A defect as the detector has to emit it: its box and crop in frame coordinates and
// its marks (of the box, with other components' marks).
struct Defect
{
    JivRectangle<int> box;
    JivRectangle<int> crop;
    cv::Mat marks;
};

// Prints only the number of marked pixels, so two defects with equal text can still differ in
// their marks; expectTheOracleDefects compares those separately.
QString describe(const Defect& d)
{
    return QStringLiteral("box (%1 %2 %3 %4) crop (%5 %6 %7 %8) marked %9")
        .arg(d.box.x).arg(d.box.y).arg(d.box.width).arg(d.box.height)
        .arg(d.crop.x).arg(d.crop.y).arg(d.crop.width).arg(d.crop.height)
        .arg(d.marks.empty() ? 0 : cv::countNonZero(d.marks));
}

// The OpenCV pipeline's defects of a frame, selected and ordered as the detector selects and orders them.
std::vector<Defect> oracleDefects(const OracleCase& c)
{
    const int rows = c.isInt ? c.intFrame.rows() : c.frame.rows();
    const int columns = c.isInt ? c.intFrame.columns() : c.frame.columns();
    const JivRectangle<int> region = clipped(c.roi, rows, columns);
    // Planned from the size of the whole frame, while the marks are computed on the region alone.
    const JivImage::MarkingPlan plan =
        JivImage::planMarking(c.settings.window, c.settings.low, c.settings.high, rows, columns);
    const cv::Rect area(region.x, region.y, region.width, region.height);
    // Applying the rectangle to a cv::Mat gives a view without copying pixels. From here on all
    // coordinates are relative to the region until its origin is added back below.
    const cv::Mat pixels = c.isInt ? OpenCvReference::wrap(c.intFrame)(area) : OpenCvReference::wrap(c.frame)(area);
    const cv::Mat mask = c.mask.isEmpty() ? cv::Mat() : OpenCvReference::wrap(c.mask);
    const cv::Mat marks = OpenCvReference::marks(pixels, mask, plan);
    const std::vector<OpenCvReference::Component> components = OpenCvReference::components(marks, true);

    std::vector<int> order;
    const int n = int(components.size());
    // With room for every component the label order is kept and nothing is ranked. A limit of 0 or
    // less leaves the order empty.
    if (c.settings.maxDefects >= n) {
        order.resize(size_t(n));
        std::iota(order.begin(), order.end(), 0);
    } else if (c.settings.maxDefects > 0) {
        std::vector<std::pair<int, int>> ranking;
        for (int i = 0; i < n; ++i)
            ranking.emplace_back(components[size_t(i)].area, i);
        // Sorting pairs of (area, index) in descending order also puts the higher index first
        // among equal areas. Areas 5, 9, 9, 3 with a limit of 3 give the indices 2, 1, 0.
        std::sort(ranking.begin(), ranking.end(), std::greater<>());
        for (int k = 0; k < c.settings.maxDefects; ++k)
            order.push_back(ranking[size_t(k)].second);
    }

    const int m = c.settings.margin;
    std::vector<Defect> defects;
    for (const int i : order) {
        const OpenCvReference::Component& k = components[size_t(i)];
        Defect d;
        // Component boxes are relative to the region; adding its origin gives frame coordinates,
        // in which the crop is then clipped.
        d.box = {region.x + k.x, region.y + k.y, k.width, k.height};
        // The margin is cut at the frame's edges and not at the ROI's. A box at column 395, 2
        // wide, with margin 16 in 400 columns gives x0 = 379 and a width of min(413, 400) - 379 =
        // 21.
        const int x0 = std::max(d.box.x - m, 0);
        const int y0 = std::max(d.box.y - m, 0);
        d.crop = {x0, y0, std::min(d.box.x + d.box.width + m, columns) - x0,
                  std::min(d.box.y + d.box.height + m, rows) - y0};
        // The rectangle is in region coordinates here, unlike d.box, because the mark matrix
        // covers only the region.
        d.marks = marks(cv::Rect(k.x, k.y, k.width, k.height)).clone();
        defects.push_back(d);
    }
    return defects;
}

// The emitted observation as a Defect (its mask as marks), relative to frameY.
Defect emittedDefect(const TarnImageObservation& o)
{
    // Inverts what the detector does: the ROI rectangle of a defect is relative to its crop, so
    // crop x 89 and ROI x 16 stand for a box at frame column 105.
    Defect d;
    const JivRectangle<int> roi = o.roiRectangle();
    d.crop = {o.x(), int(o.y() - frameY), o.width(), o.length()};
    d.box = {d.crop.x + roi.x, d.crop.y + roi.y, roi.width, roi.height};
    // The clone gives the defect pixels of its own, independent of how long the wrapped mask
    // lives.
    d.marks = OpenCvReference::wrap(o.roiMask()).clone();
    return d;
}

// Returns a new detector that the caller has to take care of: detect() hands it to BaseTestGraph,
// and the tests that call analyze() themselves put it into a unique_ptr.
TarnThresholdingDetector* configured(const Settings& s)
{
    auto* detector = new TarnThresholdingDetector;
    detector->setWindowSize(s.window);
    detector->setLowThreshold(s.low);
    detector->setHighThreshold(s.high);
    detector->setContextMargin(s.margin);
    detector->setMaxDefectsPerFrame(s.maxDefects);
    return detector;
}

// Passes over the frames on threads at once, as the runtime runs them: thread t takes the
// frames t, t + threads, ...; returns when all are done.
void analyzeOnThreads(TarnThresholdingDetector& detector, const QList<TarnImageObservation>& frames, int threads)
{
    // The lambda copies t because the loop changes it while the threads run. Everything else is
    // captured by reference, which holds only because all threads are joined before this function
    // returns.
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // With 24 frames and 4 threads, thread 1 takes frames 1, 5, 9, 13, 17 and 21. Each
            // frame is analyzed exactly once, and the order in which frames finish is left open.
            for (int i = t; i < frames.size(); i += threads)
                detector.analyze<uchar>(frames.at(i));
        });
    // Destroying a std::thread that is still joinable ends the program, so the join is needed for
    // more than the results.
    for (std::thread& w : workers)
        w.join();
}

// What the detector emits for one observation, in a started direct-mode graph.
QList<TarnImageObservation> detect(const Settings& s, const TarnImageObservation& observation,
                                   QStringList* errors = nullptr)
{
    // A fresh detector and graph for each call, so no state passes from one observation to the
    // next. The input and the tap are set up before the start, and the observation is sent after
    // it.
    BaseTestGraph graph(configured(s));
    graph.feed(QStringLiteral("image"));
    graph.tap(QStringLiteral("image"));
    graph.start();
    graph.send(QStringLiteral("image"), variant(observation));
    QList<TarnImageObservation> result;
    for (const JivVariant& v : graph.emitted(QStringLiteral("image"))) {
        // imageOf expects an observation, so a variant of another type stops the test program
        // here.
        if (v.type() != Tarn::ImageObservation)
            qFatal("the detector emitted a variant of type 0x%x", v.type());
        result.append(imageOf(v));
    }
    // Without an error list, errors are only written to the log and do not fail the test by
    // themselves. A test that cares about them has to pass the list, as maskedFramesInEveryMode
    // does.
    if (errors)
        *errors = graph.errors();
    else if (!graph.errors().isEmpty())
        qWarning("%s", qPrintable(graph.errors().join(QLatin1Char('\n'))));
    return result;
}

TarnImageObservation observationOf(const OracleCase& scenario)
{
    TarnImageObservation observation = scenario.isInt ? frame(scenario.intFrame, frameY, scenario.roi)
                                                      : frame(scenario.frame, frameY, scenario.roi);
    // The mask is set after frame() has given the observation its ROI, and only if there is one,
    // so unmasked cases keep the ROI as frame() made it.
    if (!scenario.mask.isEmpty())
        observation.setRoiMask(scenario.mask);
    return observation;
}

// Compares what the detector emitted for the case with the oracle's defects, marks too.
void expectTheOracleDefects(const OracleCase& scenario, const QList<TarnImageObservation>& emitted)
{
    // A failing QCOMPARE or QVERIFY2 in this helper returns only from the helper. A caller with
    // more to do has to ask QTest::currentTestFailed(), as the loop over the random frames does.
    const std::vector<Defect> expected = oracleDefects(scenario);

    QStringList want;
    for (const Defect& d : expected)
        want.append(describe(d));
    QStringList got;
    for (const TarnImageObservation& o : emitted)
        got.append(describe(emittedDefect(o)));
    // Comparing the texts in order checks boxes, crops, counts and the order of emission at once.
    // It also ensures both lists have the same length before the loop below indexes expected.
    QCOMPARE(got, want);

    for (int i = 0; i < emitted.size(); ++i) {
        const Defect d = emittedDefect(emitted.at(i));
        const cv::Mat& want = expected[size_t(i)].marks;
        // The sizes are compared first because OpenCV throws when matrices of different sizes are
        // compared element by element; && skips the second test then. The element comparison is
        // non-zero wherever two marks differ.
        QVERIFY2(d.marks.size() == want.size() && cv::countNonZero(d.marks != want) == 0,
                 qPrintable(QStringLiteral("marks of defect %1 differ").arg(i)));
        QCOMPARE(emitted.at(i).roiType(), int(TarnImageObservation::MaskRoi));
    }
}

// The window shapes of the random frames.
enum RandomWindow { AllRows, TallerThanRoi, Sliding, Relative };

// A ROI of width 0, which is also the default argument, stands for the whole frame. A case with a
// truly empty ROI can therefore not be built here; dropsAndRefuses_data makes those with frame().
// Negative sizes pass through unchanged.
OracleCase uchar8(const JivMatrix<uchar>& frame, const Settings& s, JivRectangle<int> roi = {})
{
    OracleCase c;
    c.frame = frame;
    c.roi = roi.width == 0 ? JivRectangle<int>(0, 0, frame.columns(), frame.rows()) : roi;
    c.settings = s;
    return c;
}

// Covers the whole frame and has no mask; isInt makes the oracle and observationOf read intFrame.
OracleCase int32(const JivMatrix<int>& frame, const Settings& s)
{
    OracleCase c;
    c.intFrame = frame;
    c.isInt = true;
    c.roi = {0, 0, frame.columns(), frame.rows()};
    c.settings = s;
    return c;
}

// The size of 120 rows x 160 columns is relied on by the blob positions and ROIs written out in
// findsWhatTheOracleFinds_data; changing it moves their edge cases away from the edges.
JivMatrix<uchar> textured(int level, quint32 seed)
{
    return SyntheticFrames::texturedFrame(120, 160, level, 10, seed);
}

// Square blobs for SyntheticFrames::plantDefects: count of them, size x size of value,
// placed from seed.
struct Blobs
{
    int count;
    int size;
    uchar value;
    quint32 seed;
};

// The textured frame of level and seed with the blobs planted, in their order.
JivMatrix<uchar> planted(int level, quint32 seed, std::initializer_list<Blobs> blobs)
{
    JivMatrix<uchar> f = textured(level, seed);
    for (const Blobs& b : blobs)
        SyntheticFrames::plantDefects(f, b.count, b.size, b.value, b.seed);
    return f;
}

// Blocks of mask values (0, 1, 2, 255) in a rows x columns mask.
JivMatrix<uchar> blockMask(int rows, int columns, quint32 seed)
{
    // 255 is listed three times, so about half of the blocks carry it and the others share 0, 1
    // and 2. The small non-zero values show whether a mask pixel is treated as a flag or by its
    // amount.
    static constexpr uchar values[] = {0, 1, 2, 255, 255, 255};
    std::mt19937 random(seed);
    // May start uninitialized because the blocks cover every element. Blocks at the far edges are
    // cut short: with 90 rows the last one starts at row 88 and has 2 rows.
    JivMatrix<uchar> mask(rows, columns, Jiv::Uninitialized);
    for (int r = 0; r < rows; r += 8)
        for (int c = 0; c < columns; c += 8) {
            // One draw per block, taken before the block is filled, so size and seed alone
            // determine the mask.
            const uchar v = values[random() % 6];
            for (int i = r; i < std::min(r + 8, rows); ++i)
                for (int j = c; j < std::min(c + 8, columns); ++j)
                    mask(i, j) = v;
        }
    return mask;
}

// An observation as a damaged archive or a peer may deliver it: a mask ROI whose ROI
// rectangle and mask were written without the setters' checks.
class UncheckedObservation : public TarnImageObservation
{
public:
    explicit UncheckedObservation(const TarnImageObservation& other)
        : TarnImageObservation(other)
    {
    }
    void writeMaskRoi(const JivRectangle<int>& roi, const JivMatrix<uchar>& mask)
    {
        Data* d = detachedDataAs<Data>();
        // The rectangle is stored as one row of four ints in the order x, y, width, height. No
        // comparison with the mask's size takes place, which lets maskSizeAgainstTheRoi bring a
        // mismatch up to the detector.
        d->roi = JivMatrix<int>(1, 4, {roi.x, roi.y, roi.width, roi.height});
        d->roiMask = mask;
        d->roiType = MaskRoi;
    }
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs initTestCase first. A slot with
// a matching _data slot runs once for each row that slot adds, so the two names have to stay in
// step.
class tst_TarnThresholdingDetector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaults();
    void findsWhatTheOracleFinds_data();
    void findsWhatTheOracleFinds();
    void randomFramesRoisAndWindows_data();
    void randomFramesRoisAndWindows();
    void fixedLevels_data();
    void fixedLevels();
    void selectsTheLargest_data();
    void selectsTheLargest();
    void defectFields();
    void cropsFollowRoiAndFrame_data();
    void cropsFollowRoiAndFrame();
    void intFramesGiveIntCrops();
    void masksShowTouchingAndOverlappingMarks();
    void dropsAndRefuses_data();
    void dropsAndRefuses();
    void maskedFramesInEveryMode_data();
    void maskedFramesInEveryMode();
    void maskSizeAgainstTheRoi_data();
    void maskSizeAgainstTheRoi();
    void emittedMasksOutliveLaterFrames();
    void threadCountSelectsWorkspaces();
    void concurrentPassesMatchSequentialOnes();
    void windowWrittenDuringPasses();
};

void tst_TarnThresholdingDetector::initTestCase()
{
    // OpenCV's own threads are invisible to the thread sanitizer; the oracle needs none.
    cv::setNumThreads(0);
}

void tst_TarnThresholdingDetector::defaults()
{
    TarnThresholdingDetector detector;
    QCOMPARE(detector.windowSize(), QSize(0, 0));
    QCOMPARE(detector.lowThreshold(), 0.0);
    QCOMPARE(detector.highThreshold(), 1.0);
    QCOMPARE(detector.contextMargin(), 16);
    QCOMPARE(detector.maxDefectsPerFrame(), 64);
    QCOMPARE(detector.threadCount(), 1);
    QCOMPARE(detector.threadingCapabilities(), 7);
    QVERIFY(detector.input(QStringLiteral("image")));
    QVERIFY(detector.output(QStringLiteral("image")));

    // A negative margin is raised to 0, while the negative window sides set next are kept as they
    // are, because they have a meaning of their own: all rows or a relative size.
    detector.setContextMargin(-5);
    QCOMPARE(detector.contextMargin(), 0);
    detector.setWindowSize(QSize(-7, -1));
    QCOMPARE(detector.windowSize(), QSize(-7, -1));
    // setProperty returns true only for a declared property, so this also checks that the limit
    // can be written by name.
    QVERIFY(detector.setProperty("maxDefectsPerFrame", 0));
    QCOMPARE(detector.property("maxDefectsPerFrame").toInt(), 0);
}

void tst_TarnThresholdingDetector::findsWhatTheOracleFinds_data()
{
    // In the blob lists {12, 3, 20, 2} means twelve blobs of 3 x 3 pixels with value 20, placed
    // from seed 2. For fixed levels a factor counts as a share of 255: 0.4 gives 102, between such
    // a blob and a background around 140.
    QTest::addColumn<OracleCase>("scenario");

    QTest::newRow("dark, fixed levels") << uchar8(planted(140, 1, {{12, 3, 20, 2}}), {{0, 0}, 0.4, 1.0, 16, 64});
    QTest::newRow("light, fixed levels") << uchar8(planted(90, 3, {{12, 4, 250, 4}}), {{0, 0}, 0.0, 0.7, 5, 64});
    QTest::newRow("dark and light, fixed levels")
        << uchar8(planted(120, 5, {{10, 3, 10, 6}, {10, 2, 250, 7}}), {{0, 0}, 0.3, 0.8, 16, 64});
    // With a window the factors apply to the mean around each pixel. At a mean near 150 the factor
    // 0.6 puts the dark limit near 90, well above the blobs' 30, while 4.0 times that mean lies
    // beyond any 8-bit value.
    QTest::newRow("dark, local mean") << uchar8(planted(150, 8, {{20, 3, 30, 9}}), {{15, 9}, 0.6, 4.0, 8, 64});
    QTest::newRow("light, strip window of all rows")
        << uchar8(planted(40, 10, {{20, 2, 250, 11}}), {{5, -1}, 0.0, 3.0, 16, 64});
    QTest::newRow("dark and light, relative window")
        << uchar8(planted(110, 12, {{15, 3, 20, 13}, {15, 2, 250, 14}}), {{-8, -4}, 0.7, 1.4, 3, 64});
    {
        // Blobs half inside the ROI (30, 20, 100, 70) on each of its sides.
        JivMatrix<uchar> f = textured(140, 15);
        drawBlob(f, 27, 40, 6, 4, 10);
        drawBlob(f, 126, 50, 8, 3, 10);
        drawBlob(f, 60, 17, 5, 6, 10);
        drawBlob(f, 90, 87, 4, 7, 10);
        // Covers the ROI's top left corner: of its 4 x 4 pixels only columns 30 and 31 in rows 20
        // and 21 are inside, so a box of 2 x 2 is expected.
        drawBlob(f, 28, 18, 4, 4, 10);
        QTest::newRow("touching the ROI border, fixed levels")
            << uchar8(f, {{0, 0}, 0.4, 1.0, 16, 64}, {30, 20, 100, 70});
        // The same frame and ROI again, now with windows that reach over the ROI's border for
        // pixels near it.
        QTest::newRow("touching the ROI border, local mean")
            << uchar8(f, {{9, 9}, 0.5, 2.0, 16, 64}, {30, 20, 100, 70});
    }
    {
        JivMatrix<uchar> f = textured(140, 16);
        // The blobs end exactly at the first or last row or column of the 120 x 160 frame, for
        // example columns 157 to 159. With margin 16 every crop is therefore cut on at least one
        // side.
        drawBlob(f, 0, 0, 3, 3, 10);
        drawBlob(f, 157, 0, 3, 5, 10);
        drawBlob(f, 0, 116, 6, 4, 10);
        drawBlob(f, 154, 114, 6, 6, 10);
        drawBlob(f, 70, 0, 4, 2, 10);
        QTest::newRow("touching the frame border") << uchar8(f, {{0, 0}, 0.4, 1.0, 16, 64});
    }
    {
        // Blobs of 1 to 6 pixels square: ties in area and a cut through one size.
        JivMatrix<uchar> f = textured(140, 17);
        // Width runs through 1 to 6 fastest, then height, so the 36 shapes repeat. The loops draw
        // 165 blobs, 11 rows of 15; at a spacing of 10 and a side of at most 6 they never touch.
        int n = 0;
        for (int y = 2; y + 8 < 120; y += 10)
            for (int x = 2; x + 8 < 160; x += 10)
                drawBlob(f, x, y, 1 + n % 6, 1 + (n / 6) % 6, 10), ++n;
        // Four of the blobs have 36 pixels and eight have 30 (5 x 6 or 6 x 5). A limit of 7 takes
        // the four and only three of the eight, so the rule for ties decides which.
        QTest::newRow("more than maxDefectsPerFrame") << uchar8(f, {{0, 0}, 0.4, 1.0, 4, 7});
        QTest::newRow("maxDefectsPerFrame 1") << uchar8(f, {{0, 0}, 0.4, 1.0, 4, 1});
    }
    QTest::newRow("more than maxDefectsPerFrame, noise")
        << uchar8(SyntheticFrames::noiseFrame(100, 140, 18), {{5, -1}, 0.0, 1.3, 16, 64});
    {
        OracleCase c = uchar8(planted(130, 19, {{20, 3, 15, 20}, {20, 3, 250, 21}}), {{7, 7}, 0.8, 1.2, 16, 64},
                              {10, 10, 120, 90});
        // The mask takes rows first, 90 x 120, and matches the ROI of width 120 and height 90.
        c.mask = blockMask(90, 120, 22);
        QTest::newRow("masked ROI, local mean") << c;
        // The row above holds its own copy of the case, so replacing the settings here changes
        // only the second row. Frame, ROI and mask are the same in both modes.
        c.settings = {{0, 0}, 0.4, 0.9, 16, 64};
        QTest::newRow("masked ROI, fixed levels") << c;
    }
    // A frame of 90 x 130 has 11700 pixels and cannot hold more components than that, so the limit
    // of 100000 never takes effect and label order applies.
    QTest::newRow("noise, every component")
        << uchar8(SyntheticFrames::noiseFrame(90, 130, 23), {{9, -1}, 0.5, 1.5, 2, 100000});
    {
        const JivMatrix<uchar> f = planted(140, 24, {{12, 3, 20, 25}});
        // Clipped to (100, 60, 60, 60).
        QTest::newRow("ROI beyond the frame") << uchar8(f, {{11, 11}, 0.6, 2.0, 16, 64}, {100, 60, 500, 500});
        // Resolves to x = -40 and y = -30, still outside, and is then clipped to the whole frame.
        QTest::newRow("ROI from the far edges, beyond the frame")
            << uchar8(f, {{0, 0}, 0.4, 1.0, 16, 64}, {-200, -150, 400, 300});
        QTest::newRow("ROI to the far edges") << uchar8(f, {{0, 0}, 0.4, 1.0, 16, 64}, {-100, 30, -1, -10});
    }
    {
        // Window sums far beyond 32 bits.
        const JivMatrix<uchar> t = textured(120, 26);
        // Each pixel is at least 50000000 before the blobs are drawn, so a window of 11 x 11 sums
        // to more than 6000000000, above the 4294967295 that 32 bits hold. The pixels themselves
        // stay within int, 75500000 at most.
        JivMatrix<int> f(t.rows(), t.columns());
        for (int r = 0; r < f.rows(); ++r)
            for (int c = 0; c < f.columns(); ++c)
                f(r, c) = 50000000 + 100000 * t(r, c);
        // Eight blobs, 4 wide and 3 high, along a diagonal. Even k are bright and odd k dark;
        // 2000000000 is just below the largest int.
        for (int k = 0; k < 8; ++k)
            for (int r = 10 + 12 * k; r < 13 + 12 * k; ++r)
                for (int c = 15 * k; c < 15 * k + 4; ++c)
                    f(r, c) = (k % 2) ? 1000 : 2000000000;
        QTest::newRow("int frame, large values, local mean") << int32(f, {{11, 11}, 0.5, 1.5, 16, 64});
        QTest::newRow("int frame, large values, whole-region mean") << int32(f, {{-1, -1}, 0.5, 1.5, 16, 64});
    }
    {
        std::mt19937 random(27);
        JivMatrix<int> f(80, 90);
        // Values from -100 to 299, so pixels below zero take part in the comparisons. The
        // remainder is converted to int before 100 is subtracted; in unsigned arithmetic the
        // result would wrap.
        for (int r = 0; r < f.rows(); ++r)
            for (int c = 0; c < f.columns(); ++c)
                f(r, c) = int(random() % 400) - 100;
        QTest::newRow("int frame, negative pixels, fixed levels") << int32(f, {{0, 0}, 0.5, 0.9, 3, 100000});
    }
}

void tst_TarnThresholdingDetector::findsWhatTheOracleFinds()
{
    QFETCH(OracleCase, scenario);
    expectTheOracleDefects(scenario, detect(scenario.settings, observationOf(scenario)));
}

void tst_TarnThresholdingDetector::randomFramesRoisAndWindows_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<quint32>("seed");

    // The enum is passed as int because it is not registered as a metatype. Each row has its own
    // seed, from which sizes, ROIs, settings, blobs and masks all follow.
    QTest::newRow("strips of all rows") << int(AllRows) << false << 31u;
    QTest::newRow("strips of all rows, masked") << int(AllRows) << true << 32u;
    QTest::newRow("windows taller than the ROI") << int(TallerThanRoi) << false << 33u;
    QTest::newRow("sliding windows") << int(Sliding) << false << 34u;
    QTest::newRow("sliding windows, masked") << int(Sliding) << true << 35u;
    QTest::newRow("relative windows") << int(Relative) << false << 36u;
}

// Frames of 1 to 1100 rows and 1 to 700 columns (row counts off every block size), ROIs
// inside, across and beyond the frame, windows of odd and even sides, dark and bright
// blobs and a few extreme pixels: every mark of every frame against the oracle. One
// detector takes all frames in turn and nothing it emits is kept, so each frame reuses
// the workspace (the mark matrix too) as the frames before left it.
void tst_TarnThresholdingDetector::randomFramesRoisAndWindows()
{
    QFETCH(int, window);
    QFETCH(bool, masked);
    QFETCH(quint32, seed);

    // The pointer is kept beside the graph because the loop changes the detector's settings
    // between frames.
    auto* detector = new TarnThresholdingDetector;
    BaseTestGraph graph(detector);
    graph.feed(QStringLiteral("image"));
    graph.tap(QStringLiteral("image"));
    graph.start();

    std::mt19937 random(seed);
    // Both ends are included. The algorithm of this distribution is left to the standard library,
    // so a seed repeats its frames with the same library but not necessarily with another.
    auto uniform = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int i = 0; i < 24; ++i) {
        // Frames 0 to 3 are tiny, frames 4, 9, 14 and 19 are tall, the rest lie between. The
        // columns follow a cycle of 3, so narrow and wide frames meet different heights.
        const int rows = i < 4 ? uniform(1, 9) : i % 5 == 4 ? uniform(500, 1100) : uniform(10, 300);
        const int columns = i % 3 == 0 ? uniform(1, 80) : uniform(200, 700);
        JivMatrix<uchar> f = SyntheticFrames::texturedFrame(rows, columns, uniform(30, 200), uniform(2, 20), seed + i);
        SyntheticFrames::plantDefects(f, uniform(0, 12), uniform(1, 4), 250, seed + 100 + i);
        SyntheticFrames::plantDefects(f, uniform(0, 12), uniform(1, 4), 3, seed + 200 + i);
        // The start value is drawn once, so up to 20 single pixels become 0 or 255, at any
        // position, also on top of planted blobs.
        for (int k = uniform(0, 20); k > 0; --k)
            f(uniform(0, rows - 1), uniform(0, columns - 1)) = uchar(uniform(0, 1) * 255);

        JivRectangle<int> roi(0, 0, columns, rows);
        // Frames with i % 4 == 1 get a ROI that starts inside and may run past the far edges. With
        // i % 4 == 2 the position may also be negative and the size up to twice the frame's. The
        // others use the whole frame. Sizes start at 1, so uchar8 does not take such a ROI for its
        // default.
        if (i % 4 == 1)
            roi = {uniform(0, columns - 1), uniform(0, rows - 1), uniform(1, columns), uniform(1, rows)};
        else if (i % 4 == 2)
            roi = {uniform(-columns, columns - 1), uniform(-rows, rows - 1), uniform(1, 2 * columns), uniform(1, 2 * rows)};

        Settings s;
        // Low is off in about one frame of three and otherwise 0.3 to 0.9; high is 1.05 to 3.05.
        // Low thus stays below high, and no frame falls under the rule that marks nothing.
        s.low = uniform(0, 2) == 0 ? 0.0 : 0.3 + 0.1 * uniform(0, 6);
        s.high = 1.05 + 0.05 * uniform(0, 40);
        s.margin = uniform(0, 5);
        // More than the 1100 x 700 = 770000 pixels of the largest frame, so no component is left
        // out and every mark is compared.
        s.maxDefects = 1000000;
        switch (window) {
        case AllRows:
            s.window = QSize(uniform(1, 15), -1);
            break;
        case TallerThanRoi:
            // At least twice the frame's rows, so the window is taller than any ROI after
            // clipping.
            s.window = QSize(uniform(1, 15), 2 * rows + uniform(0, 3));
            break;
        case Sliding:
            s.window = QSize(uniform(1, 40), uniform(1, 40));
            break;
        default:
            // Both sides are -2 or less; -1 is avoided because it stands for the full extent and
            // would repeat the first kind of window.
            s.window = QSize(-uniform(2, 40), -uniform(2, 10));
            break;
        }

        // A mask has the size of the ROI as given, so masked ROIs stay inside the frame.
        if (masked)
            roi = clipped(roi, rows, columns);
        // clipped() leaves a ROI that is already inside the frame unchanged, so the oracle's own
        // clipping does not alter the masked ones.
        OracleCase c = uchar8(f, s, roi);
        if (masked)
            c.mask = blockMask(roi.height, roi.width, seed + 300 + i);
        // All settings are written again for each frame because the detector keeps those of the
        // frame before.
        detector->setWindowSize(s.window);
        detector->setLowThreshold(s.low);
        detector->setHighThreshold(s.high);
        detector->setContextMargin(s.margin);
        detector->setMaxDefectsPerFrame(s.maxDefects);
        graph.send(QStringLiteral("image"), variant(observationOf(c)));
        QCOMPARE(graph.errors(), QStringList());
        // Nothing outlives the frame, so the next one reuses the same mark matrix.
        QList<TarnImageObservation> emitted;
        for (const JivVariant& v : graph.emitted(QStringLiteral("image")))
            emitted.append(imageOf(v));
        // The graph holds copies of the observations whose masks are views of the mark matrix.
        // They are released here, and the local list goes at the end of the loop body, both before
        // the next frame is sent.
        graph.clearEmitted();
        expectTheOracleDefects(c, emitted);
        // Stops at the first frame that differs and logs its parameters, since the row name and
        // seed alone do not tell which of the 24 frames it was.
        if (QTest::currentTestFailed()) {
            qWarning("frame %d: %d x %d, ROI (%d %d %d %d), window %d x %d, low %g, high %g", i, rows, columns,
                     roi.x, roi.y, roi.width, roi.height, s.window.width(), s.window.height(), s.low, s.high);
            return;
        }
    }
}

void tst_TarnThresholdingDetector::fixedLevels_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // Probe pixels and the mark code of each.
    QTest::addColumn<QList<int>>("pixels");
    // 0 is unmarked, 1 is below the low level and 2 is above the high level, the same codes the
    // defect masks carry.
    QTest::addColumn<QList<int>>("codes");

    // The values lie on both sides of each level: 50 and 51 for 0.2, 126 and 127 for 0.5, 204 and
    // 205 for 0.8. Both comparisons are strict, and 0.5 x 255 = 127.5 counts as 127, which is why
    // pixel 127 is unmarked in the first row.
    const QList<int> probe{0, 50, 51, 126, 127, 128, 204, 205, 255};
    QTest::newRow("dark only, 0.5: below 127") << 0.5 << 1.0 << probe << QList<int>{1, 1, 1, 1, 0, 0, 0, 0, 0};
    QTest::newRow("0.2 and 0.8: below 51, above 204")
        << 0.2 << 0.8 << probe << QList<int>{1, 1, 0, 0, 0, 0, 0, 2, 2};
    // A low factor above 1 acts like 1, giving the level 255; 255 itself is not below it and stays
    // unmarked.
    QTest::newRow("low 1 or more: below 255") << 3.0 << 1.0 << probe << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 0};
    QTest::newRow("high 0 or less: every non-zero pixel")
        << 0.0 << -2.0 << probe << QList<int>{0, 2, 2, 2, 2, 2, 2, 2, 2};
    // Nothing is marked even for pixel 0, which the low factor 0.6 alone would mark.
    QTest::newRow("high not above low: nothing") << 0.6 << 0.4 << probe << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("both off (defaults): nothing") << 0.0 << 1.0 << probe << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0};
}

void tst_TarnThresholdingDetector::fixedLevels()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QList<int>, pixels);
    QFETCH(QList<int>, codes);

    // Each probe pixel is a frame of its own, so no background level interferes.
    for (int i = 0; i < pixels.size(); ++i) {
        JivMatrix<uchar> image(1, 1, {uchar(pixels[i])});
        // Margin 0 on a 1 x 1 frame makes the mask a single element, which is the mark code
        // itself.
        const QList<TarnImageObservation> emitted =
            detect({{0, 0}, low, high, 0, 64}, frame(image, 0, {0, 0, 1, 1}));
        const int code = emitted.isEmpty() ? 0 : emitted.first().roiMask()(0, 0);
        QVERIFY2(emitted.size() <= 1, "one pixel, one defect at most");
        QVERIFY2(code == codes[i], qPrintable(QStringLiteral("pixel %1: code %2, expected %3")
                                                  .arg(pixels[i]).arg(code).arg(codes[i])));
    }
}

void tst_TarnThresholdingDetector::selectsTheLargest_data()
{
    QTest::addColumn<int>("maxDefects");
    QTest::addColumn<QList<int>>("order");

    // Four components in label order with areas 5, 9, 9 and 3.
    QTest::newRow("3 of 4: by area, the later label first on ties") << 3 << QList<int>{2, 1, 0};
    QTest::newRow("exactly 4: label order") << 4 << QList<int>{0, 1, 2, 3};
    QTest::newRow("more than 4: label order") << 100 << QList<int>{0, 1, 2, 3};
    QTest::newRow("0: none") << 0 << QList<int>{};
    QTest::newRow("negative: none") << -2 << QList<int>{};
}

void tst_TarnThresholdingDetector::selectsTheLargest()
{
    QFETCH(int, maxDefects);
    QFETCH(QList<int>, order);

    // Background 200 and blobs of 0 lie on either side of the level 127 that a low factor of 0.5
    // gives, so only the blobs are marked.
    JivMatrix<uchar> image(12, 40);
    image.fill(200);
    drawBlob(image, 1, 1, 5, 1, 0);   // label 1: 5 pixels
    drawBlob(image, 10, 1, 3, 3, 0);  // label 2: 9
    drawBlob(image, 20, 2, 9, 1, 0);  // label 3: 9
    drawBlob(image, 30, 5, 3, 1, 0);  // label 4: 3
    // Start column of each blob, in label order. With margin 0 the x of an emitted defect is the
    // start of its box, so looking it up here gives the label minus 1.
    const int columns[] = {1, 10, 20, 30};

    const QList<TarnImageObservation> emitted =
        detect({{0, 0}, 0.5, 1.0, 0, maxDefects}, frame(image, 0, {0, 0, 40, 12}));
    QList<int> got;
    // An x that is not in the table gives index 4, which no expected order contains, so a
    // displaced defect fails the comparison.
    for (const TarnImageObservation& o : emitted)
        got.append(int(std::find(std::begin(columns), std::end(columns), o.x()) - std::begin(columns)));
    QCOMPARE(got, order);
}

void tst_TarnThresholdingDetector::defectFields()
{
    JivMatrix<uchar> image(60, 80);
    image.fill(100);
    drawBlob(image, 40, 37, 3, 2, 250);
    // Frame row 1000 and blob row 37 add up to the 1037 expected below.
    TarnImageObservation observation = frame(image, 1000, {0, 0, 80, 60});
    observation.setTime(QDateTime(QDate(2024, 5, 17), QTime(8, 30), Qt::UTC));
    observation.setSource(3);
    observation.setProductId(77);
    observation.setIndex(9);
    observation.setXResolution(0.25);
    observation.setYResolution(0.5);
    observation.setData(Tarn::ClassificationRole, JivVariant(JivMatrix<int>(1, 1, {4})));

    // The level is 0.8 x 255 = 204: the blob's 250 is above it, the background's 100 is not.
    const QList<TarnImageObservation> emitted = detect({{0, 0}, 0.0, 0.8, 0, 64}, observation);
    QCOMPARE(emitted.size(), 1);
    const TarnImageObservation& d = emitted.first();
    // Margin 0: the crop is the component's box.
    QCOMPARE(d.x(), 40);
    QCOMPARE(d.y(), 1037u);
    QCOMPARE(d.width(), 3);
    QCOMPARE(d.length(), 2);
    QCOMPARE(d.roiRectangle(), JivRectangle<int>(0, 0, 3, 2));
    QCOMPARE(d.roiMask(), JivMatrix<uchar>(2, 3, {2, 2, 2, 2, 2, 2}));
    QCOMPARE(d.roiType(), int(TarnImageObservation::MaskRoi));
    QVERIFY(d.imageUri().isEmpty());
    // From here on the defect has to carry over what was set on the frame: time, source, product,
    // index, resolutions and the classification stored under its role.
    QCOMPARE(d.time(), observation.time());
    QCOMPARE(d.source(), 3);
    QCOMPARE(d.productId(), Tarn::ProductId(77));
    QCOMPARE(d.index(), 9);
    QCOMPARE(d.xResolution(), 0.25);
    QCOMPARE(d.yResolution(), 0.5);
    QCOMPARE(d.classification(), 4);
    // The crop is a view of the frame, not a copy.
    const JivMatrix<uchar> crop = d.image().value<JivMatrix<uchar>>();
    QVERIFY(crop.sharesBlockWith(image));
    // The crop's first element is the blob's first pixel, at frame row 37 and column 40.
    QCOMPARE(crop(0, 0), uchar(250));
}

void tst_TarnThresholdingDetector::cropsFollowRoiAndFrame_data()
{
    QTest::addColumn<JivRectangle<int>>("roi");
    QTest::addColumn<int>("column"); // of the defect in the frame
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("cropX");
    QTest::addColumn<int>("roiX");

    // Frame 400 columns wide; the defect is 2 columns wide.
    QTest::newRow("near the frame's left border") << JivRectangle<int>(0, 0, 400, 50) << 3 << 16 << 0 << 3;
    // The crop starts at 105 - 16 = 89, left of the ROI's first column 100: the margin is limited
    // by the frame alone.
    QTest::newRow("the crop reaches outside the ROI") << JivRectangle<int>(100, 0, 200, 50) << 105 << 16 << 89 << 16;
    // x = -300 resolves to column 100, and the height of -1 to all 50 rows; the crop starts at 110
    // - 16 = 94.
    QTest::newRow("ROI x counted from the right") << JivRectangle<int>(-300, 0, 300, -1) << 110 << 16 << 94 << 16;
    // Starts at 395 - 16 = 379 and would end at 413, so it is cut at column 400.
    QTest::newRow("near the frame's right border") << JivRectangle<int>(0, 0, -1, -1) << 395 << 16 << 379 << 16;
    QTest::newRow("margin 0") << JivRectangle<int>(0, 0, 400, 50) << 200 << 0 << 200 << 0;
}

void tst_TarnThresholdingDetector::cropsFollowRoiAndFrame()
{
    QFETCH(JivRectangle<int>, roi);
    QFETCH(int, column);
    QFETCH(int, margin);
    QFETCH(int, cropX);
    QFETCH(int, roiX);

    JivMatrix<uchar> image(50, 400);
    image.fill(100);
    drawBlob(image, column, 20, 2, 2, 0);
    // The level is 0.2 x 255 = 51, between the blob's 0 and the background's 100.
    const QList<TarnImageObservation> emitted = detect({{0, 0}, 0.2, 1.0, margin, 64}, frame(image, 0, roi));
    QCOMPARE(emitted.size(), 1);
    QCOMPARE(emitted.first().x(), cropX);
    QCOMPARE(emitted.first().roiRectangle().x, roiX);
    // The crop's end is the defect's end, two columns on, plus the margin, but at most the frame's
    // 400 columns.
    QCOMPARE(emitted.first().x() + emitted.first().width(), std::min(column + 2 + margin, 400));
}

void tst_TarnThresholdingDetector::intFramesGiveIntCrops()
{
    JivMatrix<int> image(30, 30);
    image.fill(-5);
    image(10, 10) = 300;
    const QList<TarnImageObservation> emitted = detect({{0, 0}, 0.0, 0.9, 2, 64}, frame(image, 0, {0, 0, 30, 30}));
    QCOMPARE(emitted.size(), 1);
    QCOMPARE(emitted.first().image().type(), quint32(JivVariant::IntMatrix));
    // The crop starts 2 rows and 2 columns before the pixel at (10, 10), so the pixel is at (2, 2)
    // of the crop. The mask has no margin and stays 1 x 1.
    QCOMPARE(emitted.first().image().value<JivMatrix<int>>()(2, 2), 300);
    QCOMPARE(emitted.first().roiMask(), JivMatrix<uchar>(1, 1, {2}));
}

void tst_TarnThresholdingDetector::masksShowTouchingAndOverlappingMarks()
{
    // A dark and a bright pixel side by side are one defect; an L-shaped component's box
    // holds a pixel of another component.
    JivMatrix<uchar> image(10, 10);
    // 128 lies between the two levels, 76.5 and 178.5 before rounding, so only the pixels set
    // below are marked.
    image.fill(128);
    image(1, 1) = 0;
    image(1, 2) = 255;
    image(5, 2) = 0;
    image(6, 2) = 0;
    image(7, 2) = 0;
    image(7, 3) = 0;
    image(7, 4) = 0;
    // Lies in the box of the L, rows 5 to 7 and columns 2 to 4, but touches none of its pixels,
    // not even diagonally.
    image(5, 4) = 255;
    const QList<TarnImageObservation> emitted =
        detect({{0, 0}, 0.3, 0.7, 0, 64}, frame(image, 0, {0, 0, 10, 10}));
    QCOMPARE(emitted.size(), 3);
    QCOMPARE(emitted.at(0).roiMask(), JivMatrix<uchar>(1, 2, {1, 2}));
    // Row by row: the top right element is the mark 2 of the single bright pixel, which is also
    // emitted as a defect of its own below.
    QCOMPARE(emitted.at(1).roiMask(), JivMatrix<uchar>(3, 3, {1, 0, 2, 1, 0, 0, 1, 1, 1}));
    QCOMPARE(emitted.at(2).roiMask(), JivMatrix<uchar>(1, 1, {2}));
}

void tst_TarnThresholdingDetector::dropsAndRefuses_data()
{
    QTest::addColumn<JivVariant>("object");
    QTest::addColumn<bool>("refused");

    JivMatrix<uchar> image(8, 8);
    // With the high factor 0.5 this pixel would be marked, so the rows that expect nothing owe it
    // to their ROI and not to an unmarked frame.
    image(3, 3) = 200;
    QTest::newRow("not an observation") << JivVariant(5) << true;
    QTest::newRow("float image") << variant(frame(JivMatrix<float>(8, 8), 0, {0, 0, 8, 8})) << true;
    QTest::newRow("no ROI: dropped silently") << variant(frame(image, 0, {}, false)) << false;
    QTest::newRow("ROI of zero width: nothing") << variant(frame(image, 0, {0, 0, 0, 8})) << false;
    QTest::newRow("ROI outside the frame: nothing") << variant(frame(image, 0, {20, 20, 5, 5})) << false;
}

void tst_TarnThresholdingDetector::dropsAndRefuses()
{
    QFETCH(JivVariant, object);
    QFETCH(bool, refused);

    BaseTestGraph graph(configured({{0, 0}, 0.0, 0.5, 16, 64}));
    graph.feed(QStringLiteral("image"));
    graph.tap(QStringLiteral("image"));
    graph.start();
    graph.send(QStringLiteral("image"), object);
    QVERIFY(graph.emitted(QStringLiteral("image")).isEmpty());
    // The platform's unsupported-type message names the object's type and the input.
    QCOMPARE(graph.errors().size(), refused ? 1 : 0);
    if (refused) {
        // The type is expected in hexadecimal with a 0x prefix, without padding.
        QVERIFY(graph.errors().first().contains(QStringLiteral("0x%1").arg(object.type(), 0, 16)));
        QVERIFY(graph.errors().first().contains(QStringLiteral("\"image\"")));
    }
}

void tst_TarnThresholdingDetector::maskedFramesInEveryMode_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("defects");

    // The mean around the bright pixel is (8 x 50 + 250) / 9, about 72, and 1.5 times that is
    // about 108: 250 is above it, and the neighbours at 50 are not.
    QTest::newRow("local mean") << QSize(3, 3) << 0.0 << 1.5 << 1;
    QTest::newRow("fixed levels") << QSize(0, 0) << 0.0 << 0.5 << 1;
    QTest::newRow("levels off") << QSize(0, 0) << 0.0 << 1.0 << 0;
    // An empty mark matrix against a valid mask is no size mismatch: nothing, no error.
    QTest::newRow("high not above low") << QSize(0, 0) << 0.6 << 0.4 << 0;
}

void tst_TarnThresholdingDetector::maskedFramesInEveryMode()
{
    QFETCH(QSize, window);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, defects);

    JivMatrix<uchar> image(20, 20);
    image.fill(50);
    image(10, 10) = 250;
    TarnImageObservation observation = frame(image, 0, {2, 2, 16, 16});
    // As large as the ROI and filled with 255 throughout, so the mask hides nothing and the counts
    // depend on the mode alone.
    JivMatrix<uchar> mask(16, 16);
    mask.fill(255);
    observation.setRoiMask(mask);
    QStringList errors;
    // The errors are collected, since an empty result alone would not tell a frame with nothing to
    // mark from a refused one.
    const QList<TarnImageObservation> emitted = detect({window, low, high, 16, 64}, observation, &errors);
    QCOMPARE(emitted.size(), defects);
    QCOMPARE(errors, QStringList());
}

void tst_TarnThresholdingDetector::maskSizeAgainstTheRoi_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<JivRectangle<int>>("roi");
    QTest::addColumn<QSize>("maskSize"); // columns x rows
    QTest::addColumn<int>("defects");    // -1: refused with the size-mismatch error

    // Frame 20 x 20 with one bright pixel at (10, 10).
    const JivRectangle<int> roi(2, 2, 16, 16);
    // QSize names columns first, so (16, 15) is one row short of the 16 x 16 ROI.
    QTest::newRow("a row short, local mean") << QSize(3, 3) << 0.0 << 1.5 << roi << QSize(16, 15) << -1;
    QTest::newRow("a column more, fixed levels") << QSize(0, 0) << 0.0 << 0.5 << roi << QSize(17, 16) << -1;
    // The mask is checked first in every mode, also while nothing can be marked.
    QTest::newRow("levels off") << QSize(0, 0) << 0.0 << 1.0 << roi << QSize(16, 15) << -1;
    QTest::newRow("high not above low") << QSize(0, 0) << 0.6 << 0.4 << roi << QSize(15, 16) << -1;
    // Sizes reaching to the far edges: the mask belongs to the resolved ROI (18 x 18).
    QTest::newRow("resolved size accepted") << QSize(3, 3) << 0.0 << 1.5 << JivRectangle<int>(2, 2, -1, -1)
                                            << QSize(18, 18) << 1;
    // The size -1 resolves to -1 + 1 + 20 - 2 = 18. A mask built from the unresolved figures has
    // to be refused even though it is only 1 x 1.
    QTest::newRow("literal size refused") << QSize(3, 3) << 0.0 << 1.5 << JivRectangle<int>(2, 2, -1, -1)
                                          << QSize(1, 1) << -1;
    // Beyond the frame the ROI is clipped, and so is its mask.
    QTest::newRow("ROI beyond the frame") << QSize(0, 0) << 0.0 << 0.5 << JivRectangle<int>(5, 5, 40, 40)
                                          << QSize(40, 40) << 1;
}

void tst_TarnThresholdingDetector::maskSizeAgainstTheRoi()
{
    QFETCH(QSize, window);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(JivRectangle<int>, roi);
    QFETCH(QSize, maskSize);
    QFETCH(int, defects);

    JivMatrix<uchar> image(20, 20);
    image.fill(50);
    image(10, 10) = 250;
    // The observation starts with a plain ROI over the whole frame; writeMaskRoi then replaces
    // ROI, mask and type together.
    UncheckedObservation observation(frame(image, 0, {0, 0, 20, 20}));
    JivMatrix<uchar> mask(maskSize.height(), maskSize.width());
    mask.fill(255);
    observation.writeMaskRoi(roi, mask);
    QStringList errors;
    const QList<TarnImageObservation> emitted = detect({window, low, high, 16, 64}, observation, &errors);
    // A refused frame has to give exactly one error and no defect.
    if (defects < 0) {
        QVERIFY(emitted.isEmpty());
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(Jiv::sizeMismatchErrorMessage()), qPrintable(errors.first()));
        return;
    }
    QCOMPARE(errors, QStringList());
    QCOMPARE(emitted.size(), defects);
    // Reading the first defect is possible because every row that gets here expects exactly one; a
    // row expecting 0 would have to return before this. Crop x plus ROI x leads back to frame
    // column 10.
    QCOMPARE(emitted.first().x() + emitted.first().roiRectangle().x, 10);
    QCOMPARE(emitted.first().roiMask(), JivMatrix<uchar>(1, 1, {2}));
}

// Defect masks are views of the detector's marks; a later frame must not write through
// them into defects already emitted (downstream operations keep them for a while).
void tst_TarnThresholdingDetector::emittedMasksOutliveLaterFrames()
{
    // The detector is called directly, without a graph, so the only holders of the first defect
    // are the tap's list and the copy kept below.
    std::unique_ptr<TarnThresholdingDetector> detector(configured({{0, 0}, 0.5, 1.0, 4, 64}));
    BaseTestTap tap;
    detector->output(QStringLiteral("image"))->addTap(&tap);
    JivMatrix<uchar> first(30, 40);
    first.fill(200);
    drawBlob(first, 5, 5, 6, 4, 0);
    detector->analyze<uchar>(frame(first, 0, {0, 0, 40, 30}));
    QCOMPARE(tap.values().size(), 1);
    const TarnImageObservation kept = imageOf(tap.values().first());
    // Four rows by six columns, as the blob was drawn 6 wide and 4 high, with the code 1 for dark.
    JivMatrix<uchar> expected(4, 6);
    expected.fill(1);
    QCOMPARE(kept.roiMask(), expected);

    // The same region, now unmarked where the first defect was and marked elsewhere.
    JivMatrix<uchar> second(30, 40);
    second.fill(200);
    drawBlob(second, 20, 20, 3, 3, 0);
    // Three passes give the detector several chances to reuse a buffer. If it reused the one
    // behind the kept mask, the marks there would be overwritten, because the first blob's place
    // is now unmarked.
    for (int i = 0; i < 3; ++i)
        detector->analyze<uchar>(frame(second, 0, {0, 0, 40, 30}));
    // The tap is declared after the detector and so destroyed before it; removing it keeps the
    // output from holding a pointer to a dead object.
    detector->output(QStringLiteral("image"))->removeTap(&tap);
    QCOMPARE(tap.values().size(), 4);
    QCOMPARE(kept.roiMask(), expected);
}

void tst_TarnThresholdingDetector::threadCountSelectsWorkspaces()
{
    TarnThresholdingDetector detector;
    // check() is called after each change of the thread count and before the mode is read. The
    // sequence goes up to 2 threads and back to 1, so both directions are covered.
    detector.check(true);
    QVERIFY(!detector.isMultiThreaded());
    detector.setThreadCount(2);
    detector.check(false);
    QVERIFY(detector.isMultiThreaded());
    detector.setThreadCount(1);
    detector.check(false);
    QVERIFY(!detector.isMultiThreaded());
}

void tst_TarnThresholdingDetector::concurrentPassesMatchSequentialOnes()
{
    constexpr int threads = 4;
    constexpr int framesPerThread = 6;
    QList<TarnImageObservation> frames;
    for (int i = 0; i < threads * framesPerThread; ++i) {
        JivMatrix<uchar> f = SyntheticFrames::texturedFrame(64, 96, 100, 8, quint32(100 + i));
        // 5 to 11 blobs with sides of 2 to 4, bright in odd frames and dark in even ones, so both
        // factors of the settings come into play.
        SyntheticFrames::plantDefects(f, 5 + i % 7, 2 + i % 3, i % 2 ? 250 : 5, quint32(200 + i));
        // Frames start 1000 rows apart and have only 64 rows. The y of a defect therefore tells
        // its frame (y / 1000) and its row in that frame (y % 1000).
        frames.append(frame(f, unsigned(1000 * i), {0, 0, 96, 64}));
    }
    const Settings s{{7, -1}, 0.6, 1.8, 4, 64};

    // Sequential: one detector, one thread; keyed by the frame's row.
    auto key = [](const TarnImageObservation& d) {
        // Compares the crops only; marks are not part of the key.
        return QStringLiteral("%1 %2 %3 %4 %5").arg(d.y() / 1000).arg(d.x()).arg(d.y() % 1000).arg(d.width()).arg(d.length());
    };
    QStringList sequential;
    {
        std::unique_ptr<TarnThresholdingDetector> detector(configured(s));
        BaseTestTap tap;
        detector->output(QStringLiteral("image"))->addTap(&tap);
        for (const TarnImageObservation& f : frames)
            detector->analyze<uchar>(f);
        for (const JivVariant& v : tap.values())
            sequential.append(key(imageOf(v)));
        detector->output(QStringLiteral("image"))->removeTap(&tap);
    }

    std::unique_ptr<TarnThresholdingDetector> detector(configured(s));
    detector->setThreadCount(threads);
    // Called after the thread count is set and before the first pass, so that the detector is in
    // its multi-threaded mode when the threads start.
    detector->check(true);
    BaseTestTap tap;
    detector->output(QStringLiteral("image"))->addTap(&tap);
    analyzeOnThreads(*detector, frames, threads);
    QStringList concurrent;
    for (const JivVariant& v : tap.values())
        concurrent.append(key(imageOf(v)));
    detector->output(QStringLiteral("image"))->removeTap(&tap);

    // Keeps the comparison from passing on two lists that are empty or nearly so.
    QVERIFY(sequential.size() > 50);
    // Threads emit in no fixed order, so both lists are sorted before they are compared.
    sequential.sort();
    concurrent.sort();
    QCOMPARE(concurrent, sequential);
}

// The engine writes the window by name while frames are processed: every pass sees one
// whole window, the old or the new one, never the width of one with the height of the
// other.
void tst_TarnThresholdingDetector::windowWrittenDuringPasses()
{
    constexpr int threads = 3;
    constexpr int frameCount = 24;
    // The two windows differ in both sides, so a mixture, 7 x 3 or 3 wide over all rows, would be
    // a third and a fourth window.
    const QSize windows[2] = {QSize(7, -1), QSize(3, 3)};
    QList<TarnImageObservation> frames;
    for (int i = 0; i < frameCount; ++i) {
        JivMatrix<uchar> f = SyntheticFrames::texturedFrame(48, 64, 100, 8, quint32(300 + i));
        SyntheticFrames::plantDefects(f, 6, 2, 250, quint32(400 + i));
        frames.append(frame(f, unsigned(1000 * i), {0, 0, 64, 48}));
    }
    // What each window gives for each frame, as one text per frame.
    auto perFrame = [](const QList<JivVariant>& values) {
        QMap<unsigned, QStringList> out;
        for (const JivVariant& v : values) {
            const TarnImageObservation d = imageOf(v);
            // Grouped by frame because each pass may see a different window. Frames without
            // defects get no entry, and value() returns an empty list for them on both sides of
            // the comparison.
            out[d.y() / 1000].append(QStringLiteral("%1 %2 %3 %4").arg(d.x()).arg(d.y() % 1000).arg(d.width()).arg(d.length()));
        }
        for (QStringList& l : out)
            l.sort();
        return out;
    };
    QMap<unsigned, QStringList> alone[2];
    for (int w = 0; w < 2; ++w) {
        // Each reference run uses one fixed window and a single thread. The limit of 1000 leaves
        // room for all defects, so the selection of the largest does not blur the difference.
        std::unique_ptr<TarnThresholdingDetector> detector(configured({windows[w], 0.0, 1.6, 2, 1000}));
        BaseTestTap tap;
        detector->output(QStringLiteral("image"))->addTap(&tap);
        for (const TarnImageObservation& f : frames)
            detector->analyze<uchar>(f);
        detector->output(QStringLiteral("image"))->removeTap(&tap);
        alone[w] = perFrame(tap.values());
    }
    // If both windows gave the same defects, the check at the end could not tell one from the
    // other and would prove nothing.
    QVERIFY(alone[0] != alone[1]);

    std::unique_ptr<TarnThresholdingDetector> detector(configured({windows[0], 0.0, 1.6, 2, 1000}));
    detector->setThreadCount(threads);
    detector->check(true);
    BaseTestTap tap;
    detector->output(QStringLiteral("image"))->addTap(&tap);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // k starts at 1, so the first write already switches away from windows[0], with which the
        // detector was set up. After that the windows alternate until all frames are done.
        for (int k = 1; !done.load(); ++k) {
            detector->setWindowSize(windows[k % 2]);
            std::this_thread::yield();
        }
    });
    analyzeOnThreads(*detector, frames, threads);
    // Set only after all passes have finished, so the window is rewritten throughout them. The
    // writer is joined before the function leaves, since it uses the detector and the flag by
    // reference.
    done = true;
    writer.join();
    detector->output(QStringLiteral("image"))->removeTap(&tap);

    const QMap<unsigned, QStringList> together = perFrame(tap.values());
    // A frame may match either reference, but its whole list has to come from one of them; defects
    // of both windows in one frame fail the check.
    for (unsigned i = 0; i < unsigned(frameCount); ++i)
        QVERIFY2(together.value(i) == alone[0].value(i) || together.value(i) == alone[1].value(i),
                 qPrintable(QStringLiteral("frame %1: %2").arg(i).arg(together.value(i).join(QStringLiteral(", ")))));
}

// Runs the slots with a QCoreApplication and needs no display. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_TarnThresholdingDetector)
#include "tst_tarnthresholdingdetector.moc"
