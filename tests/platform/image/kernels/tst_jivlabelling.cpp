/*
 * Checks connected-component labelling, in which marked pixels that touch by a side or a corner
 * share a label and labels count up from 1 in raster order. An image goes in either whole, giving
 * a label matrix, or row by row into a RunTable, which labelRuns() turns into statistics for each
 * component. The two paths are compared on noise images, with calculateProperties() deriving the
 * same figures from the label matrix. The step that spreads one label from a span to the runs
 * connected to it is also tested by itself.
 */
#include "platform/image/jivlabelling.h"
#include "platform/image/jivregionproperties.h"
#include "tests/platform/image/kernels/kernelfixtures.h"
#include "bench/image/syntheticframes.h"
#include <QTest>

using namespace JivImage;
using KernelFixtures::matrix;
using KernelFixtures::toText;

class TestJivLabelling : public QObject
{
    Q_OBJECT

private slots:
    void labelsInRasterOrder_data();
    void labelsInRasterOrder();
    void seedValueSelectsComponents();
    void emptyImages();
    void deepComponentNeedsNoCallStack();
    void runStatisticsMatchLabelMatrix();
    void properties_data();
    void properties();
    void connectSpreadsFromASpan();
};

void TestJivLabelling::labelsInRasterOrder_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("labels");
    // The 1 and 2 in row 0 touch and share label 1, as the value does not matter. The pixel at row
    // 1, column 3 comes before the one at row 2, column 0, so they get labels 2 and 3.
    QTest::newRow("codes of one group join") << "1 2 0 0; 0 0 0 2; 2 0 0 2" << 3 << "1 1 0 0; 0 0 0 2; 3 0 0 2";
    QTest::newRow("diagonal joins") << "1 0; 0 1" << 1 << "1 0; 0 1";
    QTest::newRow("anti-diagonal joins") << "0 1; 1 0" << 1 << "0 1; 1 0";
    QTest::newRow("gap of one column splits") << "1 0 1" << 2 << "1 0 2";
    QTest::newRow("u shape is one") << "1 0 1; 1 0 1; 1 1 1" << 1 << "1 0 1; 1 0 1; 1 1 1";
    QTest::newRow("first pixel decides the order") << "0 2 0 0 1; 0 0 0 0 1; 1 1 1 1 1; 0 0 0 0 0; 2 0 0 0 0"
                                                   << 3 << "0 1 0 0 2; 0 0 0 0 2; 2 2 2 2 2; 0 0 0 0 0; 3 0 0 0 0";
    // The two sides are separate runs in row 0 and meet only in row 2. The right side must still
    // end with label 1, and the count must not include a second component.
    QTest::newRow("joined from below later") << "1 0 0 2; 1 0 0 2; 1 1 1 1" << 1 << "1 0 0 1; 1 0 0 1; 1 1 1 1";
}

void TestJivLabelling::labelsInRasterOrder()
{
    QFETCH(QString, image);
    QFETCH(QString, labels);
    // Starts at a value that is not a valid count, so a function that leaves it unset fails the
    // comparison.
    int count = -1;
    const JivMatrix<int> result = labelComponents(matrix<uchar>(image.toLatin1().constData()), &count);
    QTEST(count, "count");
    QCOMPARE(toText(result), labels);
}

void TestJivLabelling::seedValueSelectsComponents()
{
    // With seed value 1, a component of 1s only gets no label; one that holds a 2 is
    // labelled whole, its 1s included.
    const JivMatrix<uchar> image = matrix<uchar>("1 1 0 1; 0 0 0 2; 1 0 0 1");
    int count = -1;
    // The second argument is the background and the third the value that cannot start a component
    // by itself. Only the right-hand column holds a 2, so it alone is labelled and the count is 1.
    const JivMatrix<int> labels = labelConnectedRuns(image, 0, 1, &count);
    QCOMPARE(count, 1);
    QCOMPARE(toText(labels), QStringLiteral("0 0 0 1; 0 0 0 1; 0 0 0 1"));
    // Another background value: 0 pixels are marked, 9 is background.
    const JivMatrix<int> inverted = labelConnectedRuns(matrix<uchar>("9 0 9; 9 9 9; 0 9 9"), 9, 9, nullptr);
    QCOMPARE(toText(inverted), QStringLiteral("0 1 0; 0 0 0; 2 0 0"));
}

