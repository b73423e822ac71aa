// The edge line fit: the quick line, the random search and the least-squares fallback,
// on clean points, noisy points with outliers and degenerate input.

#include "core/tarnedgeransac.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <random>

namespace {

// Row i holds x in column 0 and the rounded y in column 1, so linePoints(10, 3, 2) gives y values
// 3, 5, 7 up to 21. With whole b and k the rounding changes nothing and the points lie exactly on
// the line.
JivMatrix<int> linePoints(int count, double b, double k)
{
    JivMatrix<int> points(count, 2);
    for (int i = 0; i < count; ++i) {
        points(i, 0) = i;
        points(i, 1) = int(std::lround(b + k * i));
    }
    return points;
}

} // namespace

class TestTarnEdgeRansac : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void goodnessThreshold_data();
    void goodnessThreshold();
    void quickLine();
    void createLineEdgeCases();
    void goodEnoughIsStrict();
    void noisyPointsWithOutliers();
    void quickLineThroughOutliersFallsBackToSearch();
    void leastSquaresWhenNothingIsGoodEnough();
    void tooFewPoints();
    void searchIsDeterministicForASeed();
};

void TestTarnEdgeRansac::defaults()
{
    TarnEdgeRansac fitter;
    QCOMPARE(fitter.minSamples(), 2);
    QCOMPARE(fitter.goodnessThreshold(), 0.5);
    QCOMPARE(fitter.totalSampleCount(), 0);
    QCOMPARE(fitter.fittingThreshold(), 2.0);
    // A fitter that was given no points must answer false here instead of working out a share from
    // a count of zero.
    QVERIFY(!fitter.isGoodEnough(JivMatrix<double>(1, 2, {0.0, 0.0})));
}

void TestTarnEdgeRansac::goodnessThreshold_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");
    QTest::newRow("above one") << 1.5 << 1.0;
    QTest::newRow("inside") << 0.7 << 0.7;
    QTest::newRow("negative") << -0.2 << 0.0;
    // NaN compares false with both bounds, so a clamp built from comparisons can let it through.
    // This row pins that it ends up as 0.0.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0.0;
}

void TestTarnEdgeRansac::goodnessThreshold()
{
    QFETCH(double, value);
    QFETCH(double, stored);
    TarnEdgeRansac fitter;
    fitter.setGoodnessThreshold(value);
    QCOMPARE(fitter.goodnessThreshold(), stored);
}

void TestTarnEdgeRansac::quickLine()
{
    TarnEdgeRansac fitter;
    fitter.setSeed(1);
    const JivMatrix<double> model = fitter.findBestModel(linePoints(10, 3, 2));
    // The model is one row, intercept first and slope second, so {3, 2} means y = 3 + 2x.
    QCOMPARE(model, JivMatrix<double>(1, 2, {3.0, 2.0}));
    // The quick line was good enough: no random search ran.
    QCOMPARE(fitter.bestInlierCount(), -1);
    QCOMPARE(fitter.totalSampleCount(), 10);
}

void TestTarnEdgeRansac::createLineEdgeCases()
{
    TarnEdgeRansac fitter;
    // The points are (0, 5), (4, 9) and (4, 1). Points 1 and 2 share x = 4, so the line through
    // them divides a y difference of 8 by zero.
    fitter.setPoints(JivMatrix<int>(3, 2, {0, 5, 4, 9, 4, 1}));
    const JivMatrix<double> same = fitter.createLine(1, 1);
    QVERIFY(std::isnan(same.at(0, 0)) && std::isnan(same.at(0, 1)));
    const JivMatrix<double> vertical = fitter.createLine(1, 2);
    QVERIFY(std::isinf(vertical.at(0, 1)));
    // The negated "less than" is deliberate: with an infinite slope a distance can come out as
    // infinity or as NaN, and neither may count as an inlier. Writing it as ">=" would fail on
    // NaN.
    for (int i = 0; i < 3; ++i)
        QVERIFY(!(fitter.fitToModel(i, vertical.constRow(0)) < fitter.fittingThreshold()));
    // Index 7 lies past the three points and must give a NaN model, not a read outside the matrix.
    QVERIFY(std::isnan(fitter.createLine(0, 7).at(0, 1)));
}

void TestTarnEdgeRansac::goodEnoughIsStrict()
{
    TarnEdgeRansac fitter;
    // Five points stay at y = 0 and five move to 100, far beyond the fitting threshold of 2.0, so
    // the flat line fits exactly half of them.
    JivMatrix<int> points = linePoints(10, 0, 0);
    for (int i = 5; i < 10; ++i)
        points(i, 1) = 100;
    fitter.setPoints(points);
    const JivMatrix<double> flat(1, 2, {0.0, 0.0});
    QVERIFY(!fitter.isGoodEnough(flat)); // 5 of 10 is not above one half
    points(5, 1) = 0;
    // The changed matrix is handed over again, so the result does not depend on whether the fitter
    // kept a copy.
    fitter.setPoints(points);
    QVERIFY(fitter.isGoodEnough(flat)); // 6 of 10 is
}

