/*
 * Checks the marking and labelling of findComponents, and the choice made by selectDefects,
 * against an OpenCV pipeline or a brute-force result. Frames of synthetic texture or noise, some
 * with planted defects, go with a marking plan and an optional mask through compareWithReference
 * and must yield identical marks and identical component boxes, areas and order. The remaining
 * tests watch the Workspace that carries buffers from frame to frame: its allocations, its size
 * and the reuse of its mark matrix. The allocation check rests on a replaced global operator new,
 * so whatever runs while counting is switched on adds to the count.
 */
#include "platform/image/jivbandrunner.h"
#include "platform/image/jivdefectextraction.h"
#include "platform/image/jivdefectfinder.h"
#include "platform/core/jivexception.h"
#include "platform/image/jivlabelling.h"
#include "tests/platform/image/kernels/kernelfixtures.h"
#include "bench/image/opencvreference.h"
#include "bench/image/syntheticframes.h"
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

using namespace JivImage;
using KernelFixtures::toText;

// QTest::addColumn needs a type known to Qt's meta-type system; syntheticFrames_data passes whole
// frames as column values.
Q_DECLARE_METATYPE(JivMatrix<uchar>)

// Allocation counter for the steady-state test: every operator new of the process.
static std::atomic<bool> countAllocations{false};
// Grows only while countAllocations is set. Both are atomic because operator new can be entered
// from several threads at once.
static std::atomic<int> allocations{0};

// The standard library's default array and nothrow forms forward here, so they are counted too.
// Nothing in this function may itself use new, or it would recurse.
void* operator new(std::size_t size)
{
    if (countAllocations.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory here, whereas operator new
    // must return a valid pointer for size 0. Hence one byte is requested.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Memory from the replaced operator new comes from malloc, so both delete forms have to hand it
// back with free. The sized form is the one a compiler may pick when it knows the object's size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Our components as the reference's records (box and pixel count), in label order.
std::vector<OpenCvReference::Component> asReference(std::span<const ComponentStatistics> components)
{
    std::vector<OpenCvReference::Component> out;
    for (const ComponentStatistics& s : components) {
        OpenCvReference::Component c;
        const JivRectangle<int> box = s.box();
        c.x = box.x;
        c.y = box.y;
        c.width = box.width;
        c.height = box.height;
        // Narrowed to the reference's int field. The frames compared this way have at most 7000
        // pixels (70 x 100), so no area is cut.
        c.area = int(s.area);
        out.push_back(c);
    }
    return out;
}

// Text instead of a flag, so that a failing QCOMPARE prints the components. Order counts: the same
// components in another sequence compare as different. A run of four pixels in row 0 from column
// 10 reads (10 0 4 1 4).
QString describe(const std::vector<OpenCvReference::Component>& components)
{
    QStringList items;
    for (const OpenCvReference::Component& c : components)
        items.append(QStringLiteral("(%1 %2 %3 %4 %5)").arg(c.x).arg(c.y).arg(c.width).arg(c.height).arg(c.area));
    return items.join(QLatin1Char(' '));
}

// Copies pixel by pixel, so the result does not depend on the life of the cv::Mat, and at() takes
// care of any gap between its rows. The matrix must hold 8-bit single-channel pixels.
JivMatrix<uchar> fromMat(const cv::Mat& m)
{
    JivMatrix<uchar> out(m.rows, m.cols);
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.cols; ++c)
            out(r, c) = m.at<uchar>(r, c);
    return out;
}

// Marks and components of findComponents and of the OpenCV pipeline agree exactly.
void compareWithReference(const JivMatrix<uchar>& region, const JivMatrix<uchar>& mask, const MarkingPlan& plan,
                          int bandCount, BandRunner* runner, Workspace& workspace)
{
    // The caller's workspace is used as it comes, with whatever an earlier frame left in it;
    // reusedMarksShowOnlyTheirOwnFrame depends on that.
    findComponents(region, mask, plan, workspace, runner, bandCount);
    // An empty mask matrix stands for no mask and becomes an empty cv::Mat rather than a wrapped
    // one.
    const cv::Mat referenceMarks = OpenCvReference::marks(OpenCvReference::wrap(region),
                                                          mask.isEmpty() ? cv::Mat() : OpenCvReference::wrap(mask), plan);
    // Marks are compared before components, because a wrong mark would also upset the components
    // and the first message should name the cause. A failing QCOMPARE returns from this helper
    // only; the calling test runs on unless it asks QTest::currentTestFailed.
    QCOMPARE(toText(workspace.marks()), toText(fromMat(referenceMarks)));
    // The reference components are built from the reference marks, not from ours, so the two
    // results stay independent.
    const auto expected = OpenCvReference::components(referenceMarks, true);
    QCOMPARE(describe(asReference(workspace.components())), describe(expected));
}

// A fresh workspace for each call keeps earlier frames out of the result. Tests of buffer reuse
// call the overload above with a workspace of their own.
void compareWithReference(const JivMatrix<uchar>& region, const JivMatrix<uchar>& mask, const MarkingPlan& plan,
                          int bandCount = 1, BandRunner* runner = nullptr)
{
    Workspace workspace;
    compareWithReference(region, mask, plan, bandCount, runner, workspace);
}

MarkingPlan plan(const QSize& window, double low, double high, int rows, int columns)
{
    return planMarking(window, low, high, rows, columns);
}

JivMatrix<uchar> circleMask(int rows, int columns)
{
    JivMatrix<uchar> mask(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Offsets are scaled by half the size, so the unit circle becomes an ellipse filling
            // the matrix. With 48 x 80, pixel (24, 0) has dx = -1 and dy = 0, which is not below
            // 1, and gets 0; pixel (24, 79) has dx = 0.975 and gets 255.
            const double dx = (c - columns / 2.0) / (columns / 2.0);
            const double dy = (r - rows / 2.0) / (rows / 2.0);
            mask(r, c) = dx * dx + dy * dy < 1.0 ? 255 : 0;
        }
    return mask;
}

} // namespace

