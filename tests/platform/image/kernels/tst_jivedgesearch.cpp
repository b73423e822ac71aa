/*
 * Tests the search for a brightness edge along an image row and the functions built around it: the
 * segment to search, the points collected over several rows, the column of a fitted line and the
 * edge in a vertical profile. A candidate pixel is rated by the sum of the window after it minus
 * the sum of the window before it. Worked rows fix the rules for ties, thresholds and padding, and
 * edgeByDefinition confirms them on random rows. The sum buffers are passed from call to call, so
 * results must not depend on what an earlier search left there.
 */
#include "platform/image/jivedgesearch.h"
#include "tests/platform/image/kernels/kernelfixtures.h"
#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace JivImage;
using KernelFixtures::matrix;

Q_DECLARE_METATYPE(JivImage::EdgeSegment)

class TestJivEdgeSearch : public QObject
{
    Q_OBJECT

private slots:
    void findsEdgeInRow_data();
    void findsEdgeInRow();
    void segments_data();
    void segments();
    void minimumPoints_data();
    void minimumPoints();
    void lineColumns_data();
    void lineColumns();
    void noisyMaterialWithinAPixel_data();
    void noisyMaterialWithinAPixel();
    void intImagesDoNotOverflow();
    void agreesWithWindowsSummedOneByOne();
    void profileEdges_data();
    void profileEdges();
};

void TestJivEdgeSearch::findsEdgeInRow_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<bool>("rising");
    QTest::addColumn<int>("column");
    // The segment starts at column 1 with length 8, so the outer 7s lie outside it. Padding has to
    // repeat the segment's own end pixel, 10 on the left, and must not read the 7.
    const QString step = QStringLiteral("7 10 10 10 10 200 200 200 200 7");
    // Differences at positions 0..5 are 0 0 190 380 380 190: the first of the tie wins.
    QTest::newRow("sharp step, padded left") << step << 1 << 8 << int(PadLeftEdge) << 2 << 10 << true << 4;
    // The limit is the threshold times the window width: 190 x 2 = 380. The largest difference is
    // also 380, and equality is not enough.
    QTest::newRow("threshold is strict") << step << 1 << 8 << int(PadLeftEdge) << 2 << 190 << true << -1;
    // 189 x 2 = 378 lies below 380, so the edge is found again.
    QTest::newRow("just below the difference") << step << 1 << 8 << int(PadLeftEdge) << 2 << 189 << true << 4;
    // A falling edge needs a difference below -20, but the smallest one in this row is 0.
    QTest::newRow("wrong polarity") << step << 1 << 8 << int(PadLeftEdge) << 2 << 10 << false << -1;
    // Mirror case: positions 2 to 5 give -190, -380, -380 and -190. The first minimum is at
    // position 3, which is column 1 + 3 = 4.
    QTest::newRow("falling edge, padded right") << "0 200 200 200 200 10 10 10 10 0" << 1 << 8 << int(PadRightEdge)
                                                << 2 << 10 << false << 4;
    // The differences at positions 0 to 3 are 0, 1, 2 and 2, so a rise of one grey level suffices
    // and the first 2 wins.
    QTest::newRow("threshold 0 takes any rise") << "5 5 5 6 6 6" << 0 << 6 << int(PadLeftEdge) << 2 << 0 << true << 2;
    QTest::newRow("uniform row") << "5 5 5 5 5 5" << 0 << 6 << int(PadLeftEdge) << 2 << 0 << true << -1;
    // Empty windows give a difference of 0 everywhere, which never exceeds a limit of 0.
    QTest::newRow("window width 0") << step << 1 << 8 << int(PadLeftEdge) << 0 << 0 << true << -1;
    // Without padding a candidate needs two pixels on either side, which a segment of two pixels
    // cannot offer.
    QTest::newRow("segment not longer than the window") << step << 3 << 2 << int(NoEdgePadding) << 2 << 0 << true << -1;
    // Just positions 2 and 3 have complete windows. Both give 510, and the first one is returned.
    QTest::newRow("no padding skips the ends") << "0 0 0 255 255 255" << 0 << 6 << int(NoEdgePadding) << 2 << 10
                                               << true << 2;
    // Columns 2 to 5 remain of the requested 50. With width 1 the first candidate is column 3,
    // where 255 - 0 is already the maximum.
    QTest::newRow("segment beyond the row is clipped") << "0 0 0 255 255 255" << 2 << 50 << int(PadRightEdge) << 1
                                                       << 10 << true << 3;
    QTest::newRow("empty segment") << step << 4 << 0 << int(PadLeftEdge) << 2 << 0 << true << -1;
}