void TestJivLabelling::emptyImages()
{
    int count = -1;
    QCOMPARE(labelComponents(JivMatrix<uchar>(), &count).isEmpty(), true);
    QCOMPARE(count, 0);
    // An image without rows keeps its column count in the result, so the label matrix still has
    // the image's shape.
    QCOMPARE(labelComponents(JivMatrix<uchar>(0, 5), &count).columns(), 5);
    QCOMPARE(count, 0);
    QCOMPARE(toText(labelComponents(JivMatrix<uchar>(2, 2), &count)), QStringLiteral("0 0; 0 0"));
    QCOMPARE(count, 0);
}

void TestJivLabelling::deepComponentNeedsNoCallStack()
{
    // A serpentine of vertical strokes: every run of the component is reached only
    // through the one before it, about 90,000 runs deep.
    const int rows = 600;
    const int columns = 600;
    JivMatrix<uchar> image(rows, columns);
    // Strokes fill the even columns. The single pixels between them alternate between the last row
    // and row 0, so the only way from one stroke to the next is along its full height.
    for (int c = 0; c < columns; c += 2) {
        for (int r = 0; r < rows; ++r)
            image(r, c) = 1;
        if (c + 2 < columns)
            image((c / 2) % 2 ? 0 : rows - 1, c + 1) = 1;
    }
    int count = -1;
    const JivMatrix<int> labels = labelComponents(image, &count);
    QCOMPARE(count, 1);
    QCOMPARE(labels(rows - 1, columns - 2), 1);

    RunTable runs;
    runs.reset(0);
    for (int r = 0; r < rows; ++r)
        runs.addRow(image.constRow(r), columns);
    std::vector<ComponentStatistics> components;
    std::vector<int> stack;
    QCOMPARE(labelRuns(runs, components, stack), 1);
    // 300 strokes of 600 pixels and 299 joining pixels make 180,299.
    QCOMPARE(components[0].area, qint64(rows * columns / 2 + columns / 2 - 1));
}

void TestJivLabelling::runStatisticsMatchLabelMatrix()
{
    // Noise thresholded at 128: thousands of components of every shape, with runs of
    // every length (the word-wise run scan meets all alignments).
    for (quint32 seed = 1; seed <= 3; ++seed) {
        const JivMatrix<uchar> noise = SyntheticFrames::noiseFrame(61, 77 + int(seed), seed);
        JivMatrix<uchar> marks(noise.rows(), noise.columns());
        // Marked pixels become 1 or 2 by the lowest bit of the noise, so components mix both
        // values. Seed 3 has a lower threshold, which marks more pixels and lets more of them
        // join.
        for (int r = 0; r < noise.rows(); ++r)
            for (int c = 0; c < noise.columns(); ++c)
                marks(r, c) = noise(r, c) > (seed == 3 ? 100 : 180) ? uchar(1 + (noise(r, c) & 1)) : 0;
        int count = 0;
        const JivMatrix<int> labels = labelComponents(marks, &count);
        JivMatrix<int> areas, centroids, boxes;
        calculateProperties(labels, count, areas, centroids, boxes);

        RunTable runs;
        runs.reset(0);
        for (int r = 0; r < marks.rows(); ++r)
            runs.addRow(marks.constRow(r), marks.columns());
        std::vector<ComponentStatistics> components;
        std::vector<int> stack;
        QCOMPARE(labelRuns(runs, components, stack), count);
        // Keeps the loop below from passing without comparing anything. The denser image of seed 3
        // may merge into few components, so one is enough there.
        QVERIFY(count > (seed == 3 ? 0 : 10));
        // Index i stands for label i + 1 in both the statistics and the rows of the property
        // matrices, since label 0 is background.
        for (int i = 0; i < count; ++i) {
            const ComponentStatistics& s = components[size_t(i)];
            QCOMPARE(s.area, qint64(areas(i, 0)));
            QCOMPARE(s.centroidX(), centroids(i, 0));
            QCOMPARE(s.centroidY(), centroids(i, 1));
            const JivRectangle<int> box = s.box();
            QCOMPARE(box, JivRectangle<int>(boxes(i, 0), boxes(i, 1), boxes(i, 2), boxes(i, 3)));
        }
        // Each run carries its component's label.
        for (int i = 0; i < runs.runCount(); ++i)
            QCOMPARE(labels(runs.run(i).row, runs.run(i).start), runs.run(i).label);
    }
}

