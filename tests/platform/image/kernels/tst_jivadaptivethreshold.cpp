/*
 * Checks how a window size and two thresholds become a marking plan, and that the marking code
 * follows such a plan. Random and hand-made regions are marked by markRegion and, in some tests,
 * also by a second path over integral images; both are compared as text with the brute-force marks
 * or with literals. Planning tests go through planMarking, while the local-mean tests fill a plan
 * by hand so that they control its window and factors exactly. Every random input comes from a
 * fixed seed, so a failing row can be repeated.
 */
#include "platform/image/jivadaptivethreshold.h"
#include "platform/image/jivmarkingplan.h"
#include "platform/image/jivregionmarking.h"
#include "tests/platform/image/kernels/kernelfixtures.h"
#include <QTest>
#include <cmath>
#include <limits>
#include <random>

using namespace JivImage;
using KernelFixtures::bruteForceMarks;
using KernelFixtures::matrix;
using KernelFixtures::toText;

namespace {

// Both bounds are inclusive, and drawing in qint64 lets a caller pass the full int range without
// overflow. The values are drawn row by row, so the same seed and shape give the same matrix
// within one standard library.
template<class T>
JivMatrix<T> randomMatrix(int rows, int columns, qint64 low, qint64 high, quint32 seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<qint64> value(low, high);
    JivMatrix<T> m(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m(r, c) = T(value(random));
    return m;
}

// A ROI mask with all the values that behave differently: 0, 1, 2 and 255.
JivMatrix<uchar> randomMask(int rows, int columns, quint32 seed)
{
    // 255 fills three of the six slots, so about half the pixels keep both kinds of mark while 0,
    // 1 and 2 still turn up often enough to matter.
    static const uchar values[] = {0, 1, 2, 255, 255, 255};
    std::mt19937 random(seed);
    JivMatrix<uchar> m(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m(r, c) = values[random() % 6];
    return m;
}

// Builds the plan without planMarking, so nothing is clamped on the way: even sides, a column
// count of 0 and windows larger than the region reach the kernels as given. A low factor of 0
// switches dark marks off, which also decides the functor used by markedByIntegral.
MarkingPlan localMean(int windowRows, int windowColumns, float low, float high)
{
    MarkingPlan plan;
    plan.mode = MarkingPlan::LocalMean;
    plan.darkOn = low > 0.0f;
    plan.lightOn = true;
    plan.lowFactor = low;
    plan.highFactor = high;
    plan.windowRows = windowRows;
    plan.windowColumns = windowColumns;
    return plan;
}

// The workspace and the marks are new on each call, so no result can depend on what an earlier
// plan or region left behind.
template<class T>
JivMatrix<uchar> markedByKernel(const JivMatrix<T>& region, const JivMatrix<uchar>& mask, const MarkingPlan& plan)
{
    BandWorkspace band;
    JivMatrix<uchar> marks;
    markRegion(region, mask, plan, band, marks);
    return marks;
}

// The textbook form over an integral buffer, as the functors of the plan.
template<class T, class Op>
JivMatrix<uchar> markedByIntegral(const JivMatrix<T>& region, const JivMatrix<uchar>& mask, const MarkingPlan& plan,
                                  Op op)
{
    // An integral image has one row and one column more than the region, so that windows touching
    // the top or left edge need no special case.
    JivMatrix<IntegralAccumulator<T>> integral(region.rows() + 1, region.columns() + 1);
    JivMatrix<uchar> marks;
    if (mask.isEmpty()) {
        integralImage(region, integral);
        marks = adaptiveThresholdImpl(region, integral, DefaultPixelCounter(), op, plan.windowRows, plan.windowColumns);
    } else {
        // The mask acts twice on this path: here it decides which pixels enter the sums, and
        // andMask later removes marks from the result. The pixel counter has its own integral of
        // the mask, because sum and count treat a value such as 2 differently.
        integralImage(region, mask, integral);
        marks = adaptiveThresholdImpl(region, integral, RoiMaskPixelCounter<uchar>(maskCountIntegral(mask)), op,
                                      plan.windowRows, plan.windowColumns);
        marks.andMask(mask);
    }
    return marks;
}

// Picks the functor from the plan: with darkOn both sides are tested, without it only the bright
// side, so lowFactor is then not used.
template<class T>
JivMatrix<uchar> markedByIntegral(const JivMatrix<T>& region, const JivMatrix<uchar>& mask, const MarkingPlan& plan)
{
    if (plan.darkOn)
        return markedByIntegral(region, mask, plan, AdaptiveBoth<T>{plan.lowFactor, plan.highFactor});
    return markedByIntegral(region, mask, plan, AdaptiveHigh<T>{plan.highFactor});
}

} // namespace

class TestJivAdaptiveThreshold : public QObject
{
    Q_OBJECT

private slots:
    void plansModes_data();
    void plansModes();
    void plansWindows_data();
    void plansWindows();
    void fixedLevelBoundaries_data();
    void fixedLevelBoundaries();
    void localMeanMatchesRules_data();
    void localMeanMatchesRules();
    void intRegionsWithExtremeValues();
    void uniformRegionMarksNothing_data();
    void uniformRegionMarksNothing();
    void maskActsInMeanAndOnMarks();
    void functorsCompareStrictly();
};

void TestJivAdaptiveThreshold::plansModes_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("darkOn");
    QTest::addColumn<bool>("lightOn");
    QTest::addColumn<int>("lowLevel");
    QTest::addColumn<int>("highLevel");
    QTest::addColumn<float>("lowFactor");
    QTest::addColumn<float>("highFactor");
    const double nan = std::nan("");
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("defaults: off") << QSize(0, 0) << 0.0 << 1.0 << int(MarkingPlan::Off) << false << false << 0 << 0 << 0.f << 1.f;
    QTest::newRow("dark only") << QSize(0, 0) << 0.5 << 1.0 << int(MarkingPlan::FixedLevels) << true << false << 127 << 0 << 0.f << 1.f;
    QTest::newRow("both") << QSize(0, 0) << 0.2 << 0.8 << int(MarkingPlan::FixedLevels) << true << true << 51 << 204 << 0.f << 1.f;
    // A low threshold above 1 is capped at level 255, and a high threshold of 1 leaves bright
    // marks off.
    QTest::newRow("low above 1") << QSize(0, 5) << 3.0 << 1.0 << int(MarkingPlan::FixedLevels) << true << false << 255 << 0 << 0.f << 1.f;
    // When both sides are on but the high threshold lies below the low one, the plan marks
    // nothing, which is a mode of its own and not Off.
    QTest::newRow("high below low") << QSize(0, 0) << 0.6 << 0.4 << int(MarkingPlan::Nothing) << true << true << 0 << 0 << 0.f << 1.f;
    QTest::newRow("high 0") << QSize(0, 0) << 0.0 << 0.0 << int(MarkingPlan::FixedLevels) << false << true << 0 << 0 << 0.f << 1.f;
    QTest::newRow("high negative") << QSize(7, 0) << 0.0 << -3.0 << int(MarkingPlan::FixedLevels) << false << true << 0 << 0 << 0.f << 1.f;
    QTest::newRow("NaN levels: off") << QSize(0, 0) << nan << nan << int(MarkingPlan::Off) << false << false << 0 << 0 << 0.f << 1.f;
    QTest::newRow("engine preset") << QSize(5, -1) << 0.0 << 5.0 << int(MarkingPlan::LocalMean) << false << true << 0 << 0 << 0.f << 5.f;
    // Local-mean factors are held on their own side of the mean: high is raised to at least 1 and
    // low is cut to at most 1, as the next row shows.
    QTest::newRow("high factor at least 1") << QSize(5, 5) << 0.0 << 0.8 << int(MarkingPlan::LocalMean) << false << true << 0 << 0 << 0.f << 1.f;
    QTest::newRow("low factor at most 1") << QSize(5, 5) << 2.0 << 3.0 << int(MarkingPlan::LocalMean) << true << true << 0 << 0 << 1.f << 3.f;
    QTest::newRow("float factors") << QSize(5, 5) << 0.3 << 1.1 << int(MarkingPlan::LocalMean) << true << true << 0 << 0 << 0.3f << 1.1f;
    QTest::newRow("NaN factors") << QSize(5, 5) << nan << nan << int(MarkingPlan::LocalMean) << false << true << 0 << 0 << 0.f << 1.f;
    // 1e300 does not fit in a float, so the expected factor is infinity.
    QTest::newRow("huge factor") << QSize(5, 5) << 0.0 << 1e300 << int(MarkingPlan::LocalMean) << false << true << 0 << 0 << 0.f << inf;
}

void TestJivAdaptiveThreshold::plansModes()
{
    QFETCH(QSize, window);
    QFETCH(double, low);
    QFETCH(double, high);
    const MarkingPlan plan = planMarking(window, low, high, 1024, 2048);
    QTEST(int(plan.mode), "mode");
    // For Off only the mode is compared, so the other columns of those rows are fillers.
    if (plan.mode == MarkingPlan::Off)
        return;
    QTEST(plan.darkOn, "darkOn");
    QTEST(plan.lightOn, "lightOn");
    if (plan.mode == MarkingPlan::FixedLevels) {
        QTEST(plan.lowLevel, "lowLevel");
        QTEST(plan.highLevel, "highLevel");
    } else if (plan.mode == MarkingPlan::LocalMean) {
        QTEST(plan.lowFactor, "lowFactor");
        QTEST(plan.highFactor, "highFactor");
    }
}

// A negative side divides the frame side by its magnitude, with 3 as the least result: -10 on 2048
// columns gives 204, and -1000 gives 2, which is raised to 3. Positive sides are cut to the frame,
// so 9000 becomes 2048. The height -1 is different: 1024 rows give 2048, twice the frame, so that
// half the window still reaches every row from any row.
void TestJivAdaptiveThreshold::plansWindows_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("frameRows");
    QTest::addColumn<int>("frameColumns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::newRow("preset") << QSize(5, -1) << 1024 << 4096 << 2048 << 5;
    QTest::newRow("relative width") << QSize(-10, 9) << 100 << 2048 << 9 << 204;
    QTest::newRow("relative width at least 3") << QSize(-1000, 9) << 100 << 2048 << 9 << 3;
    QTest::newRow("relative height") << QSize(7, -4) << 100 << 2048 << 25 << 7;
    QTest::newRow("relative height at least 3") << QSize(7, -100) << 100 << 2048 << 3 << 7;
    QTest::newRow("height beyond frame") << QSize(7, 7) << 4 << 2048 << 4 << 7;
    QTest::newRow("width beyond frame") << QSize(9000, 3) << 4 << 2048 << 3 << 2048;
    // The smallest int has no positive counterpart in int, so this row covers a width that cannot
    // simply be negated.
    QTest::newRow("most negative width") << QSize(std::numeric_limits<int>::min(), 3) << 4 << 2048 << 3 << 3;
}

void TestJivAdaptiveThreshold::plansWindows()
{
    QFETCH(QSize, window);
    QFETCH(int, frameRows);
    QFETCH(int, frameColumns);
    const MarkingPlan plan = planMarking(window, 0.0, 2.0, frameRows, frameColumns);
    QCOMPARE(int(plan.mode), int(MarkingPlan::LocalMean));
    QTEST(plan.windowRows, "rows");
    QTEST(plan.windowColumns, "columns");
}

// The pixels sit on and right beside the levels, because both comparisons are strict. With 0.2 and
// 0.8 the levels are 51 and 204: 50 is dark and 205 is bright, but 51 and 204 stay unmarked.
void TestJivAdaptiveThreshold::fixedLevelBoundaries_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QString>("expected");
    // Pixels 0 50 51 126 127 204 205 255.
    QTest::newRow("0.2 / 0.8") << 0.2 << 0.8 << "1 1 0 0 0 0 2 2";
    QTest::newRow("0.5 dark only") << 0.5 << 1.0 << "1 1 1 1 0 0 0 0";
    QTest::newRow("high 0: every non-zero pixel") << 0.0 << 0.0 << "0 2 2 2 2 2 2 2";
    QTest::newRow("low 1: all but 255") << 1.0 << 1.0 << "1 1 1 1 1 1 1 0";
}