void TestJivEdgeSearch::findsEdgeInRow()
{
    QFETCH(QString, row);
    QFETCH(int, first);
    QFETCH(int, length);
    QFETCH(int, padding);
    QFETCH(int, windowWidth);
    QFETCH(int, threshold);
    QFETCH(bool, rising);
    const JivMatrix<uchar> pixels = matrix<uchar>(row.toLatin1().constData());
    // One buffer serves the 8-bit and the int search, so the second starts with the sums of the
    // first in it.
    EdgeSums buffer;
    const EdgeSegment segment{first, length, padding};
    QTEST(findEdgeInRow(pixels.constRow(0), pixels.columns(), segment, windowWidth, threshold, rising, buffer),
          "column");
    const JivMatrix<int> intPixels = matrix<int>(row.toLatin1().constData());
    QTEST(findEdgeInRow(intPixels.constRow(0), intPixels.columns(), segment, windowWidth, threshold, rising, buffer),
          "column");
}

void TestJivEdgeSearch::segments_data()
{
    QTest::addColumn<bool>("left");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("length");
    // Frame width 4096, window width 100.
    QTest::newRow("left, default limits") << true << 0 << 1228 << 0 << 1328;
    // The segment begins one window before the minimum, 300 - 100 = 200, and ends one window after
    // the maximum, 1228 + 100 = 1328, hence the length of 1128.
    QTest::newRow("left, from 300") << true << 300 << 1228 << 200 << 1128;
    // The end is held at 4096 - 100 = 3996, since 4090 + 100 would leave the frame.
    QTest::newRow("left, up to the far window") << true << 0 << 4090 << 0 << 3996;
    // Limits count from the right side: 4096 - 1228 - 100 = 2768 is the first column. The end is
    // capped at 4095, giving a length of 1327.
    QTest::newRow("right, default limits") << false << 0 << 1228 << 2768 << 1327;
    // The end moves to 4095 - 300 + 100 = 3895, and 3895 - 2768 = 1127.
    QTest::newRow("right, from 300") << false << 300 << 1228 << 2768 << 1127;
    QTest::newRow("right, whole frame") << false << 0 << 5000 << 0 << 4095;
}

void TestJivEdgeSearch::segments()
{
    QFETCH(bool, left);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    const EdgeSegment s = left ? leftEdgeSegment(minimum, maximum, 100, 4096) : rightEdgeSegment(minimum, maximum, 100, 4096);
    QTEST(s.first, "first");
    QTEST(s.length, "length");
    QCOMPARE(s.padding, left ? int(PadLeftEdge) : int(PadRightEdge));
}

void TestJivEdgeSearch::minimumPoints_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("points");
    // The expected values are a fifth of the steps, rounded down, but no less than 2, the fewest
    // points that determine a line: 14 gives 2, and 4 would give 0 but is raised to 2.
    QTest::newRow("15") << 15 << 3;
    QTest::newRow("14") << 14 << 2;
    QTest::newRow("4") << 4 << 2;
    QTest::newRow("100") << 100 << 20;
}

void TestJivEdgeSearch::minimumPoints()
{
    QFETCH(int, steps);
    QTEST(minimumEdgePoints(steps), "points");
}

