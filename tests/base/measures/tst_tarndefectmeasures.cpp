// Shade and size measures on small synthetic defects.
#include "tests/base/measures/measurestestsupport.h"
#include "base/tarndefectshademeasure.h"
#include "base/tarndefectsizemeasure.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnsideedgeobservation.h"

#include <QTest>

#include <climits>
#include <cmath>


namespace {

// A 6 x 6 image of the background value with a 2 x 2 ROI at (2, 2): pixels and marks of
// the ROI in row order.
TarnImageObservation shadeFixture(int background, QList<int> pixels, QList<uchar> marks)
{
    JivMatrix<uchar> image(6, 6);
    image.fill(uchar(background));
    // The index runs in row order: pixels[1] lands in row 2, column 3 and pixels[2] in row 3,
    // column 2, the order in which the mask below takes its marks, so pixel i and mark i belong
    // together.
    for (int i = 0; i < 4; ++i)
        image(2 + i / 2, 2 + i % 2) = uchar(pixels[i]);
    TarnImageObservation defect;
    defect.setImage(JivVariant(image));
    defect.setRoi(2, 2, 2, 2);
    defect.setRoiMask(JivMatrix<uchar>(2, 2, {marks[0], marks[1], marks[2], marks[3]}));
    return defect;
}

// Builds an image four pixels larger than the mask in both directions, so that the ROI at (2, 2)
// keeps a margin of two pixels on each side. The x resolution scales columns and the y resolution
// rows.
TarnImageObservation maskDefect(const JivMatrix<uchar>& mask, double xResolution, double yResolution)
{
    TarnImageObservation defect;
    defect.setImage(JivVariant(JivMatrix<uchar>(mask.rows() + 4, mask.columns() + 4)));
    defect.setRoi(2, 2, mask.columns(), mask.rows());
    defect.setRoiMask(mask);
    defect.setXResolution(xResolution);
    defect.setYResolution(yResolution);
    return defect;
}

} // namespace

// QTest runs the private slots by itself and calls a slot named with the suffix _data first, to
// build the rows that QFETCH then reads by column name. A renamed column must therefore change in
// both slots.
class TestDefectMeasures : public QObject
{
    Q_OBJECT

private slots:
    // Contrast is the distance of the extreme marked pixel from the mean of the surroundings, in
    // percent of that mean. The row on code 3 shows it: the surroundings are 80, 80 and an ignored
    // 0, so the mean is 80 and the dark pixel of 40 gives 100 * (80 - 40) / 80 = 50.
    void shade_data()
    {
        QTest::addColumn<int>("background");
        QTest::addColumn<QList<int>>("pixels");
        QTest::addColumn<QList<uchar>>("marks");
        QTest::addColumn<int>("shadeClass");
        QTest::addColumn<double>("contrast");
        QTest::newRow("dark 40 on 160") << 160 << QList<int>{40, 40, 40, 40} << QList<uchar>{1, 1, 1, 1} << 0 << 75.0;
        QTest::newRow("light 200 on 160") << 160 << QList<int>{200, 200, 200, 200} << QList<uchar>{2, 2, 2, 2} << 1 << 25.0;
        // The darkest marked pixel decides, not the average: 40 against 100 gives 60, whereas the
        // average of 40, 60 and 50 would give 50. The unmarked 100 inside the ROI belongs to the
        // surroundings.
        QTest::newRow("worked dark") << 100 << QList<int>{40, 100, 60, 50} << QList<uchar>{1, 0, 1, 1} << 0 << 60.0;
        // For light marks the lightest pixel decides: 100 * (150 - 100) / 100 = 50.
        QTest::newRow("worked light") << 100 << QList<int>{150, 130, 100, 100} << QList<uchar>{2, 2, 0, 0} << 1 << 50.0;
        // Both codes together make class 2. The dark side gives 60 and the light side 50, and 60
        // is what is expected.
        QTest::newRow("worked mixed") << 100 << QList<int>{40, 150, 100, 100} << QList<uchar>{1, 2, 0, 0} << 2 << 60.0;
        // Light contrast is not capped at 100: 255 is 155 percent above a mean of 100.
        QTest::newRow("light 255 on 100") << 100 << QList<int>{255, 100, 100, 100} << QList<uchar>{2, 0, 0, 0} << 1 << 155.0;
        // Not below the mean: the light formula with the lightest value still 0.
        QTest::newRow("dark not below the mean") << 100 << QList<int>{120, 120, 120, 120} << QList<uchar>{1, 1, 1, 1} << 0 << -100.0;
        // With surroundings of zeros there is no mean to divide by. The class still comes from the
        // marks, and the contrast is 0.
        QTest::newRow("zero background") << 0 << QList<int>{40, 40, 40, 40} << QList<uchar>{1, 1, 1, 1} << 0 << 0.0;
        // Code 3 (joined dark and light overlap) is surroundings, and zeros never count.
        QTest::newRow("code 3 is surroundings") << 0 << QList<int>{40, 80, 80, 0} << QList<uchar>{1, 3, 3, 3} << 0 << 50.0;
        // A shadeClass of -1 stands for no class written at all; the test stops after checking
        // that.
        QTest::newRow("nothing marked") << 100 << QList<int>{40, 40, 40, 40} << QList<uchar>{0, 0, 0, 0} << -1 << 0.0;
    }
    void shade()
    {
        QFETCH(int, background);
        QFETCH(QList<int>, pixels);
        QFETCH(QList<uchar>, marks);
        QFETCH(int, shadeClass);
        QFETCH(double, contrast);
        TarnImageObservation defect = shadeFixture(background, pixels, marks);
        // Seeds one role the measure writes and one it does not, to show that an old contrast is
        // overwritten and that unrelated data survives.
        defect.setData(Tarn::DefectContrastRole, JivVariant(-1.0)); // replaced
        defect.setData(1500, JivVariant(7));                         // untouched
        TarnDefectShadeMeasure::analyze<uchar>(defect);
        QCOMPARE(defect.data(1500).value<int>(), 7);
        if (shadeClass < 0) {
            QVERIFY(!defect.hasData(Tarn::DefectShadeClassRole));
            return;
        }
        // Checks the stored type apart from the value, as readers of the role may depend on an
        // int. The cast gives both sides of QCOMPARE the same type.
        QCOMPARE(defect.data(Tarn::DefectShadeClassRole).type(), quint32(JivVariant::Int));
        QCOMPARE(defect.data(Tarn::DefectShadeClassRole).value<int>(), shadeClass);
        QCOMPARE(defect.data(Tarn::DefectContrastRole).value<double>(), contrast);
    }