// QTest runs a slot once per row that the slot of the same name with the suffix _data adds, and
// fetches the values by column name. A name changed in addColumn must therefore change in QFETCH
// too.
class TestJivDefectFinder : public QObject
{
    Q_OBJECT

private slots:
    void syntheticFrames_data();
    void syntheticFrames();
    void randomAndTexturedFrames_data();
    void randomAndTexturedFrames();
    void bandsDoNotChangeTheResult_data();
    void bandsDoNotChangeTheResult();
    void intFramesInBands();
    void moreComponentsThanTheMaximum();
    void maskSizeIsCheckedFirst();
    void nothingToMark_data();
    void nothingToMark();
    void steadyStateAllocatesNothing();
    void memoryFollowsWhatIsInUse();
    void heldMarksAreNotOverwritten();
    void reusedMarksShowOnlyTheirOwnFrame();
};

void TestJivDefectFinder::syntheticFrames_data()
{
    QTest::addColumn<JivMatrix<uchar>>("frame");
    QTest::addColumn<QRect>("roi");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // The number of components a frame must give, or -1 where only the agreement with the
    // reference is tested.
    QTest::addColumn<int>("components");

    const int rows = 48;
    const int columns = 80;
    JivMatrix<uchar> dark = SyntheticFrames::texturedFrame(rows, columns, 120, 6, 1);
    // Twelve defects are planted and the rows using this frame expect twelve components, so the
    // planted defects must stay apart from each other. Another seed or count has to keep that
    // true.
    SyntheticFrames::plantDefects(dark, 12, 3, 10, 2);
    JivMatrix<uchar> light = SyntheticFrames::texturedFrame(rows, columns, 40, 6, 3);
    SyntheticFrames::plantDefects(light, 12, 2, 250, 4);
    JivMatrix<uchar> both = SyntheticFrames::texturedFrame(rows, columns, 100, 5, 5);
    SyntheticFrames::plantDefects(both, 10, 3, 5, 6);
    SyntheticFrames::plantDefects(both, 10, 1, 250, 7);
    // Defects on every border of the frame, and a touching dark/bright pair.
    JivMatrix<uchar> borders = SyntheticFrames::texturedFrame(rows, columns, 100, 5, 8);
    // Four runs of four pixels, one on each side, plus two corners and the touching pair below
    // give the expected count: 4 + 2 + 1 = 7. The pair counts once, since dark and bright
    // neighbours join into one component.
    for (int i = 0; i < 4; ++i) {
        borders(0, 10 + i) = 250;
        borders(rows - 1, 30 + i) = 5;
        borders(20 + i, 0) = 250;
        borders(30 + i, columns - 1) = 5;
    }
    borders(0, 0) = 250;
    borders(rows - 1, columns - 1) = 5;
    borders(24, 40) = 5;
    borders(24, 41) = 250;

    const QRect whole(0, 0, columns, rows);
    // Window (0, 0) selects fixed levels as fractions of the grey range. Here 0.3 lies near grey
    // level 76, above the defects at 10 and below the texture around 120, while a high level of
    // 1.0 leaves the bright side off.
    QTest::newRow("dark, fixed") << dark << whole << false << QSize(0, 0) << 0.3 << 1.0 << 12;
    QTest::newRow("dark, local mean") << dark << whole << false << QSize(9, 9) << 0.5 << 1.5 << 12;
    QTest::newRow("light, preset strip") << light << whole << false << QSize(5, -1) << 0.0 << 3.0 << 12;
    QTest::newRow("light, fixed") << light << whole << false << QSize(0, 0) << 0.0 << 0.8 << 12;
    QTest::newRow("both, fixed") << both << whole << false << QSize(0, 0) << 0.2 << 0.8 << -1;
    QTest::newRow("both, local mean") << both << whole << false << QSize(7, 5) << 0.5 << 1.8 << -1;
    QTest::newRow("touching the frame border") << borders << whole << false << QSize(0, 0) << 0.2 << 0.8 << 7;
    QTest::newRow("frame border, local mean") << borders << whole << false << QSize(5, 5) << 0.5 << 1.8 << -1;
    // This ROI spans columns 10 to 40 and rows 0 to 24. The top run begins in its first column,
    // and the dark pixel at (24, 40) is its last corner while the bright partner at column 41
    // stays outside.
    QTest::newRow("touching the ROI border") << borders << QRect(10, 0, 31, 25) << false << QSize(5, 5) << 0.5 << 1.8 << -1;
    QTest::newRow("ROI cuts defects") << both << QRect(7, 5, 50, 30) << false << QSize(0, 0) << 0.2 << 0.8 << -1;
    QTest::newRow("masked ROI, fixed") << both << whole << true << QSize(0, 0) << 0.2 << 0.8 << -1;
    QTest::newRow("masked ROI, local mean") << both << QRect(3, 2, 70, 40) << true << QSize(9, 7) << 0.5 << 1.8 << -1;
}