void TestJivAdaptiveThreshold::fixedLevelBoundaries()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QString, expected);
    const MarkingPlan plan = planMarking(QSize(0, 0), low, high, 1, 8);
    const JivMatrix<uchar> region = matrix<uchar>("0 50 51 126 127 204 205 255");
    QCOMPARE(toText(markedByKernel(region, JivMatrix<uchar>(), plan)), expected);
    QCOMPARE(toText(markedByKernel(matrix<int>("0 50 51 126 127 204 205 255"), JivMatrix<uchar>(), plan)), expected);
    // Negative int pixels are darker than any level.
    if (plan.darkOn)
        QCOMPARE(toText(markedByKernel(matrix<int>("-1 -300"), JivMatrix<uchar>(), plan)), QStringLiteral("1 1"));
}

// Each row aims at one window shape or edge case. In the strip rows the window has twice as many
// rows as the region, so 34 on 17 rows sees whole columns from anywhere, and the even sides 4 and
// 6 really span 5 and 7 pixels.
void TestJivAdaptiveThreshold::localMeanMatchesRules_data()
{
    QTest::addColumn<bool>("intPixels");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("windowRows");
    QTest::addColumn<int>("windowColumns");
    QTest::addColumn<float>("low");
    QTest::addColumn<float>("high");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("preset strip, clipped at the sides") << false << 17 << 23 << 34 << 5 << 0.f << 1.2f << false << 1u;
    QTest::newRow("square window both") << false << 19 << 31 << 7 << 7 << 0.8f << 1.2f << false << 2u;
    QTest::newRow("even sides span odd windows") << false << 12 << 12 << 4 << 6 << 0.9f << 1.1f << false << 3u;
    QTest::newRow("column count 0 takes the rows") << false << 15 << 20 << 5 << 0 << 0.9f << 1.1f << false << 4u;
    QTest::newRow("window of one pixel") << false << 5 << 6 << 1 << 1 << 0.9f << 1.0f << false << 5u;
    QTest::newRow("window wider than the region") << false << 9 << 8 << 3 << 40 << 0.7f << 1.3f << false << 6u;
    QTest::newRow("masked both") << false << 21 << 17 << 5 << 9 << 0.8f << 1.2f << true << 7u;
    QTest::newRow("masked preset") << false << 16 << 25 << 32 << 5 << 0.f << 1.1f << true << 8u;
    QTest::newRow("int both") << true << 13 << 14 << 5 << 3 << 0.8f << 1.2f << false << 9u;
    QTest::newRow("int masked") << true << 13 << 14 << 7 << 5 << 0.5f << 1.5f << true << 10u;
    QTest::newRow("single row") << false << 1 << 30 << 5 << 5 << 0.9f << 1.1f << false << 11u;
    QTest::newRow("single column") << false << 30 << 1 << 5 << 5 << 0.9f << 1.1f << true << 12u;
}

