// The image display: what setImage() makes of each value type, colour layers blended by
// alpha and opacity, rulers that follow zoom, scroll and pointer, and a screenshot of a
// display with rulers, grid and overlays.
#include "platform/core/jivvariant.h"
#include "platform/widgets/jivimagedisplay.h"
#include "platform/widgets/jivimagescrollarea.h"
#include "platform/widgets/jivimageviewport.h"
#include "platform/widgets/jivlineoverlay.h"
#include "platform/widgets/jivmeasurebar.h"
#include "platform/widgets/jivrectangleoverlay.h"
#include "tests/support/gui/guiscreenshot.h"
#include <QApplication>
#include <QFileInfo>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Feeds made-up pictures to a JivImageDisplay in a real window and checks what comes out: layer
// sizes, ruler scale and start, scroll bar values, signals and grabbed pixels. The helpers build
// the pictures, and ShownDisplay gives each test a fresh display that is already laid out. Scale
// and origin are set on the viewport, and the rulers and scroll bars are expected to follow it.
// The scroll bar test also goes the other way, from the bar to the viewport. Uniform pictures let
// a single pixel stand for the whole.
JivVariant grey(int rows, int columns, uchar value)
{
    JivMatrix<uchar> m(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m(r, c) = value;
    return JivVariant(m);
}

// The fourth component of the colour is its alpha, which the blending test varies.
JivVariant colour(int rows, int columns, JivColor4<uchar> value)
{
    JivMatrix<JivColor4<uchar>> m(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m(r, c) = value;
    return JivVariant(m);
}

// A web-like picture: a gradient across with a dark streak and a bright spot.
JivVariant web(int rows, int columns)
{
    JivMatrix<uchar> m(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // The gradient adds 0 to 59 and the texture 0 to 10, so values stay within 90 to 159
            // and fit a uchar.
            int g = 90 + 60 * c / columns + ((r * 7 + c * 3) % 11);
            if (c > 180 && c < 186)
                g = 30;
            // A disc of radius about 14 (the square root of 200) around column 300, row 120, well
            // clear of the streak in columns 181 to 185.
            if ((r - 120) * (r - 120) + (c - 300) * (c - 300) < 200)
                g = 240;
            m(r, c) = uchar(g);
        }
    return JivVariant(m);
}

struct ShownDisplay
{
    // Showing the window runs the layouts, so viewport, rulers and scroll bars have their real
    // sizes before a test reads them.
    ShownDisplay()
    {
        display.resize(420, 320);
        display.show();
        (void)QTest::qWaitForWindowExposed(&display);
    }
    // The viewport belongs to the display, so the pointer is good only while this object lives.
    JivImageViewport* viewport() const { return display.imageViewport(); }
    JivImageDisplay display;
};

} // namespace

class TestJivImageDisplay : public QObject
{
    Q_OBJECT

private slots:
    void setImageTakesGreyAndColourMatricesAndEmptiesOnAnythingElse_data();
    void setImageTakesGreyAndColourMatricesAndEmptiesOnAnythingElse();
    void colourLayerBlendsByAlphaTimesOpacity_data();
    void colourLayerBlendsByAlphaTimesOpacity();
    void rulersFollowZoomAndScroll();
    void scrollBarsMoveTheViewAndReportTheStartColumn();
    void pointerMarkerFollowsTheView();
    void selectionIsForwarded();
    void screenshotWithRulersGridAndOverlays();
};

void TestJivImageDisplay::setImageTakesGreyAndColourMatricesAndEmptiesOnAnythingElse_data()
{
    QTest::addColumn<JivVariant>("value");
    QTest::addColumn<QSize>("size");
    // Matrices are given as rows, columns but QSize as width, height: 30 rows of 40 columns become
    // 40 x 30.
    QTest::newRow("8-bit grey") << grey(30, 40, 77) << QSize(40, 30);
    QTest::newRow("colour") << colour(10, 20, JivColor4<uchar>(1, 2, 3, 255)) << QSize(20, 10);
    // An invalid QSize() marks the rows in which the layer must end up empty.
    QTest::newRow("invalid") << JivVariant() << QSize();
    QTest::newRow("int matrix") << JivVariant(JivMatrix<int>(5, 5)) << QSize();
    QTest::newRow("double") << JivVariant(2.5) << QSize();
    // The element type is one that is accepted, but there are no pixels, so the layer must be
    // empty all the same.
    QTest::newRow("empty grey matrix") << JivVariant(JivMatrix<uchar>()) << QSize();
}

void TestJivImageDisplay::setImageTakesGreyAndColourMatricesAndEmptiesOnAnythingElse()
{
    QFETCH(JivVariant, value);
    QFETCH(QSize, size);
    ShownDisplay d;
    // A real picture goes in first, so an empty layer afterwards shows that the old one was
    // cleared and not just never set.
    d.display.setImage(grey(8, 8, 1), 0);
    d.display.setImage(value, 0);
    // A null image reports its size as 0 x 0, while QSize() is -1 x -1, hence the translation.
    QCOMPARE(d.viewport()->layerImage(0).size(), size.isValid() ? size : QSize(0, 0));
    // Layer 2 did not exist: it is made, and the layers below it with it.
    d.display.setImage(value, 2);
    QCOMPARE(d.viewport()->layerCount(), 3);
    QCOMPARE(d.viewport()->layerImage(2).isNull(), !size.isValid());
    // A layer number from nowhere makes no layers.
    QTest::ignoreMessage(QtWarningMsg, "JivImageViewport: there is no layer 100000000 (at most 16)");
    d.display.setImage(value, 100000000);
    QCOMPARE(d.viewport()->layerCount(), 3);
    // The empty grey matrix has the same type, so the size is checked too; only the row filled
    // with 77 gets to the pixel test.
    if (value.type() == JivVariant::UCharMatrix && size.isValid())
        QCOMPARE(d.viewport()->layerImage(0).pixel(3, 3), qRgb(77, 77, 77));
}

void TestJivImageDisplay::colourLayerBlendsByAlphaTimesOpacity_data()
{
    QTest::addColumn<int>("alpha");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    // Base grey 100 under pure red (200, 0, 0).
    QTest::newRow("opaque") << 255 << 1.0 << 200 << 0;
    QTest::newRow("transparent pixel") << 0 << 1.0 << 100 << 100;
    // Red is 100 + (200 - 100) * 0.5 = 150; green falls from 100 towards 0 and gives 50.
    QTest::newRow("half opacity") << 255 << 0.5 << 150 << 50;
    // 128 / 255 is about 0.502, so the exact blend is 150.2 and 49.8, rounded here to the same
    // numbers as half opacity.
    QTest::newRow("half alpha") << 128 << 1.0 << 150 << 50;
    QTest::newRow("layer off") << 255 << 0.0 << 100 << 100;
    // One hundredth of the base remains: 200 * 0.99 + 100 * 0.01 = 199 for red and 1 for green.
    QTest::newRow("mask opacity") << 255 << 0.99 << 199 << 1;
}

void TestJivImageDisplay::colourLayerBlendsByAlphaTimesOpacity()
{
    QFETCH(int, alpha);
    QFETCH(double, opacity);
    QFETCH(int, red);
    QFETCH(int, green);
    ShownDisplay d;
    d.display.setImage(grey(50, 50, 100), 0);
    // The layer is added before its picture, because setImage() takes no opacity; the picture then
    // lands on a layer that already has the one under test.
    const int layer = d.viewport()->addLayer(nullptr, opacity);
    QCOMPARE(layer, 1);
    d.display.setImage(colour(50, 50, JivColor4<uchar>(200, 0, 0, uchar(alpha))), 1);
    // At actual size the grabbed point (10, 10) lies inside the 50 x 50 picture and not on the
    // background around it.
    d.viewport()->actualSize();
    const QColor shown = d.viewport()->grab().toImage().pixelColor(10, 10);
    // Blue is held against the green column, as both colours in the blend have equal green and
    // blue. The tolerance of 2 absorbs rounding.
    QVERIFY2(qAbs(shown.red() - red) <= 2 && qAbs(shown.green() - green) <= 2 && qAbs(shown.blue() - green) <= 2,
             qPrintable(shown.name()));
}

void TestJivImageDisplay::rulersFollowZoomAndScroll()
{
    ShownDisplay d;
    d.display.setImage(grey(1000, 2000, 100), 0);
    JivImageViewport* viewport = d.viewport();
    viewport->setProperty("fitMode", QStringLiteral("FitToView"));
    // The fitted scale depends on the space the layout leaves, so the rulers are compared with the
    // viewport and not with a fixed number.
    QCOMPARE(d.display.horizontalMeasureBar()->scale(), viewport->xScale());
    QCOMPARE(d.display.verticalMeasureBar()->scale(), viewport->yScale());
    QCOMPARE(d.display.horizontalMeasureBar()->startPos(), 0.0);
    viewport->setScale(4.0);
    // Set after the zoom: at scale 4 a display of 420 x 320 shows at most 105 columns and 80 rows,
    // so the picture has room to start at (700, 300).
    viewport->setOrigin(QPointF(700, 300));
    QCOMPARE(d.display.horizontalMeasureBar()->scale(), 4.0);
    QCOMPARE(d.display.horizontalMeasureBar()->startPos(), 700.0);
    QCOMPARE(d.display.verticalMeasureBar()->startPos(), 300.0);
    // The rulers line up with the viewport: ruler pixel p is viewport pixel p.
    QCOMPARE(d.display.horizontalMeasureBar()->mapTo(&d.display, QPoint(0, 0)).x(),
             viewport->mapTo(&d.display, QPoint(0, 0)).x());
    QCOMPARE(d.display.verticalMeasureBar()->mapTo(&d.display, QPoint(0, 0)).y(),
             viewport->mapTo(&d.display, QPoint(0, 0)).y());
}

void TestJivImageDisplay::scrollBarsMoveTheViewAndReportTheStartColumn()
{
    ShownDisplay d;
    d.display.setImage(grey(200, 2000, 100), 0);
    JivImageScrollArea* area = d.display.scrollArea();
    d.viewport()->setScale(1.0);
    // 2000 columns at scale 1 cannot fit a display 420 wide, so the bar is needed; it may appear
    // only after events have run.
    QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
    // Created after the scale is set, so that signals from loading and zooming do not add to the
    // single one expected.
    QSignalSpy starts(area, &JivImageScrollArea::horizontalStartPosChanged);
    // At scale 1 a bar step is one picture column, so 500 is both the bar's value and the start
    // column.
    area->horizontalScrollBar()->setValue(500);
    QCOMPARE(d.viewport()->origin().x(), 500.0);
    QCOMPARE(area->startX(), 500.0);
    QCOMPARE(starts.count(), 1);
    QCOMPARE(starts.first().at(0).toDouble(), 500.0);
    // Zooming moves the bar with the view.
    d.viewport()->setScale(2.0);
    // The bar counts screen pixels, so the start column is multiplied by the scale; adding 0.5
    // before the cut to int rounds to the nearest. A start column of 250.3 would give 501.
    QCOMPARE(area->horizontalScrollBar()->value(), int(d.viewport()->origin().x() * 2.0 + 0.5));
    d.viewport()->fitToView();
    // Once the whole picture fits there is nothing to scroll: the bar goes and the view starts at
    // column 0 again.
    QTRY_VERIFY(!area->horizontalScrollBar()->isVisible());
    QCOMPARE(area->startX(), 0.0);
}

void TestJivImageDisplay::pointerMarkerFollowsTheView()
{
    ShownDisplay d;
    d.display.setImage(grey(100, 100, 100), 0);
    JivMeasureBar* ruler = d.display.horizontalMeasureBar();
    const QImage before = ruler->grab().toImage();
    // Enter and leave are sent by hand, so the test does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(60, 20), QPointF(60, 20), QPointF(60, 20));
    QApplication::sendEvent(d.viewport(), &enter);
    QTest::mouseMove(d.viewport(), QPoint(60, 20));
    const QImage after = ruler->grab().toImage();
    const QColor marker = ruler->palette().color(QPalette::Highlight);
    // Ruler and viewport share their horizontal pixels, so the marker for a pointer at x = 60 is
    // drawn at 60 on the ruler.
    QCOMPARE(after.pixelColor(60, ruler->height() / 2), marker);
    // Shows that the highlight colour was not already there; without this the check above could
    // pass with no marker at all.
    QVERIFY(before.pixelColor(60, ruler->height() / 2) != marker);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(d.viewport(), &leave);
    QVERIFY(ruler->grab().toImage().pixelColor(60, ruler->height() / 2) != marker);
}

void TestJivImageDisplay::selectionIsForwarded()
{
    ShownDisplay d;
    d.display.setImage(grey(100, 100, 100), 0);
    // At actual size viewport and picture coordinates agree, so the rectangle reported has the
    // same numbers as the drag.
    d.viewport()->actualSize();
    d.viewport()->setSelectionMode(JivImageViewport::RectangleSelection);
    QSignalSpy selected(&d.display, &JivImageDisplay::areaSelected);
    QTest::mousePress(d.viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(d.viewport(), QPoint(30, 40));
    QTest::mouseRelease(d.viewport(), Qt::LeftButton, {}, QPoint(30, 40));
    QCOMPARE(selected.count(), 1);
    // A QRect made from two points includes both corners, so this one is 21 wide and 31 high.
    QCOMPARE(selected.first().at(0).toRect(), QRect(QPoint(10, 10), QPoint(30, 40)));
}

void TestJivImageDisplay::screenshotWithRulersGridAndOverlays()
{
    ShownDisplay d;
    d.display.resize(640, 400);
    d.display.setImage(web(300, 500), 0);
    JivImageViewport* viewport = d.viewport();
    viewport->setProperty("fitMode", QStringLiteral("FitToView"));
    viewport->setProperty("pixelSize", QSizeF(0.1, 0.1));
    viewport->setProperty("drawGrid", true);
    // A mask layer over the dark streak, as the defect display shows it.
    JivMatrix<JivColor4<uchar>> mask(300, 500);
    // Columns 181 to 185 are the ones web() darkens, so the mask covers the streak exactly across
    // its width.
    for (int r = 40; r < 260; ++r)
        for (int c = 181; c < 186; ++c)
            mask(r, c) = JivColor4<uchar>(255, 0, 0, 255);
    // Becomes layer 1, above the picture in layer 0, and has its opacity before the mask is loaded
    // into it.
    viewport->addLayer(nullptr, 0.99);
    d.display.setImage(JivVariant(mask), 1);
    for (JivMeasureBar* ruler : {d.display.horizontalMeasureBar(), d.display.verticalMeasureBar()}) {
        // The same 0.1 as the viewport's pixelSize, so that the rulers and the grid use one scale.
        ruler->setPhysicalPixelSize(0.1);
        ruler->setMinTickDistances({5, 20, 50});
        ruler->setTickScales({1.0, 5.0, 10.0, 50.0, 100.0, 500.0});
        // One name for each of the six tick scales; the empty strings keep the places of the
        // scales without a name.
        ruler->setTickNames({QStringLiteral("mm"), QString(), QStringLiteral("cm"), QString(), QStringLiteral("-"), QString()});
    }
    JivRectangleOverlay search;
    search.setPen(QPen(Qt::yellow, 0, Qt::DotLine));
    search.setBrush(QColor(100, 0, 0, 40));
    // Reaches far beyond the 300 rows above and below, so the strip crosses the full height of the
    // view. Its columns 270 to 329 enclose the bright spot.
    search.setRect(QRect(270, -50000, 60, 100000));
    JivLineOverlay edge;
    // A pen of width 0 is cosmetic in Qt: the line stays one pixel wide at whatever scale it is
    // drawn.
    edge.setPen(QPen(Qt::red, 0));
    edge.setLine(QLine(20, -50000, 20, 50000));
    // The overlays are passed by address, so they stay in scope through both screenshots.
    viewport->addOverlay(&search);
    viewport->addOverlay(&edge);
    const QString path = GuiScreenshot::save(&d.display, QStringLiteral("jivimagedisplay"));
    QVERIFY(!path.isEmpty());
    QVERIFY(QFileInfo(path).size() > 0);
    const QImage shot(path);
    QCOMPARE(shot.size(), d.display.size());
    // The overlay column shows over the image; the image fills the viewport's width.
    const QPoint edgeAt = viewport->mapTo(&d.display, viewport->mapFromImage(QPointF(20.5, 150)).toPoint());
    // Column 20.5 is the middle of column 20, where the line runs; row 150 there is clear of the
    // mask and the search strip. The point is mapped to the display because the screenshot
    // includes the rulers.
    QCOMPARE(shot.pixelColor(edgeAt), QColor(Qt::red));

    // Zoomed into the bright spot: scroll bars, rulers from the spot's column and row.
    viewport->setScale(4.0);
    // At scale 4 at most 160 columns and 100 rows are in view, so starting at (250, 90) keeps the
    // spot around (300, 120) inside.
    viewport->setOrigin(QPointF(250, 90));
    QVERIFY(!GuiScreenshot::save(&d.display, QStringLiteral("jivimagedisplay-zoomed")).isEmpty());
    // Compared with the origin the viewport reports, not with 250, so the check holds wherever the
    // view really starts.
    QCOMPARE(d.display.horizontalMeasureBar()->startPos(), viewport->origin().x());
}

QTEST_MAIN(TestJivImageDisplay)
#include "tst_jivimagedisplay.moc"