void TestJivLabelling::properties_data()
{
    QTest::addColumn<QString>("labels");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("areas");
    QTest::addColumn<QString>("centroids");
    QTest::addColumn<QString>("boxes");
    // Label 1 covers columns 0 and 1, so its mean x of 0.5 becomes 1. Centroids are x then y, and
    // boxes are x, y, width, height.
    QTest::newRow("halves round up") << "1 1 0; 0 0 2" << 2 << "2; 1" << "1 0; 2 1" << "0 0 2 1; 2 1 1 1";
    // Label 2 has no pixels but keeps its row, so that row numbers still match labels. Its area is
    // 0 and its box has width -1 and height 0, so test the area before using the box.
    QTest::newRow("count 0 takes the largest label") << "0 3 0; 1 0 0" << 0 << "1; 0; 1"
                                                    << "0 1; 0 0; 1 0" << "0 1 1 1; 2 1 -1 0; 1 0 1 1";
    // The count passed in is not an upper limit: label 2 occurs although the count is 1, so the
    // results get two rows.
    QTest::newRow("label above count grows") << "2 0; 0 1" << 1 << "1; 1" << "1 1; 0 0" << "1 1 1 1; 0 0 1 1";
    QTest::newRow("centroid of a ring") << "1 1 1; 1 0 1; 1 1 1" << 1 << "8" << "1 1" << "0 0 3 3";
    QTest::newRow("empty") << "" << 0 << "" << "" << "";
}

void TestJivLabelling::properties()
{
    QFETCH(QString, labels);
    QFETCH(int, count);
    const JivMatrix<int> matrixLabels = labels.isEmpty() ? JivMatrix<int>() : matrix<int>(labels.toLatin1().constData());
    JivMatrix<int> areas, centroids, boxes;
    calculateProperties(matrixLabels, count, areas, centroids, boxes);
    QTEST(toText(areas), "areas");
    QTEST(toText(centroids), "centroids");
    QTEST(toText(boxes), "boxes");
}

void TestJivLabelling::connectSpreadsFromASpan()
{
    // The framework function by itself: from a span in row 1, every run connected to
    // it gets the current label; others stay unlabelled in the list.
    const JivMatrix<uchar> image = matrix<uchar>("1 0 0 0 1; 0 0 0 0 1; 1 1 0 0 0");
    RunTable runs;
    runs.reset(0);
    for (int r = 0; r < image.rows(); ++r)
        runs.addRow(image.constRow(r), image.columns());
    // Comes after the last row is added and before the first label is spread. The tests that go
    // through labelRuns() do not make this call themselves.
    runs.resetLinks();
    JivMatrix<int> labels(3, 5);
    int label = 7;
    std::vector<int> stack;
    // Holds only pointers, so the table, the matrix, the label and the stack must outlive the
    // calls that use it.
    LabelInfo info;
    info.runs = &runs;
    info.labels = &labels;
    info.label = &label;
    info.stack = &stack;
    // The row is the one searched, and the end column is excluded. The span 2, 3 is column 2
    // alone, which reaches columns 1 to 3 and so misses the run at column 4.
    connectRunsRecursively(info, 1, 2, 3); // touches nothing in row 1
    QCOMPARE(toText(labels), QStringLiteral("0 0 0 0 0; 0 0 0 0 0; 0 0 0 0 0"));
    connectRunsRecursively(info, 2, 2, 3); // the run 0..1 of row 2 touches column 2 diagonally
    QCOMPARE(toText(labels), QStringLiteral("0 0 0 0 0; 0 0 0 0 0; 7 7 0 0 0"));
    // Column 3 touches the run at column 4 of row 0 diagonally, and the label then spreads from
    // there to the run below it.
    connectRunsRecursively(info, 0, 3, 4);
    QCOMPARE(toText(labels), QStringLiteral("0 0 0 0 7; 0 0 0 0 7; 7 7 0 0 0"));
    connectRunsRecursively(info, 5, 0, 5); // outside the table
    QCOMPARE(runs.nextUnlabelled(0), 0);   // the first run is still unlabelled
    // The stack is shared working space, so each call must leave it empty for the next one.
    QVERIFY(stack.empty());
}

QTEST_APPLESS_MAIN(TestJivLabelling)
#include "tst_jivlabelling.moc"
