#include "platform/image/jivdefectfinder.h"
#include <QTest>

using namespace JivImage;

// 8-bit regions whose windows hold 16.8 million pixels or more: a 32-bit sum would wrap
// and the mean would be wrong; the kernel switches to 64-bit sums.
class TestJivLargeRegion : public QObject
{
    Q_OBJECT

private slots:
    void windowsBeyondThirtyTwoBits();
};

void TestJivLargeRegion::windowsBeyondThirtyTwoBits()
{
    const int rows = 4200;
    const int columns = 4100; // 17.2 million pixels of 255: a total above 2^32
    JivMatrix<uchar> region(rows, columns);
    region.fill(255);
    region(2100, 2050) = 200; // darker than the true mean, brighter than a wrapped one
    // A window spanning the whole region: the mean is just below 255.
    const MarkingPlan plan = planMarking(QSize(2 * columns, -1), 1.0, 1.0, rows, columns);
    BandRunner runner(8);
    Workspace workspace;
    findComponents(region, JivMatrix<uchar>(), plan, workspace, &runner);
    QCOMPARE(int(workspace.components().size()), 1);
    const ComponentStatistics& all = workspace.components()[0];
    QCOMPARE(all.area, qint64(rows) * columns);
    QCOMPARE(int(workspace.marks()(2100, 2050)), 1);
    QCOMPARE(int(workspace.marks()(0, 0)), 2);
    QCOMPARE(int(workspace.marks()(rows - 1, columns - 1)), 2);
}

QTEST_APPLESS_MAIN(TestJivLargeRegion)
#include "tst_jivlargeregion.moc"