void TestJivDefectFinder::syntheticFrames()
{
    QFETCH(JivMatrix<uchar>, frame);
    QFETCH(QRect, roi);
    QFETCH(bool, masked);
    QFETCH(QSize, window);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, components);
    // The region refers to the frame's own pixels. For an ROI narrower than the frame its rows are
    // therefore not contiguous in memory, which the search has to respect.
    const JivMatrix<uchar> region = frame.createReference(roi.y(), roi.x(), roi.height(), roi.width());
    const JivMatrix<uchar> mask = masked ? circleMask(roi.height(), roi.width()) : JivMatrix<uchar>();
    // The plan gets the size of the whole frame, even where the region handed to the search is a
    // smaller ROI.
    const MarkingPlan p = plan(window, low, high, frame.rows(), frame.columns());
    compareWithReference(region, mask, p);
    // The same input again in three bands and without a runner: splitting must not alter the
    // result.
    compareWithReference(region, mask, p, 3);
    if (components >= 0) {
        Workspace workspace;
        findComponents(region, mask, p, workspace);
        QCOMPARE(int(workspace.components().size()), components);
    }
}

void TestJivDefectFinder::randomAndTexturedFrames_data()
{
    QTest::addColumn<bool>("noise");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("noise, square window") << true << QSize(7, 7) << 0.5 << 1.5 << false << 11u;
    QTest::newRow("noise, preset strip") << true << QSize(5, -1) << 0.0 << 1.6 << false << 12u;
    QTest::newRow("noise, relative window") << true << QSize(-8, -3) << 0.6 << 1.4 << true << 13u;
    QTest::newRow("noise, fixed") << true << QSize(0, 0) << 0.3 << 0.7 << true << 14u;
    // Factors this close to 1 mark the texture itself: around a local mean of 90, pixels below
    // about 85.5 or above about 94.5 count. No planted defects are needed.
    QTest::newRow("textured, flat window") << false << QSize(31, 3) << 0.95 << 1.05 << false << 15u;
    QTest::newRow("textured, tall window") << false << QSize(3, 41) << 0.95 << 1.05 << true << 16u;
}