void TestJivAdaptiveThreshold::localMeanMatchesRules()
{
    QFETCH(bool, intPixels);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, windowRows);
    QFETCH(int, windowColumns);
    QFETCH(float, low);
    QFETCH(float, high);
    QFETCH(bool, masked);
    QFETCH(quint32, seed);
    const MarkingPlan plan = localMean(windowRows, windowColumns, low, high);
    // The offset of 100 gives the mask another random sequence than the pixels, so the two are not
    // drawn from the same numbers.
    const JivMatrix<uchar> mask = masked ? randomMask(rows, columns, seed + 100) : JivMatrix<uchar>();
    if (intPixels) {
        const JivMatrix<int> region = randomMatrix<int>(rows, columns, -1000, 1000, seed);
        const JivMatrix<uchar> expected = bruteForceMarks(region, mask, plan);
        QCOMPARE(toText(markedByKernel(region, mask, plan)), toText(expected));
        QCOMPARE(toText(markedByIntegral(region, mask, plan)), toText(expected));
    } else {
        const JivMatrix<uchar> region = randomMatrix<uchar>(rows, columns, 0, 255, seed);
        const JivMatrix<uchar> expected = bruteForceMarks(region, mask, plan);
        QCOMPARE(toText(markedByKernel(region, mask, plan)), toText(expected));
        QCOMPARE(toText(markedByIntegral(region, mask, plan)), toText(expected));
    }
}