void TestJivEdgeSearch::lineColumns_data()
{
    QTest::addColumn<double>("intercept");
    QTest::addColumn<double>("slope");
    QTest::addColumn<double>("row");
    QTest::addColumn<int>("column");
    // 10 + 0.5 x 3 = 11.5 is cut to 11, not rounded. The frame is 100 columns wide, so results are
    // held within 0 to 99.
    QTest::newRow("inside, truncated") << 10.0 << 0.5 << 3.0 << 11;
    QTest::newRow("left of the frame") << -5.0 << 0.0 << 0.0 << 0;
    QTest::newRow("just left, truncates to 0") << -0.5 << 0.0 << 0.0 << 0;
    QTest::newRow("right of the frame") << 5000.0 << 0.0 << 0.0 << 99;
    // Converting NaN or infinity to int is undefined in C++, so these values have to be dealt with
    // before the cast.
    QTest::newRow("not a number") << std::nan("") << 0.0 << 0.0 << 0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.0 << 0.0 << 99;
}

void TestJivEdgeSearch::lineColumns()
{
    QFETCH(double, intercept);
    QFETCH(double, slope);
    QFETCH(double, row);
    const JivMatrix<double> line(1, 2, {intercept, slope});
    QTEST(lineColumn(line, row, 100), "column");
}

void TestJivEdgeSearch::noisyMaterialWithinAPixel_data()
{
    QTest::addColumn<bool>("brighter");
    QTest::addColumn<bool>("leftSide");
    QTest::addColumn<double>("slope");
    QTest::newRow("bright material, left edge") << true << true << 0.05;
    QTest::newRow("bright material, right edge") << true << false << -0.08;
    QTest::newRow("dark material, left edge") << false << true << 0.0;
    QTest::newRow("dark material, right edge") << false << false << 0.1;
}

void TestJivEdgeSearch::noisyMaterialWithinAPixel()
{
    QFETCH(bool, brighter);
    QFETCH(bool, leftSide);
    QFETCH(double, slope);
    const int rows = 160;
    const int columns = 640;
    const double intercept = leftSide ? 120.0 : 500.0;
    // A fixed seed repeats the same noise in each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 12.0);
    const double material = brighter ? 170.0 : 60.0;
    const double background = brighter ? 60.0 : 170.0;
    JivMatrix<uchar> image(rows, columns);
    for (int r = 0; r < rows; ++r) {
        const double edge = intercept + slope * r;
        for (int c = 0; c < columns; ++c) {
            // Pixels are judged by their centre at c + 0.5, which places the true edge at a
            // fraction of a column.
            const bool inside = leftSide ? c + 0.5 > edge : c + 0.5 < edge;
            // Noise can push a value out of the 8-bit range. Without the clamp a slightly negative
            // value would wrap round to nearly white.
            image(r, c) = uchar(std::clamp(int(std::lround((inside ? material : background) + noise(random))), 0, 255));
        }
    }
    const int ww = 20;
    const EdgeSegment segment = leftSide ? leftEdgeSegment(0, 300, ww, columns) : rightEdgeSegment(0, 300, ww, columns);
    // Left edges rise towards brighter material, right edges fall (the detector negates).
    const bool rising = leftSide ? brighter : !brighter;
    EdgeSums buffer;
    JivMatrix<double> points(3, 2); // old content is replaced
    // Material and background differ by 110, well above the threshold of 30, so the 15 sampled
    // rows should all give a point despite the noise. A result row holds the image row first, then
    // the column.
    findEdgePoints(image, segment, ww, 30, rising, 15, rows / 16, buffer, points);
    QCOMPARE(points.rows(), 15);
    for (int i = 0; i < points.rows(); ++i) {
        const double edge = intercept + slope * points(i, 0);
        // The reported column is the last pixel before the change.
        const double expected = leftSide ? std::floor(edge - 0.5) : std::floor(edge - 0.5);
        QVERIFY2(std::abs(points(i, 1) - expected) <= 1.0,
                 qPrintable(QStringLiteral("row %1: %2 for %3").arg(points(i, 0)).arg(points(i, 1)).arg(edge)));
    }
    // A uniform frame gives no points.
    JivMatrix<uchar> uniform(rows, columns);
    uniform.fill(100);
    // A threshold of 0 is the hardest setting here: a difference of 0 must still not pass. The
    // matrix, which held 15 points, has to shrink to none.
    findEdgePoints(uniform, segment, ww, 0, rising, 15, rows / 16, buffer, points);
    QCOMPARE(points.rows(), 0);
}