    void shadeOfIntImages_data()
    {
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("defect");
        QTest::addColumn<double>("contrast");
        // 35 background pixels of 10^9 overflow a 32-bit sum; the mean must stay 10^9.
        QTest::newRow("large values") << 1000000000 << 250000000 << 75.0;
        // A pixel equal to the mean is not below it, so the light formula applies with its start
        // value, which is INT_MIN for int pixels where it is 0 for uchar: -2147483648 - 100. The
        // expected value is worked out in double because 100 * INT_MIN does not fit an int.
        QTest::newRow("dark not below the mean") << 100 << 100 << 100.0 * double(INT_MIN) / 100.0 - 100.0;
    }
    void shadeOfIntImages()
    {
        QFETCH(int, background);
        QFETCH(int, defect);
        QFETCH(double, contrast);
        JivMatrix<int> image(6, 6);
        image.fill(background);
        image(3, 3) = defect;
        TarnImageObservation observation;
        observation.setImage(JivVariant(image));
        observation.setRoi(3, 3, 1, 1);
        observation.setRoiMask(JivMatrix<uchar>(1, 1, {1}));
        TarnDefectShadeMeasure::analyze<int>(observation);
        QCOMPARE(observation.data(Tarn::DefectShadeClassRole).value<int>(), 0);
        QCOMPARE(observation.data(Tarn::DefectContrastRole).value<double>(), contrast);
    }

    // ROIs at the image border leave that band empty; a ROI over the whole image leaves
    // only its unmarked pixels as surroundings.
    void shadeAtTheBorders_data()
    {
        QTest::addColumn<int>("roiX");
        QTest::addColumn<int>("roiY");
        QTest::addColumn<int>("roiSize");
        QTest::newRow("top left") << 0 << 0 << 2;
        QTest::newRow("bottom right") << 4 << 4 << 2;
        QTest::newRow("whole image") << 0 << 0 << 6;
    }
    // The result is 100 * (200 - 50) / 200 = 75 wherever the ROI lies, so a surrounding band that
    // read wrong pixels or counted the marked one would shift it.
    void shadeAtTheBorders()
    {
        QFETCH(int, roiX);
        QFETCH(int, roiY);
        QFETCH(int, roiSize);
        JivMatrix<uchar> image(6, 6);
        image.fill(200);
        // The matrix is addressed by row and then column, hence roiY first, while setRoi takes x
        // first.
        image(roiY, roiX) = 50;
        JivMatrix<uchar> mask(roiSize, roiSize);
        // Only the corner of the ROI is marked, and the test relies on the other mask cells
        // starting at 0. With the ROI over the whole image they are the 35 pixels of surroundings.
        mask(0, 0) = 1;
        TarnImageObservation defect;
        defect.setImage(JivVariant(image));
        defect.setRoi(roiX, roiY, roiSize, roiSize);
        defect.setRoiMask(mask);
        TarnDefectShadeMeasure::analyze<uchar>(defect);
        QCOMPARE(defect.data(Tarn::DefectContrastRole).value<double>(), 75.0);
    }