void TestJivDefectFinder::randomAndTexturedFrames()
{
    QFETCH(bool, noise);
    QFETCH(QSize, window);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(bool, masked);
    QFETCH(quint32, seed);
    const int rows = 64;
    const int columns = 96;
    const JivMatrix<uchar> frame = noise ? SyntheticFrames::noiseFrame(rows, columns, seed)
                                         : SyntheticFrames::texturedFrame(rows, columns, 90, 20, seed);
    JivMatrix<uchar> mask;
    if (masked) {
        // Every mask value that behaves differently: 0, 1, 2, 255.
        const JivMatrix<uchar> values = SyntheticFrames::noiseFrame(rows, columns, seed + 1);
        mask = JivMatrix<uchar>(rows, columns);
        // Indexed by a noise value modulo 8, so 255 is drawn about five times in eight and 0, 1
        // and 2 about once each. A noise value of 10 gives index 2 and thus mask value 2.
        static const uchar kinds[] = {0, 1, 2, 255, 255, 255, 255, 255};
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                mask(r, c) = kinds[values(r, c) % 8];
    }
    compareWithReference(frame, mask, plan(window, low, high, rows, columns));
}

void TestJivDefectFinder::bandsDoNotChangeTheResult_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("masked");
    QTest::newRow("preset strip (partial sums)") << QSize(5, -1) << false;
    QTest::newRow("preset strip, masked") << QSize(5, -1) << true;
    // The frame has 96 rows, so even two bands of 48 rows are shorter than this window of 61 rows,
    // and a window can reach across several bands.
    QTest::newRow("window taller than bands") << QSize(5, 61) << true;
    QTest::newRow("small window (halo rows)") << QSize(7, 7) << false;
    QTest::newRow("fixed levels") << QSize(0, 0) << true;
}

void TestJivDefectFinder::bandsDoNotChangeTheResult()
{
    QFETCH(QSize, window);
    QFETCH(bool, masked);
    const JivMatrix<uchar> frame = SyntheticFrames::noiseFrame(96, 70, 21);
    const JivMatrix<uchar> mask = masked ? circleMask(96, 70) : JivMatrix<uchar>();
    // About 30 % of the pixels marked: many components of every shape.
    const MarkingPlan p = window.width() == 0 ? plan(window, 0.15, 0.85, 96, 70) : plan(window, 0.3, 1.7, 96, 70);
    // The run in one band is the yardstick for the banded runs below; the last line of the test
    // then ties the result to OpenCV.
    Workspace single;
    findComponents(frame, mask, p, single, nullptr, 1);
    // Guards against an empty proof: with few components, hardly one would cross a band border and
    // the joining of bands would go untested.
    QVERIFY2(single.components().size() > 50, qPrintable(QString::number(single.components().size())));
    const QString marks = toText(single.marks());
    const QString components = KernelFixtures::describe(single.components());
    BandRunner runner(4);
    // 5 and 17 do not divide 96, so bands cannot have equal heights, and 96 bands leave a single
    // row in each. Odd counts go through the runner, even counts go without one.
    for (int bands : {2, 3, 5, 8, 17, 96}) {
        Workspace banded;
        findComponents(frame, mask, p, banded, bands % 2 ? &runner : nullptr, bands);
        QCOMPARE(toText(banded.marks()), marks);
        QCOMPARE(KernelFixtures::describe(banded.components()), components);
        // Centroids too.
        for (size_t i = 0; i < single.components().size(); ++i) {
            // Box and area could agree while coordinate sums merged from several bands were wrong,
            // so the centroids are compared separately. The lists matched above, which lets index
            // i name the same component in both.
            QCOMPARE(banded.components()[i].centroidX(), single.components()[i].centroidX());
            QCOMPARE(banded.components()[i].centroidY(), single.components()[i].centroidY());
        }
    }
    compareWithReference(frame, mask, p, 5, &runner);
}