void TestTarnEdgeRansac::noisyPointsWithOutliers()
{
    // An edge at column 400 + 0.05 row with a pixel of noise, and a quarter of the points
    // far off (dirt, reflections).
    std::mt19937 random(7);
    // The engine's sequence is fixed by its seed, but the standard leaves the algorithm of the
    // distributions open. The points can therefore differ between standard libraries, and the
    // checks below use tolerances.
    std::uniform_int_distribution<int> noise(-1, 1);
    std::uniform_int_distribution<int> wild(0, 1000);
    JivMatrix<int> points(200, 2);
    for (int i = 0; i < 200; ++i) {
        points(i, 0) = i;
        points(i, 1) = int(std::lround(400 + 0.05 * i)) + noise(random);
        // Rows 1, 5, 9 up to 197 are replaced, 50 of 200. The 150 others stay near the edge, a
        // share of 0.75 against the default threshold of 0.5. Row 1 is among those replaced, and
        // the quick line starts from it.
        if (i % 4 == 1)
            points(i, 1) = wild(random);
    }
    TarnEdgeRansac fitter;
    fitter.setSeed(12345);
    const JivMatrix<double> model = fitter.findBestModel(points);
    QCOMPARE(model.columns(), 2);
    QVERIFY2(std::fabs(model.at(0, 0) - 400) < 3, qPrintable(QString::number(model.at(0, 0))));
    QVERIFY2(std::fabs(model.at(0, 1) - 0.05) < 0.02, qPrintable(QString::number(model.at(0, 1))));
    QVERIFY(fitter.isGoodEnough(model));
}

void TestTarnEdgeRansac::quickLineThroughOutliersFallsBackToSearch()
{
    JivMatrix<int> points = linePoints(20, 50, 0);
    points(1, 1) = 900; // the quick line's first point is an outlier
    TarnEdgeRansac fitter;
    fitter.setSeed(3);
    const JivMatrix<double> model = fitter.findBestModel(points);
    // All points but number 1 lie on y = 50, hence 19 of 20. A count other than -1 also shows that
    // the random search ran.
    QCOMPARE(fitter.bestInlierCount(), 19);
    QCOMPARE(model.at(0, 0), 50.0);
    QCOMPARE(model.at(0, 1) + 0.0, 0.0); // the slope of two equal y values may be -0
}

void TestTarnEdgeRansac::leastSquaresWhenNothingIsGoodEnough()
{
    TarnEdgeRansac fitter;
    // The comparison with the threshold is strict, so at 1.0 even a line through all points is not
    // good enough and the least-squares fit has to answer.
    fitter.setGoodnessThreshold(1.0);
    fitter.setSeed(5);
    const JivMatrix<int> points(4, 2, {0, 0, 1, 10, 2, 0, 3, 10});
    const JivMatrix<double> model = fitter.findBestModel(points);
    QCOMPARE(model.columns(), 2);
    // The means are x = 1.5 and y = 5. The sum of the xy products about them is 10 and that of the
    // squared x distances is 5, so the slope is 2 and the intercept 5 - 2 * 1.5 = 2.
    QVERIFY(std::fabs(model.at(0, 0) - 2.0) < 1e-9);
    QVERIFY(std::fabs(model.at(0, 1) - 2.0) < 1e-9);
}

void TestTarnEdgeRansac::tooFewPoints()
{
    // One point is below the minimum of two samples, and a matrix with one column has no y values.
    // Both give an empty model, which callers have to check for before they read it.
    TarnEdgeRansac fitter;
    QVERIFY(fitter.findBestModel(JivMatrix<int>()).isEmpty());
    QVERIFY(fitter.findBestModel(JivMatrix<int>(1, 2, {3, 4})).isEmpty());
    QVERIFY(fitter.findBestModel(JivMatrix<int>(5, 1)).isEmpty()); // no second column
    // Two points: the line through points 1 and 0.
    QCOMPARE(fitter.findBestModel(JivMatrix<int>(2, 2, {0, 1, 2, 5})), JivMatrix<double>(1, 2, {1.0, 2.0}));
}

void TestTarnEdgeRansac::searchIsDeterministicForASeed()
{
    // Every third point is lifted, 17 of 50. The 33 left on y = 10 + x are a share of 0.66, below
    // the 0.9 set in the lambda.
    JivMatrix<int> points = linePoints(50, 10, 1);
    for (int i = 0; i < 50; i += 3)
        points(i, 1) += 40 + i;
    // Each call builds a new fitter, so the seed is the only thing that two runs have in common
    // besides the points.
    auto fit = [&points](quint32 seed) {
        TarnEdgeRansac fitter;
        fitter.setGoodnessThreshold(0.9); // no quick line: the search decides
        fitter.setSeed(seed);
        fitter.setPoints(points);
        // The qualified name calls the base class search directly and so goes around the quick
        // line, which findBestModel(points) would try first.
        fitter.JivRansac::findBestModel();
        return fitter.bestModel();
    };
    QCOMPARE(fit(99), fit(99));
}

QTEST_GUILESS_MAIN(TestTarnEdgeRansac)
#include "tst_tarnedgeransac.moc"
