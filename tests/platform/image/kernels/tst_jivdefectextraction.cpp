/*
 * Checks the geometry around defect extraction: a requested ROI is resolved and clipped to the
 * frame, region and mask are cut from it, the largest components are selected, and each defect box
 * gets a crop with a margin. A last test converts variants to ROI masks. Rectangles travel as
 * QRect in the data tables and are compared in that form, so failures print readable values.
 */
#include "platform/image/jivdefectextraction.h"
#include "platform/core/jivexception.h"
#include "platform/image/jivroimask.h"
#include "platform/core/jivvariant.h"
#include "tests/platform/image/kernels/kernelfixtures.h"
#include <QTest>

using namespace JivImage;
using KernelFixtures::matrix;
using KernelFixtures::toText;

namespace {
// One run is enough, since the selection tests vary nothing but the area; the area must fit in an
// int.
ComponentStatistics componentOfArea(qint64 area)
{
    ComponentStatistics s;
    s.addRun(0, 0, int(area));
    return s;
}
} // namespace

class TestJivDefectExtraction : public QObject
{
    Q_OBJECT

private slots:
    void resolvesRoi_data();
    void resolvesRoi();
    void cutsRegionAndMask();
    void selects_data();
    void selects();
    void cutsDefects_data();
    void cutsDefects();
    void roiMaskFromVariants();
};

// A negative position counts from the far edge, so x = -300 on 2048 columns becomes 1748. A
// negative size -n stops n - 1 pixels before the far edge: from x = 100, width -2 gives 2048 - 100
// - 1 = 1947. The resolved rectangle may still leave the frame; only the clipped one is cut to it.
void TestJivDefectExtraction::resolvesRoi_data()
{
    QTest::addColumn<QRect>("roi");
    QTest::addColumn<QRect>("resolved");
    QTest::addColumn<QRect>("clipped");
    // Frames of 1000 rows and 2048 columns.
    QTest::newRow("whole frame") << QRect(0, 0, -1, -1) << QRect(0, 0, 2048, 1000) << QRect(0, 0, 2048, 1000);
    QTest::newRow("last 300 columns") << QRect(-300, 0, 300, -1) << QRect(1748, 0, 300, 1000) << QRect(1748, 0, 300, 1000);
    QTest::newRow("to the far edges") << QRect(100, 10, -2, -11) << QRect(100, 10, 1947, 980) << QRect(100, 10, 1947, 980);
    QTest::newRow("beyond the right edge") << QRect(2000, 0, 100, 10) << QRect(2000, 0, 100, 10) << QRect(2000, 0, 48, 10);
    QTest::newRow("above the frame") << QRect(5, -1200, 10, 300) << QRect(5, -200, 10, 300) << QRect(5, 0, 10, 100);
    // An ROI past the right edge clips to zero width at column 2048, so it stays a valid, empty
    // rectangle.
    QTest::newRow("wholly outside") << QRect(3000, 5, 10, 10) << QRect(3000, 5, 10, 10) << QRect(2048, 5, 0, 10);
    QTest::newRow("zero width") << QRect(10, 5, 0, 10) << QRect(10, 5, 0, 10) << QRect(10, 5, 0, 10);
}

void TestJivDefectExtraction::resolvesRoi()
{
    QFETCH(QRect, roi);
    QFETCH(QRect, resolved);
    QFETCH(QRect, clipped);
    const RoiRegion r = resolveRoi(roi.x(), roi.y(), roi.width(), roi.height(), 1000, 2048);
    QCOMPARE(QRect(r.resolved.x, r.resolved.y, r.resolved.width, r.resolved.height), resolved);
    QCOMPARE(QRect(r.clipped.x, r.clipped.y, r.clipped.width, r.clipped.height), clipped);
}

void TestJivDefectExtraction::cutsRegionAndMask()
{
    const JivMatrix<uchar> frame = matrix<uchar>("1 2 3 4; 5 6 7 8; 9 10 11 12");
    // The mask has the size of the resolved ROI, 2 rows by 3 columns, not that of the clipped one;
    // its last column falls away together with the region's.
    const JivMatrix<uchar> mask = matrix<uchar>("11 12 13; 21 22 23");
    // The ROI hangs one column off the right edge: region and mask are cut alike.
    RegionCut<uchar> cut = cutRegion(frame, mask, resolveRoi(2, 1, 3, 2, 3, 4));
    QCOMPARE(toText(cut.region), QStringLiteral("7 8; 11 12"));
    QCOMPARE(toText(cut.mask), QStringLiteral("11 12; 21 22"));
    QCOMPARE(cut.rectangle, JivRectangle<int>(2, 1, 2, 2));
    // The region is a view of the frame, not a copy.
    QVERIFY(cut.region.sharesBlockWith(frame));
    // A 3 x 3 ROI does not fit this 2 x 3 mask, and the mismatch is reported by an exception.
    QVERIFY_THROWS_EXCEPTION(JivInvalidArgumentException, cutRegion(frame, mask, resolveRoi(0, 0, 3, 3, 3, 4)));
    cut = cutRegion(frame, JivMatrix<uchar>(), resolveRoi(9, 0, 2, 2, 3, 4));
    QVERIFY(cut.region.isEmpty());
}