void TestJivDefectFinder::intFramesInBands()
{
    const JivMatrix<uchar> noise = SyntheticFrames::noiseFrame(40, 33, 31);
    JivMatrix<int> frame(40, 33);
    // Stretches the noise over nearly the whole int range: 0 becomes -2048000000 and 255 becomes
    // 2032000000, both still valid. Adding two such pixels of equal sign can already exceed 32
    // bits, so window sums need a wider type.
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 33; ++c)
            frame(r, c) = (int(noise(r, c)) - 128) * 16000000;
    const JivMatrix<uchar> mask = circleMask(40, 33);
    for (const QSize& window : {QSize(5, -1), QSize(5, 5), QSize(0, 0)}) {
        const MarkingPlan p = plan(window, 0.5, 0.9, 40, 33);
        // The OpenCV comparison above takes 8-bit matrices, so int frames are measured against a
        // brute-force marking instead.
        const JivMatrix<uchar> expected = KernelFixtures::bruteForceMarks(frame, mask, p);
        for (int bands : {1, 4}) {
            Workspace workspace;
            findComponents(frame, mask, p, workspace, nullptr, bands);
            QCOMPARE(toText(workspace.marks()), toText(expected));
            int count = 0;
            // The component count comes from labelling the expected marks as a whole, independent
            // of the bands used by findComponents.
            labelComponents(expected, &count);
            QCOMPARE(int(workspace.components().size()), count);
        }
    }
}

void TestJivDefectFinder::moreComponentsThanTheMaximum()
{
    JivMatrix<uchar> frame = SyntheticFrames::texturedFrame(60, 90, 40, 5, 41);
    // Blobs of several sizes, so that the ranking has ties and distinct areas.
    SyntheticFrames::plantDefects(frame, 30, 1, 250, 42);
    // Six runs of widths 2, 3, 4, 2, 3 and 4, nine rows apart, so that equal areas occur and the
    // tie rule matters.
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 2 + i % 3; ++c)
            frame(5 + 9 * i, 3 + c) = 250;
    const MarkingPlan p = plan(QSize(0, 0), 0.0, 0.8, 60, 90);
    Workspace workspace;
    findComponents(frame, JivMatrix<uchar>(), p, workspace);
    const cv::Mat referenceMarks = OpenCvReference::marks(OpenCvReference::wrap(frame), cv::Mat(), p);
    const auto reference = OpenCvReference::components(referenceMarks, true);
    QCOMPARE(describe(asReference(workspace.components())), describe(reference));
    // More than 20 components ensure that the limits 1, 5 and 7 really cut the list. At most 30
    // planted defects and 6 runs exist, so 64 covers the case where everything fits.
    QVERIFY(reference.size() > 20);

    for (int maximum : {1, 5, 7, 64}) {
        // The rule on the reference: by descending (area, label order index).
        std::vector<std::pair<qint64, int>> ranking;
        for (size_t i = 0; i < reference.size(); ++i)
            ranking.emplace_back(reference[i].area, int(i));
        // Pairs sort by area first and by index second, both descending. Of two components with
        // area 4 at indices 3 and 9, index 9 comes first.
        std::sort(ranking.begin(), ranking.end(), std::greater<>());
        QStringList expected;
        const int n = std::min<int>(maximum, int(reference.size()));
        for (int k = 0; k < n; ++k) {
            // The ranking applies only if something has to be left out. When the maximum is not
            // below the number of components, they are expected in label order, untouched by area.
            const int i = maximum < int(reference.size()) ? ranking[size_t(k)].second : k;
            expected.append(describe({reference[size_t(i)]}));
        }
        std::vector<int> selection;
        selectDefects(workspace.components(), maximum, workspace.rankingBuffer(), selection);
        QStringList actual;
        for (int i : selection)
            actual.append(describe(asReference(workspace.components().subspan(size_t(i), 1))));
        // The lists are compared in sequence, so the order of the selection is part of the
        // contract, not just its members.
        QCOMPARE(actual, expected);
    }
}