void TestJivAdaptiveThreshold::intRegionsWithExtremeValues()
{
    // Window sums far beyond 32 bits: a 32-bit integral would overflow here.
    const MarkingPlan plan = localMean(5, 5, 0.9f, 1.1f);
    // Odd seeds run without a mask and even seeds with one, so both sum paths meet values from the
    // whole int range.
    for (quint32 seed = 1; seed <= 4; ++seed) {
        const JivMatrix<int> region = randomMatrix<int>(11, 13, std::numeric_limits<int>::min(),
                                                        std::numeric_limits<int>::max(), seed);
        const JivMatrix<uchar> mask = seed % 2 ? JivMatrix<uchar>() : randomMask(11, 13, seed);
        QCOMPARE(toText(markedByKernel(region, mask, plan)), toText(bruteForceMarks(region, mask, plan)));
    }
    // All pixels at the maximum: the mean is the pixel, nothing is brighter.
    JivMatrix<int> flat(6, 6);
    // A full window sums 25 times the maximum int, about 5.4e10, which a double still holds
    // exactly; the mean therefore equals the pixel with no rounding.
    flat.fill(std::numeric_limits<int>::max());
    QCOMPARE(toText(markedByKernel(flat, JivMatrix<uchar>(), localMean(5, 5, 1.0f, 1.0f))),
             toText(JivMatrix<uchar>(6, 6)));
}