void TestJivEdgeSearch::intImagesDoNotOverflow()
{
    // Window sums of int pixels far beyond 32 bits.
    const int low = std::numeric_limits<int>::min() + 1;
    // Crossing from low to high changes a pixel by 4294967294. Eight of them make a window
    // difference of 34359738352, which needs 64 bits.
    const int high = std::numeric_limits<int>::max();
    JivMatrix<int> row(1, 40);
    for (int c = 0; c < 40; ++c)
        row(0, c) = c < 17 ? low : high;
    EdgeSums buffer;
    QCOMPARE(findEdgeInRow(row.constRow(0), 40, EdgeSegment{0, 40, PadLeftEdge}, 8, 1000000, true, buffer), 16);
    // The limit, 8 x 2147483647 = 17179869176, is beyond 32 bits as well, yet about half the
    // difference, so the edge must still be found.
    QCOMPARE(findEdgeInRow(row.constRow(0), 40, EdgeSegment{0, 40, PadLeftEdge}, 8, std::numeric_limits<int>::max(),
                           true, buffer), 16);
}

namespace {
// The edge of a row by the definition: each candidate's two windows summed pixel by
// pixel over the padded segment, the first strict extreme kept.
int edgeByDefinition(const std::vector<int>& row, const EdgeSegment& segment, int ww, int threshold, bool rising)
{
    const int first = std::max(segment.first, 0);
    // The end is taken from the unclipped start: a segment from -2 with length 10 covers columns 0
    // to 7. Adding in 64 bits keeps a huge length from overflowing.
    const int n = int(std::min<qint64>(qint64(segment.first) + segment.length, qint64(row.size()))) - first;
    if (n <= 0)
        return -1;
    std::vector<qint64> padded;
    if (segment.padding & PadLeftEdge)
        padded.insert(padded.end(), std::size_t(ww), row[std::size_t(first)]);
    // Position p of the segment sits at index p + padLeft of the padded row; without left padding
    // the offset is 0.
    const int padLeft = int(padded.size());
    for (int i = 0; i < n; ++i)
        padded.push_back(row[std::size_t(first + i)]);
    if (segment.padding & PadRightEdge)
        padded.insert(padded.end(), std::size_t(ww), row[std::size_t(first + n - 1)]);
    // On a side without padding, the outer ww positions lack a complete window and are no
    // candidates. If begin is not below end, the loop is skipped and best stays -1.
    const int begin = (segment.padding & PadLeftEdge) ? 0 : ww;
    const int end = (segment.padding & PadRightEdge) ? n : n - ww;
    int best = -1;
    qint64 bestDifference = 0;
    for (int p = begin; p < end; ++p) {
        qint64 d = 0;
        for (int j = 1; j <= ww; ++j)
            d += padded[std::size_t(p + padLeft + j)] - padded[std::size_t(p + padLeft - j)];
        // The first candidate is always taken, whatever its sign; later ones must be strictly
        // better, which keeps the first of equal extremes.
        if (best < 0 || (rising ? d > bestDifference : d < bestDifference)) {
            best = p;
            bestDifference = d;
        }
    }
    // The threshold is a difference per pixel, so it is scaled by the window width. The returned
    // column counts from the start of the row, not of the segment.
    const qint64 limit = qint64(threshold) * ww;
    return best >= 0 && (rising ? bestDifference > limit : bestDifference < -limit) ? first + best : -1;
}
} // namespace