void TestJivDefectFinder::maskSizeIsCheckedFirst()
{
    const JivMatrix<uchar> frame = SyntheticFrames::noiseFrame(10, 12, 51);
    Workspace workspace;
    const JivMatrix<uchar> wrong(10, 11);
    // The first two plans have nothing to mark and could end the search early. The mask, one
    // column too narrow, must still be rejected, so the size check has to come before such a
    // shortcut.
    for (const MarkingPlan& p : {plan(QSize(0, 0), 0.0, 1.0, 10, 12), plan(QSize(0, 0), 0.6, 0.4, 10, 12),
                                 plan(QSize(5, 5), 0.5, 1.5, 10, 12)})
        QVERIFY_THROWS_EXCEPTION(JivInvalidArgumentException, findComponents(frame, wrong, p, workspace));
}

void TestJivDefectFinder::nothingToMark_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    // With low at 0 and high at full range no pixel can lie beyond either level.
    QTest::newRow("both levels off") << QSize(0, 0) << 0.0 << 1.0 << 10 << 12;
    QTest::newRow("high not above low, with a mask") << QSize(0, 0) << 0.6 << 0.4 << 10 << 12;
    QTest::newRow("empty region") << QSize(5, 5) << 0.5 << 1.5 << 0 << 12;
}

void TestJivDefectFinder::nothingToMark()
{
    QFETCH(QSize, window);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, rows);
    QFETCH(int, columns);
    const JivMatrix<uchar> frame = SyntheticFrames::noiseFrame(rows, columns, 61);
    // A mask fully at 255 rules the mask out as the reason for missing marks.
    JivMatrix<uchar> mask(rows, columns);
    mask.fill(255);
    Workspace workspace;
    // The plan is made for 10 x 12 in each row of the table, including the one whose frame has no
    // rows.
    findComponents(frame, mask, plan(window, low, high, 10, 12), workspace);
    QVERIFY(workspace.components().empty());
    // An empty matrix is expected here, not a zero-filled one of the frame's size, so code reading
    // the marks has to allow for that.
    QVERIFY(workspace.marks().isEmpty());
}