    void shadeProcess_data()
    {
        QTest::addColumn<JivVariant>("object");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("measured");
        TarnImageObservation rectangle = shadeFixture(100, {40, 40, 40, 40}, {1, 1, 1, 1});
        // An empty mask turns the defect into one with a plain rectangle ROI. Such a defect has no
        // marks to measure and is passed on without shade data, not refused.
        rectangle.setRoiMask(JivMatrix<uchar>());
        TarnImageObservation floats;
        floats.setImage(JivVariant(JivMatrix<float>(4, 4)));
        TarnImageObservation outside = shadeFixture(100, {40, 40, 40, 40}, {1, 1, 1, 1});
        outside.setRoi(5, 5, 2, 2); // keeps the 2 x 2 mask, reaches past the 6 x 6 image
        QTest::newRow("mask defect") << variantOf(shadeFixture(100, {40, 40, 40, 40}, {1, 1, 1, 1})) << false << true;
        QTest::newRow("rectangle ROI passes") << variantOf(rectangle) << false << false;
        QTest::newRow("float image") << variantOf(floats) << true << false;
        QTest::newRow("ROI outside the image") << variantOf(outside) << true << false;
        QTest::newRow("side edge") << JivVariant::fromValue(TarnSideEdgeObservation(), Tarn::SideEdgeObservation) << true
                                   << false;
    }
    // Sends each object through a running graph, where analyze() above is called directly. Input
    // and output are connected before the start, and the object is sent after it.
    void shadeProcess()
    {
        QFETCH(JivVariant, object);
        QFETCH(bool, fails);
        QFETCH(bool, measured);
        BaseTestGraph graph(new TarnDefectShadeMeasure);
        graph.feed(QStringLiteral("image"));
        graph.tap(QStringLiteral("image"));
        graph.start();
        graph.send(QStringLiteral("image"), object);
        // A failing object gives exactly one error and is not passed on; one that does not fail
        // comes out once, measured or not.
        QCOMPARE(graph.errors().size(), fails ? 1 : 0);
        QCOMPARE(graph.emitted(QStringLiteral("image")).size(), fails ? 0 : 1);
        if (fails) {
            // Only the wrong kind of object has its message checked, which names the type in
            // hexadecimal and the input. The other failures are checked by their number alone.
            if (object.type() == Tarn::SideEdgeObservation)
                QCOMPARE(graph.errors().first(), QStringLiteral("Unsupported object of type 0x19117650 on input \"image\"."));
            return;
        }
        const TarnImageObservation out = graph.emitted(QStringLiteral("image")).first().value<TarnImageObservation>();
        QCOMPARE(out.hasData(Tarn::DefectShadeClassRole), measured);
        QCOMPARE(out.hasData(Tarn::DefectContrastRole), measured);
    }