void TestJivAdaptiveThreshold::uniformRegionMarksNothing_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("zeros") << 0;
    QTest::newRow("mid") << 100;
    QTest::newRow("white") << 255;
}

// Factors of exactly 1 leave no slack: a mean off by the smallest rounding step, or a wrong count
// in a window clipped at the border, would mark pixels. A full window at level 100 gives 2500 / 25
// and a corner gives 900 / 9, both exactly 100.
void TestJivAdaptiveThreshold::uniformRegionMarksNothing()
{
    QFETCH(int, level);
    JivMatrix<uchar> region(9, 10);
    region.fill(uchar(level));
    QCOMPARE(toText(markedByKernel(region, JivMatrix<uchar>(), localMean(5, 5, 1.0f, 1.0f))),
             toText(JivMatrix<uchar>(9, 10)));
}

// In the first case pixel 0 is dark, as 10 < 0.9 * 55. Pixel 1 is bright, as 100 > 1.1 * 40, but
// mark 2 and mask 1 share no bit, so it ends as 0. Pixel 4 would be dark against its mean of 200,
// yet its own mask value 0 clears it.
void TestJivAdaptiveThreshold::maskActsInMeanAndOnMarks()
{
    // Window of one row and three columns; mask 0/1 keeps dark marks only.
    const MarkingPlan plan = localMean(1, 3, 0.9f, 1.1f);
    const JivMatrix<uchar> region = matrix<uchar>("10 100 10 200 10 100 10");
    const JivMatrix<uchar> mask = matrix<uchar>("1 1 1 1 0 0 0");
    // Means over the odd mask values: 55, 40, 103.3, 105, 200 (only 200 is counted), none, none.
    QCOMPARE(toText(markedByKernel(region, mask, plan)), QStringLiteral("1 0 1 0 0 0 0"));
    // A mask value 2 adds its pixel to the sum but not to the count: a window that
    // holds only 2s and 0s has no pixels and marks nothing.
    const JivMatrix<uchar> twos = matrix<uchar>("2 2 2 0 0 0 0");
    // Both marking paths must agree on a count of 0 although the sum is not 0.
    QCOMPARE(toText(markedByKernel(region, twos, plan)), QStringLiteral("0 0 0 0 0 0 0"));
    QCOMPARE(toText(markedByIntegral(region, twos, plan)), QStringLiteral("0 0 0 0 0 0 0"));
}

// A value equal to factor times mean gets no mark: 50 against 0.5 * 100 gives 0 and 49 gives 1.
// Every comparison with NaN is false, so a NaN mean yields 0 and not a stray mark.
void TestJivAdaptiveThreshold::functorsCompareStrictly()
{
    QCOMPARE(int(AdaptiveLow<uchar>{0.5f}(50, 100.0)), 0);
    QCOMPARE(int(AdaptiveLow<uchar>{0.5f}(49, 100.0)), 1);
    QCOMPARE(int(AdaptiveHigh<uchar>{2.0f}(200, 100.0)), 0);
    QCOMPARE(int(AdaptiveHigh<uchar>{2.0f}(201, 100.0)), 2);
    QCOMPARE(int(AdaptiveBoth<int>{0.5f, 2.0f}(-1, 0.0)), 1);
    QCOMPARE(int(AdaptiveBoth<int>{0.5f, 2.0f}(7, std::nan(""))), 0);
    // The factor is a float: 0.1f is slightly more than 0.1.
    QCOMPARE(int(AdaptiveLow<uchar>{0.1f}(10, 100.0)), 1);
}

// The tests need no application object or event loop. The moc file has to be included below
// because the Q_OBJECT class is declared in a source file.
QTEST_APPLESS_MAIN(TestJivAdaptiveThreshold)
#include "tst_jivadaptivethreshold.moc"