// A threshold that marks noise (every frame a swarm of runs and components) makes the buffers grow far beyond what sound settings need; once the sound
// settings are back, the workspace gives the difference back within two settle intervals.
void TestJivDefectFinder::memoryFollowsWhatIsInUse()
{
    const int rows = 512;
    const int columns = 1024;
    JivMatrix<uchar> frame = SyntheticFrames::texturedFrame(rows, columns, 120, 6, 81);
    SyntheticFrames::plantDefects(frame, 20, 3, 10, 82);
    BandRunner runner(4);
    Workspace workspace;
    // White noise: a fixed dark level of 10 % marks one pixel in ten, mostly on its own.
    JivMatrix<uchar> noise(rows, columns);
    std::mt19937 random(83);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            noise(r, c) = uchar(random() & 0xff);
    // A dark limit of half the local mean, about 60 here, finds the planted defects at 10. The
    // bright factor of 5 would need 600 and is out of reach for 8-bit pixels.
    const MarkingPlan sound = plan(QSize(5, -1), 0.5, 5.0, rows, columns);
    findComponents(frame, JivMatrix<uchar>(), sound, workspace, &runner);
    // Taken from a workspace that has seen only this one frame, so it measures what the sound
    // settings need by themselves.
    const qint64 soundBytes = workspace.heldBytes();
    findComponents(noise, JivMatrix<uchar>(), plan(QSize(0, 0), 0.1, 1.0, rows, columns), workspace, &runner);
    // A level of 0.1 lies near 25.5 and marks the values 0 to 25, that is 26 of 256, or about
    // 53000 of the 524288 pixels. This check and the next prove that the buffers did grow;
    // otherwise the final bound would hold without any shrinking.
    QVERIFY(workspace.components().size() > 10000);
    const qint64 noiseBytes = workspace.heldBytes();
    QVERIFY2(noiseBytes > 4 * soundBytes, qPrintable(QStringLiteral("%1 against %2").arg(noiseBytes).arg(soundBytes)));
    for (int i = 0; i < 2 * Workspace::settleInterval; ++i)
        findComponents(frame, JivMatrix<uchar>(), sound, workspace, &runner);
    QCOMPARE(int(workspace.components().size()), 20);
    // The bound leaves room for spare capacity: up to twice the need plus a fixed slack may stay
    // held. Asking for exact equality would forbid buffers that grow in steps.
    QVERIFY2(workspace.heldBytes() <= 2 * soundBytes + Workspace::settleSlackBytes,
             qPrintable(QStringLiteral("%1 kept, %2 in use").arg(workspace.heldBytes()).arg(soundBytes)));
}

void TestJivDefectFinder::steadyStateAllocatesNothing()
{
    JivMatrix<uchar> frame = SyntheticFrames::texturedFrame(128, 160, 40, 5, 71);
    SyntheticFrames::plantDefects(frame, 200, 2, 250, 72);
    BandRunner runner(4);
    Workspace workspace;
    // Both windows share one workspace, so the second has to settle in buffers shaped by the
    // first.
    for (const QSize& window : {QSize(5, -1), QSize(9, 9)}) {
        const MarkingPlan p = plan(window, 0.0, 3.0, 128, 160);
        findComponents(frame, JivMatrix<uchar>(), p, workspace, &runner); // warms the workspace up
        // A reference to the workspace's own vector, so its capacity survives from one frame to
        // the next. A local copy would allocate in the measured part.
        std::vector<int>& selection = workspace.selectionBuffer();
        selectDefects(workspace.components(), 64, workspace.rankingBuffer(), selection);
        findComponents(frame, JivMatrix<uchar>(), p, workspace, &runner);
        // Just the address is kept. A second matrix sharing the block would make the next frame
        // take a new store, as heldMarksAreNotOverwritten shows.
        const uchar* marks = workspace.marks().constData();
        allocations = 0;
        countAllocations = true;
        findComponents(frame, JivMatrix<uchar>(), p, workspace, &runner);
        selectDefects(workspace.components(), 64, workspace.rankingBuffer(), selection);
        // Counting ends before the comparisons, because QCOMPARE and QString may allocate.
        countAllocations = false;
        QCOMPARE(allocations.load(), 0);
        QCOMPARE(workspace.marks().constData(), marks);
        // 200 components against a maximum of 64 make selectDefects take its ranking path, so the
        // measurement includes the ranking buffer.
        QCOMPARE(int(workspace.components().size()), 200);
        QCOMPARE(int(selection.size()), 64);
    }
}