    // Width is columns times x resolution and length is rows times y resolution; aspect is length
    // divided by width. The 20 x 10 rectangle at 0.1 gives 2.0 and 1.0, hence area 2.0 and aspect
    // 0.5. Without a mask the diameter is the longer side, here 2.0 and not the diagonal.
    void size_data()
    {
        QTest::addColumn<JivVariant>("object");
        QTest::addColumn<QList<double>>("expected"); // diameter, area, width, length, aspect (-1: absent)
        TarnImageObservation rectangle;
        rectangle.setImage(JivVariant(JivMatrix<uchar>(30, 40)));
        rectangle.setRoi(5, 5, 20, 10);
        rectangle.setXResolution(0.1);
        rectangle.setYResolution(0.1);
        // A width of 0 would divide by zero in the aspect, which is expected to be 0 instead; the
        // diameter falls back on the length of 1.0.
        TarnImageObservation zeroWidth = rectangle;
        zeroWidth.setRoi(5, 5, 0, 10);
        TarnLocationObservation location(0, 0, 30, 50);
        // Only one resolution is set here and for the image without ROI; the expected values count
        // the other one as 1.
        location.setXResolution(0.5);
        TarnImageObservation whole;
        whole.setImage(JivVariant(JivMatrix<uchar>(10, 20)));
        whole.setYResolution(2.0);
        JivMatrix<uchar> line(1, 10);
        line.fill(1);
        // Three cells are marked, and codes 1 and 2 count alike: at 1.0 x 2.0 per pixel the area
        // is 6.0. The marks span two columns and two rows, so width is 2.0 and length 4.0.
        JivMatrix<uchar> codes(2, 2, {1, 2, 0, 2});
        JivMatrix<uchar> diagonal(10, 10);
        for (int i = 0; i < 10; ++i)
            diagonal(i, i) = 1;
        QTest::newRow("rectangle ROI 20 x 10") << variantOf(rectangle) << QList<double>{2.0, 2.0, 2.0, 1.0, 0.5};
        QTest::newRow("rectangle ROI of width 0") << variantOf(zeroWidth) << QList<double>{1.0, 0.0, 0.0, 1.0, 0.0};
        QTest::newRow("location") << JivVariant::fromValue(location, Tarn::LocationObservation)
                                  << QList<double>{50.0, 750.0, 15.0, 50.0, -1.0};
        QTest::newRow("image without ROI") << variantOf(whole) << QList<double>{20.0, 400.0, 20.0, 20.0, -1.0};
        // With a mask the diameter reaches across whole pixels, from outer corner to outer corner.
        // A single pixel of 0.3 x 0.4 therefore has diameter 0.5 and not 0.
        QTest::newRow("single pixel") << variantOf(maskDefect(JivMatrix<uchar>(1, 1, {1}), 0.3, 0.4))
                                      << QList<double>{0.5, 0.12, 0.3, 0.4, 0.4 / 0.3};
        QTest::newRow("horizontal line") << variantOf(maskDefect(line, 0.1, 0.1))
                                         << QList<double>{std::sqrt(1.0 + 0.01), 0.1, 1.0, 0.1, 0.1};
        QTest::newRow("dark and light codes") << variantOf(maskDefect(codes, 1.0, 2.0))
                                              << QList<double>{std::sqrt(4.0 + 16.0), 6.0, 2.0, 4.0, 2.0};
        // Area counts marked pixels and not their bounding box: 10 pixels of 0.02 make 0.2, where
        // the box would make 2.0.
        QTest::newRow("diagonal") << variantOf(maskDefect(diagonal, 0.1, 0.2))
                                  << QList<double>{std::sqrt(1.0 + 4.0), 0.1 * 0.2 * 10, 1.0, 2.0, 2.0};
    }
    void size()
    {
        QFETCH(JivVariant, object);
        QFETCH(QList<double>, expected);
        BaseTestGraph graph(new TarnDefectSizeMeasure);
        graph.feed(QStringLiteral("location"));
        graph.tap(QStringLiteral("location"));
        graph.start();
        graph.send(QStringLiteral("location"), object);
        QVERIFY(graph.errors().isEmpty());
        const JivVariant out = graph.emitted(QStringLiteral("location")).value(0);
        QCOMPARE(out.type(), object.type());
        const TarnObservation* measured = TarnObservation::fromVariant(out);
        QVERIFY(measured);
        // The order must match the columns of the expected list, since the loop below walks both
        // by one index.
        const int roles[] = {Tarn::DefectDiameterRole, Tarn::DefectAreaRole, Tarn::DefectWidthRole, Tarn::DefectLengthRole,
                             Tarn::AspectRatioRole};
        for (int i = 0; i < 5; ++i) {
            // A negative number can mark an absent role because no measured size is negative.
            if (expected[i] < 0) {
                QVERIFY(!measured->hasData(roles[i]));
                continue;
            }
            // An absolute tolerance is used because the products of resolutions carry rounding
            // errors and some expected values are 0, which the relative comparison of QCOMPARE for
            // doubles accepts only when exact.
            QVERIFY2(qAbs(measured->data(roles[i]).value<double>() - expected[i]) < 1e-12,
                     qPrintable(QStringLiteral("role %1: %2").arg(roles[i]).arg(measured->data(roles[i]).value<double>())));
        }
    }

    void sizeRejectsOtherKinds()
    {
        BaseTestGraph graph(new TarnDefectSizeMeasure);
        graph.feed(QStringLiteral("location"));
        graph.tap(QStringLiteral("location"));
        graph.start();
        graph.send(QStringLiteral("location"), JivVariant::fromValue(TarnEndEdgeObservation(), Tarn::EndEdgeObservation));
        QCOMPARE(graph.errors(), QStringList{QStringLiteral("Unsupported object of type 0x19117658 on input \"location\".")});
        QVERIFY(graph.emitted(QStringLiteral("location")).isEmpty());
    }

    // A mask without marked pixels and a mask without cells both have no extent, so the diameter
    // is 0 and nothing is indexed.
    void diameterOfEmptyMask()
    {
        QCOMPARE(TarnDefectSizeMeasure::measureDiameter(JivMatrix<uchar>(3, 3), 1.0, 1.0), 0.0);
        QCOMPARE(TarnDefectSizeMeasure::measureDiameter(JivMatrix<uchar>(), 1.0, 1.0), 0.0);
    }
};

// Supplies a main() with a core application and no GUI. The moc file is included after it because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDefectMeasures)
#include "tst_tarndefectmeasures.moc"