// The order depends on whether anything has to be dropped. Above the maximum, components come by
// falling area, and among equal areas the higher label wins, so 5 9 9 3 cut to three gives 2, 1,
// 0. At or below the maximum they keep label order.
void TestJivDefectExtraction::selects_data()
{
    QTest::addColumn<QList<int>>("areas");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QList<int>>("selection");
    QTest::newRow("largest first, later label on ties") << QList<int>{5, 9, 9, 3} << 3 << QList<int>{2, 1, 0};
    QTest::newRow("exactly the maximum: label order") << QList<int>{5, 9, 9, 3} << 4 << QList<int>{0, 1, 2, 3};
    QTest::newRow("fewer than the maximum") << QList<int>{1, 7} << 64 << QList<int>{0, 1};
    QTest::newRow("maximum 0") << QList<int>{1, 7} << 0 << QList<int>{};
    QTest::newRow("negative maximum") << QList<int>{1} << -3 << QList<int>{};
    QTest::newRow("one of many equal") << QList<int>{4, 4, 4, 4, 4} << 1 << QList<int>{4};
}

void TestJivDefectExtraction::selects()
{
    QFETCH(QList<int>, areas);
    QFETCH(int, maximum);
    std::vector<ComponentStatistics> components;
    for (int a : areas)
        components.push_back(componentOfArea(a));
    std::vector<std::pair<qint64, int>> ranking;
    // The stale entry 99 shows that selectDefects replaces the old contents and does not append to
    // them.
    std::vector<int> selection{99};
    selectDefects(components, maximum, ranking, selection);
    QTEST(QList<int>(selection.begin(), selection.end()), "selection");
}

// The box is relative to the region, the crop to the frame, and roi is the box seen from the crop.
// For the box at (3, 40) with margin 16, the left side stops at 0 and the right one reaches 3 + 2
// + 16 = 21, so the crop is 21 wide and the box starts at x = 3 inside it.
void TestJivDefectExtraction::cutsDefects_data()
{
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<QRect>("roi");
    // Frames of 1000 rows and 2048 columns.
    QTest::newRow("no margin: crop is the box") << QRect(10, 20, 5, 6) << QRect(0, 0, 2048, 1000) << 0
                                                << QRect(10, 20, 5, 6) << QRect(0, 0, 5, 6);
    QTest::newRow("near the left border") << QRect(3, 40, 2, 2) << QRect(0, 0, 2048, 1000) << 16
                                          << QRect(0, 24, 21, 34) << QRect(3, 16, 2, 2);
    // The margin is limited by the frame and not by the region: the box lies at frame column 105,
    // so the crop starts at 89, left of the region's column 100.
    QTest::newRow("crop reaches outside the ROI") << QRect(5, 0, 1, 1) << QRect(100, 0, 200, 1000) << 16
                                                  << QRect(89, 0, 33, 17) << QRect(16, 0, 1, 1);
    QTest::newRow("ROI at the right") << QRect(10, 990, 4, 10) << QRect(1748, 0, 300, 1000) << 16
                                      << QRect(1742, 974, 36, 26) << QRect(16, 16, 4, 10);
    QTest::newRow("bottom right corner") << QRect(2040, 995, 8, 5) << QRect(0, 0, 2048, 1000) << 4
                                         << QRect(2036, 991, 12, 9) << QRect(4, 4, 8, 5);
    QTest::newRow("negative margin counts as 0") << QRect(10, 20, 5, 6) << QRect(0, 0, 2048, 1000) << -5
                                                 << QRect(10, 20, 5, 6) << QRect(0, 0, 5, 6);
}

void TestJivDefectExtraction::cutsDefects()
{
    QFETCH(QRect, box);
    QFETCH(QRect, region);
    QFETCH(int, margin);
    const DefectCut cut = cutDefect({box.x(), box.y(), box.width(), box.height()},
                                    {region.x(), region.y(), region.width(), region.height()}, margin, 1000, 2048);
    QTEST(QRect(cut.crop.x, cut.crop.y, cut.crop.width, cut.crop.height), "crop");
    QTEST(QRect(cut.roi.x, cut.roi.y, cut.roi.width, cut.roi.height), "roi");
    // The mask box stays in region coordinates, as the marks do, whatever the margin is.
    QCOMPARE(QRect(cut.maskBox.x, cut.maskBox.y, cut.maskBox.width, cut.maskBox.height), box);
}

void TestJivDefectExtraction::roiMaskFromVariants()
{
    const JivMatrix<uchar> mask = matrix<uchar>("0 1; 2 255");
    const JivMatrix<uchar> same = toRoiMask(JivVariant(mask));
    // A uchar mask is passed on without a copy, so its values 1 and 2 survive and can still keep
    // just one kind of mark.
    QVERIFY(same.sharesBlockWith(mask));
    // Other pixel types become 0 or 255 by a test against zero. Negative values therefore count as
    // set, and 0.5 becomes 255, where a plain cast to uchar would have made it 0.
    QCOMPARE(toText(toRoiMask(JivVariant(matrix<int>("0 -1 7")))), QStringLiteral("0 255 255"));
    QCOMPARE(toText(toRoiMask(JivVariant(JivMatrix<double>(1, 2, {0.0, 0.5})))), QStringLiteral("0 255"));
    QVERIFY_THROWS_EXCEPTION(JivInvalidArgumentException, toRoiMask(JivVariant(QStringLiteral("mask"))));
    QVERIFY_THROWS_EXCEPTION(JivInvalidArgumentException, toRoiMask(JivVariant()));
}

QTEST_APPLESS_MAIN(TestJivDefectExtraction)
#include "tst_jivdefectextraction.moc"