void TestJivDefectFinder::heldMarksAreNotOverwritten()
{
    JivMatrix<uchar> first = SyntheticFrames::texturedFrame(20, 30, 40, 5, 81);
    SyntheticFrames::plantDefects(first, 4, 2, 250, 82);
    // Texture around 40 with no planted defects stays far below the level of 0.8, about 204, so
    // this frame yields no component.
    const JivMatrix<uchar> second = SyntheticFrames::texturedFrame(20, 30, 40, 5, 83);
    const MarkingPlan p = plan(QSize(0, 0), 0.0, 0.8, 20, 30);
    Workspace workspace;
    findComponents(first, JivMatrix<uchar>(), p, workspace);
    {
        const JivRectangle<int> box = workspace.components()[0].box();
        // A defect mask that a downstream operation still holds.
        const JivMatrix<uchar> defectMask = workspace.marks().createReference(box.y, box.x, box.height, box.width);
        const QString held = toText(defectMask);
        // The held piece must contain a mark; a blank one could not reveal that the next frame had
        // cleared it.
        QVERIFY(held.contains(QLatin1Char('2')));
        findComponents(second, JivMatrix<uchar>(), p, workspace);
        QVERIFY(workspace.components().empty());
        QCOMPARE(toText(defectMask), held);
        // Since the block is still shared, the workspace must have moved to another one for the
        // second frame.
        QVERIFY(!workspace.marks().sharesBlockWith(defectMask));
    }
    // Once released, the store is reused.
    const uchar* store = workspace.marks().constData();
    findComponents(first, JivMatrix<uchar>(), p, workspace);
    QCOMPARE(workspace.marks().constData(), store);
}

// One workspace through frames full of marks and frames with few or none, growing and
// shrinking, in both modes and in bands: the reused mark matrix clears only the rows the
// frame before marked (or is written whole after a frame of many marks of the same
// size), so every frame's whole mark matrix must still be its own.
void TestJivDefectFinder::reusedMarksShowOnlyTheirOwnFrame()
{
    struct Step
    {
        int rows;
        int columns;
        bool noise;
        QSize window;
        double low;
        double high;
        int bands;
    };
    // The order matters: noisy frames precede quiet ones, and sizes go down and up between them.
    // The 30 x 50 step marks nothing, since its levels of about 25.5 and 252.5 enclose both the
    // texture near 60 and the planted 250. Old marks would stand out there.
    const Step steps[] = {
        {60, 90, true, QSize(5, -1), 0.0, 1.3, 1},   {60, 90, false, QSize(5, -1), 0.0, 3.0, 1},
        {40, 70, true, QSize(0, 0), 0.3, 0.7, 1},    {70, 100, false, QSize(9, 9), 0.5, 1.5, 3},
        {70, 100, true, QSize(7, 7), 0.5, 1.5, 3},   {70, 100, false, QSize(5, -1), 0.0, 3.0, 2},
        {30, 50, false, QSize(0, 0), 0.1, 0.99, 1},  {70, 100, true, QSize(5, -1), 0.0, 1.3, 1},
        {70, 100, false, QSize(0, 0), 0.2, 0.9, 2},  {65, 97, true, QSize(5, -1), 0.6, 1.2, 1},
        {65, 97, false, QSize(0, 0), 0.2, 0.9, 2},
    };
    Workspace workspace;
    quint32 seed = 91;
    for (const Step& step : steps) {
        JivMatrix<uchar> frame = step.noise ? SyntheticFrames::noiseFrame(step.rows, step.columns, seed++)
                                            : SyntheticFrames::texturedFrame(step.rows, step.columns, 60, 5, seed++);
        // Frame and defects take successive seeds, 91 and 92 in the first step, 93 and 94 in the
        // second, so contents differ between steps yet repeat from run to run.
        SyntheticFrames::plantDefects(frame, 2, 2, 250, seed++);
        compareWithReference(frame, JivMatrix<uchar>(),
                             plan(step.window, step.low, step.high, step.rows, step.columns), step.bands, nullptr,
                             workspace);
        // The comparison helper returns to this loop even after a failure. Stopping here names the
        // step and avoids follow-up errors from the shared workspace.
        if (QTest::currentTestFailed()) {
            qWarning("step %d", int(&step - steps));
            return;
        }
    }
}

// Runs the tests without creating an application object. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestJivDefectFinder)
#include "tst_jivdefectfinder.moc"