// Rows of few grey levels (many ties), every padding, windows from 0 to wider than the
// segment, segments reaching out of the row: the search finds what the definition does.
// Every tenth row is long, so that 8-bit rows span many blocks of candidates and equal
// extremes lie in several of them.
void TestJivEdgeSearch::agreesWithWindowsSummedOneByOne()
{
    std::mt19937 random(43);
    // Shared by the 3000 trials, so short rows follow long ones and stale sums would show up as
    // wrong results.
    EdgeSums buffer;
    for (int trial = 0; trial < 3000; ++trial) {
        const bool longRow = trial % 10 == 0;
        const int length = 1 + int(random() % (longRow ? 1500 : 60));
        std::vector<int> row(static_cast<std::size_t>(length));
        JivMatrix<uchar> pixels(1, length);
        for (int c = 0; c < length; ++c) {
            // The four levels 0, 80, 160 and 240 fit 8 bits and make equal differences frequent.
            row[std::size_t(c)] = int(random() % 4) * 80;
            pixels(0, c) = uchar(row[std::size_t(c)]);
        }
        // The start can be -2 or -1 and the length can run past the row's end or be 0, so clipping
        // is covered on both sides. Braced values are evaluated left to right, which keeps the
        // random sequence fixed.
        const EdgeSegment segment{int(random() % length) - 2, int(random() % (length + 4)), int(random() % 4)};
        const int ww = int(random() % (longRow ? 200 : 12));
        const int threshold = int(random() % 100);
        const bool rising = random() % 2 == 0;
        const int expected = edgeByDefinition(row, segment, ww, threshold, rising);
        QCOMPARE(findEdgeInRow(pixels.constRow(0), length, segment, ww, threshold, rising, buffer), expected);
        QCOMPARE(findEdgeInRow(row.data(), length, segment, ww, threshold, rising, buffer), expected);
    }
}

void TestJivEdgeSearch::profileEdges_data()
{
    QTest::addColumn<int>("sheetFrom");
    QTest::addColumn<int>("sheetTo");
    QTest::addColumn<bool>("rising");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("row");
    // A bright sheet over rows sheetFrom .. sheetTo - 1 of 100 rows; bands of 5 rows.
    QTest::newRow("leading edge rises") << 40 << 100 << true << 50 << 39;
    // At row 59 the five rows after it sum to 250 and the five before it to 750. That is -500,
    // beyond the limit of -250; row 60 ties, and the first is kept.
    QTest::newRow("trailing edge falls") << 0 << 60 << false << 50 << 59;
    // The limit of 100 x 5 = 500 equals the largest difference, and equality does not count.
    QTest::newRow("threshold too high") << 40 << 100 << true << 100 << -1;
    // Row 2 would be the true edge, but the first candidate with five rows above it is row 5.
    // There 750 - 450 = 300 still exceeds 250, so 5 is returned.
    QTest::newRow("edge too close to the top") << 3 << 100 << true << 50 << 5;
}

void TestJivEdgeSearch::profileEdges()
{
    QFETCH(int, sheetFrom);
    QFETCH(int, sheetTo);
    QFETCH(bool, rising);
    QFETCH(int, threshold);
    JivMatrix<uchar> image(100, 3);
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 3; ++c)
            image(r, c) = r >= sheetFrom && r < sheetTo ? 150 : 50;
    std::vector<qint64> profile;
    QTEST(findProfileEdge(image, 1, 5, threshold, rising, profile), "row");
    // The image has columns 0 to 2, so column 3 lies outside and must yield -1 rather than a read
    // past the row.
    QCOMPARE(findProfileEdge(image, 3, 5, threshold, rising, profile), -1);
    QCOMPARE(findProfileEdge(image, 1, 50, 0, rising, profile), -1); // 100 rows <= 2 x 50
}

QTEST_APPLESS_MAIN(TestJivEdgeSearch)
#include "tst_jivedgesearch.moc"
