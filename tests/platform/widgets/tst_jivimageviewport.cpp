// The image viewport: fit, zoom and wheel, drags in both selection modes, layers, the grid
// from the adapter and overlays at coordinates far outside the view, checked on pixels of
// grabbed widgets.
#include "platform/widgets/jivimageviewport.h"
#include "platform/widgets/jivlineoverlay.h"
#include "platform/widgets/jivrectangleoverlay.h"
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QWheelEvent>
#include <cmath>

namespace {

// Grey image whose left half is 50 and right half 200.
QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        // QImage pads scan lines to a multiple of four bytes, so each row is reached through
        // scanLine() and not by y * width. For an odd width the extra column goes to the right
        // half, as width / 2 rounds down.
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = x < width / 2 ? 50 : 200;
    }
    return image;
}

// One grey everywhere, so any pixel that differs in a grab was drawn by the grid, an overlay or
// the background.
QImage flat(int width, int height, int grey)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(grey);
    return image;
}

// Every call renders the widget afresh through grab(), so the result shows the current state
// without waiting for a paint event. That is why the tests can change a setting and look at a
// pixel straight away.
QRgb pixel(QWidget& widget, int x, int y)
{
    return widget.grab().toImage().pixel(x, y);
}

// Records what the viewport asks and answers a fixed grid step.
class RecordingAdapter : public JivImageViewportAdapter
{
public:
    QString toolTipForPoint(const QPoint& point) const override
    {
        lastPoint = point;
        return QString();
    }
    QString toolTipForSelection(const QRect& selection) const override
    {
        lastSelection = selection;
        return QStringLiteral("selection");
    }
    QMenu* popupMenu(const QPoint&) const override { return nullptr; }
    // The conditional is an lvalue, so one assignment stores the scale under its direction. The
    // returned step is in the viewport's current unit, not in image pixels: 10 becomes 20 image
    // columns at 0.5 mm per pixel.
    double gridSpacing(double scale, Jiv::MatrixDirection direction) const override
    {
        (direction == Jiv::Horizontal ? horizontalScale : verticalScale) = scale;
        return step;
    }

    double step = 10.0;
    // The recorded values are mutable because the adapter's methods are const. A scale still at
    // 0.0 means the viewport has not asked for that direction.
    mutable double horizontalScale = 0.0;
    mutable double verticalScale = 0.0;
    mutable QPoint lastPoint;
    mutable QRect lastSelection;
};

struct Shown
{
    // The widget has its final size and image before it is shown. The result of the wait is
    // dropped, so a timeout does not itself fail the test.
    Shown(int width, int height, const QImage& image)
    {
        viewport.resize(width, height);
        viewport.setLayerImage(0, image);
        viewport.show();
        (void)QTest::qWaitForWindowExposed(&viewport);
    }
    JivImageViewport viewport;
};

// The move goes through the midpoint, so the viewport has to add up two steps. From (100, 100) to
// (60, 80) it sees (80, 90) first; a drag that counted only the last step would end half way.
void drag(QWidget* widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(widget, (from + to) / 2);
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

} // namespace

// Each test builds its own viewport, so none depends on the order of the slots. A slot ending in
// _data fills the table for the test of the same name, which then runs once per row.
class TestJivImageViewport : public QObject
{
    Q_OBJECT

private slots:
    void declaredPropertiesAreSetByName();
    void fitShowsTheWholeImageFromTheTopLeftAndFollowsResizing();
    void zoomSlotsLeaveFitMode();
    void wheelZoomKeepsTheImagePointUnderThePointer();
    void dragSelectsANormalisedRectangleOfImagePixels_data();
    void dragSelectsANormalisedRectangleOfImagePixels();
    void dragInPanModeMovesTheView();
    void gridStepsComeFromTheAdapterInPhysicalUnits();
    void unusableGridStepsDrawNoGrid_data();
    void unusableGridStepsDrawNoGrid();
    void overlaysFarOutsideTheViewDrawOnlyTheirVisiblePart();
    void hiddenOrDisabledOverlaysAreNotDrawn_data();
    void hiddenOrDisabledOverlaysAreNotDrawn();
    void overlaysMayDieBeforeOrAfterTheViewport();
    void lineClipping_data();
    void lineClipping();
    void defaultAdapterGridSteps_data();
    void defaultAdapterGridSteps();
    void defaultAdapterTextsAreTranslated();
};

void TestJivImageViewport::declaredPropertiesAreSetByName()
{
    JivImageViewport viewport;
    QVERIFY(viewport.setProperty("drawGrid", true));
    // The value goes in as the enumerator's name and must come back from the getter as the
    // enumerator itself.
    QVERIFY(viewport.setProperty("fitMode", QStringLiteral("FitToView")));
    QVERIFY(viewport.setProperty("unitSystem", 0));
    QVERIFY(viewport.setProperty("pixelSize", QSizeF(0.1, 0.2)));
    // An undeclared name would have become a dynamic property and changed nothing.
    QVERIFY(viewport.dynamicPropertyNames().isEmpty());
    QVERIFY(viewport.drawGrid());
    QCOMPARE(viewport.fitMode(), JivImageViewport::FitToView);
    QCOMPARE(viewport.pixelSize(), QSizeF(0.1, 0.2));
    viewport.setFitMode(0);
    QCOMPARE(viewport.property("fitMode").toInt(), int(JivImageViewport::NoFit));
}

void TestJivImageViewport::fitShowsTheWholeImageFromTheTopLeftAndFollowsResizing()
{
    Shown shown(200, 200, halves(400, 100));
    JivImageViewport& viewport = shown.viewport;
    viewport.setProperty("fitMode", QStringLiteral("FitToView"));
    // The smaller of the two ratios wins: 200 / 400 = 0.5 across against 200 / 100 = 2 down. The
    // image then covers 200 x 50 widget pixels.
    QCOMPARE(viewport.xScale(), 0.5);
    QCOMPARE(viewport.origin(), QPointF(0, 0));
    const QRgb background = viewport.palette().color(QPalette::Dark).rgb();
    QCOMPARE(qGray(pixel(viewport, 5, 5)), 50);
    // Widget pixel (195, 45) shows image pixel (390, 90), in the right half and close to the
    // bottom edge, so the whole image must be in view.
    QCOMPARE(qGray(pixel(viewport, 195, 45)), 200);
    // The image is 50 widget pixels high and not centred: below it is background.
    QCOMPARE(pixel(viewport, 5, 60), background);

    // The spy starts after the first fit, so it sees only the scale changes that follow the
    // resize.
    QSignalSpy scales(&viewport, &JivImageViewport::scaleChanged);
    viewport.resize(800, 300);
    // The new scale is min(800 / 400, 300 / 100) = 2. It is polled because the resize may reach a
    // shown widget only through the event loop.
    QTRY_COMPARE(viewport.xScale(), 2.0);
    QVERIFY(!scales.isEmpty());
    QCOMPARE(scales.last().at(0).toDouble(), 2.0);
}

void TestJivImageViewport::zoomSlotsLeaveFitMode()
{
    Shown shown(200, 200, halves(400, 100));
    JivImageViewport& viewport = shown.viewport;
    viewport.fitToView();
    viewport.zoomIn();
    QCOMPARE(viewport.fitMode(), JivImageViewport::NoFit);
    // Zooming starts from the fitted scale, min(200 / 400, 200 / 100) = 0.5, and not from 1.
    QCOMPARE(viewport.xScale(), 0.5 * JivImageViewport::zoomStep());
    viewport.zoomOut();
    viewport.zoomOut();
    // One step in and two out leave one step below the start: 0.5 * s / s / s = 0.5 / s. QCOMPARE
    // compares doubles fuzzily, so rounding in the repeated steps does not matter.
    QCOMPARE(viewport.xScale(), 0.5 / JivImageViewport::zoomStep());
    viewport.actualSize();
    QCOMPARE(viewport.xScale(), 1.0);
    QCOMPARE(qGray(pixel(viewport, 5, 5)), 50);
    // A resize in NoFit keeps the scale.
    viewport.resize(300, 300);
    QCOMPARE(viewport.xScale(), 1.0);
    viewport.fitToView();
    QCOMPARE(viewport.fitMode(), JivImageViewport::FitToView);
    // The view is 300 x 300 by now, so the fit gives min(300 / 400, 300 / 100) = 0.75.
    QCOMPARE(viewport.xScale(), 0.75);
    for (int i = 0; i < 100; ++i)
        viewport.zoomIn();
    // However many steps are asked for, the scale stops exactly at the maximum.
    QCOMPARE(viewport.xScale(), JivImageViewport::maximumScale());
}

void TestJivImageViewport::wheelZoomKeepsTheImagePointUnderThePointer()
{
    Shown shown(200, 200, halves(400, 400));
    JivImageViewport& viewport = shown.viewport;
    viewport.actualSize();
    // At scale 1 the origin may run from 0 to 200 here. Starting at 100 leaves room on both sides,
    // so the limits of the image do not disturb the zoom.
    viewport.setOrigin(QPointF(100, 100));
    const QPointF pointer(50, 30);
    // The pointer is over image point (150, 130). To keep it there after a zoom by s, the origin
    // has to become (150 - 50 / s, 130 - 30 / s).
    const QPointF before = viewport.mapToImage(pointer);
    // An angle delta of 120 is one notch of an ordinary wheel, so exactly one zoom step is
    // expected.
    QWheelEvent wheel(pointer, viewport.mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent() delivers the event before it returns, so the scale can be checked at once.
    QApplication::sendEvent(&viewport, &wheel);
    QVERIFY(wheel.isAccepted());
    QCOMPARE(viewport.xScale(), JivImageViewport::zoomStep());
    const QPointF after = viewport.mapToImage(pointer);
    // A tolerance is used because the origin comes from a division by the zoom step, which need
    // not be exact.
    QVERIFY2(std::abs(after.x() - before.x()) < 1e-9 && std::abs(after.y() - before.y()) < 1e-9,
             qPrintable(QStringLiteral("%1,%2").arg(after.x()).arg(after.y())));
}

void TestJivImageViewport::dragSelectsANormalisedRectangleOfImagePixels_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("expected"); // null: nothing selected

    // Scale 2: widget pixel p shows image pixel p / 2.
    QTest::newRow("forward") << 0 << QPoint(19, 21) << QPoint(41, 61) << QRect(QPoint(9, 10), QPoint(20, 30));
    QTest::newRow("reversed") << 0 << QPoint(41, 61) << QPoint(19, 21) << QRect(QPoint(9, 10), QPoint(20, 30));
    QTest::newRow("up and right") << 0 << QPoint(19, 61) << QPoint(41, 21) << QRect(QPoint(9, 10), QPoint(20, 30));
    // The end would be image pixel (95, 75). It is cut to (49, 49), the last pixel of the 50 x 50
    // image.
    QTest::newRow("past the image's end") << 0 << QPoint(80, 80) << QPoint(190, 150) << QRect(QPoint(40, 40), QPoint(49, 49));
    // Without movement nothing is selected, not even the single pixel (15, 15) under the pointer.
    QTest::newRow("a click") << 0 << QPoint(30, 30) << QPoint(30, 30) << QRect();
    // Both ends lie beyond the image, which ends at widget pixel 99, so cutting leaves nothing to
    // report.
    QTest::newRow("outside the image") << 0 << QPoint(110, 110) << QPoint(190, 190) << QRect();
    QTest::newRow("pan mode") << 3 << QPoint(19, 21) << QPoint(41, 61) << QRect();
}

void TestJivImageViewport::dragSelectsANormalisedRectangleOfImagePixels()
{
    QFETCH(int, mode);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, expected);
    Shown shown(200, 200, halves(50, 50));
    JivImageViewport& viewport = shown.viewport;
    RecordingAdapter adapter;
    viewport.setAdapter(&adapter);
    viewport.setScale(2.0);
    // The expected rectangles hold only for an unscrolled view. The image is 100 widget pixels
    // wide at scale 2 and fits into the 200 available.
    QCOMPARE(viewport.origin(), QPointF(0, 0));
    viewport.setSelectionMode(mode);
    QSignalSpy selected(&viewport, &JivImageViewport::areaSelected);
    drag(&viewport, from, to);
    // A default QRect is null, with width and height 0. A selection of a single pixel would not
    // be, so null can stand for "no signal" in the table.
    if (expected.isNull()) {
        QCOMPARE(selected.count(), 0);
        return;
    }
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().at(0).toRect(), expected);
    QCOMPARE(selected.first().at(1).toInt(), mode);
    // The adapter was asked for the selection's tool tip with the same rectangle that the signal
    // carries.
    QCOMPARE(adapter.lastSelection, expected);
}

void TestJivImageViewport::dragInPanModeMovesTheView()
{
    Shown shown(200, 200, halves(400, 400));
    JivImageViewport& viewport = shown.viewport;
    viewport.actualSize();
    viewport.setOrigin(QPointF(50, 50));
    viewport.setSelectionMode(JivImageViewport::PanAndZoom);
    drag(&viewport, QPoint(100, 100), QPoint(60, 80));
    // The image follows the pointer, so the origin moves the other way: 50 + 40 = 90 and 50 + 20 =
    // 70.
    QCOMPARE(viewport.origin(), QPointF(90, 70));
    // The view never leaves the image.
    drag(&viewport, QPoint(10, 10), QPoint(190, 190));
    // Unlimited, this drag by 180 would put the origin at (-90, -110).
    QCOMPARE(viewport.origin(), QPointF(0, 0));
}

void TestJivImageViewport::gridStepsComeFromTheAdapterInPhysicalUnits()
{
    Shown shown(200, 200, flat(100, 100, 100));
    JivImageViewport& viewport = shown.viewport;
    RecordingAdapter adapter;
    viewport.setAdapter(&adapter);
    viewport.setScale(2.0);
    viewport.setPixelSize(QSizeF(0.5, 0.25));
    viewport.setDrawGrid(true);
    // The grab renders the widget with its grid, so the adapter has been asked before its recorded
    // scales are compared.
    const QImage shot = viewport.grab().toImage();
    // 2 screen pixels per image pixel over 0.5 and 0.25 mm per pixel.
    QCOMPARE(adapter.horizontalScale, 4.0);
    QCOMPARE(adapter.verticalScale, 8.0);
    // 10 mm: every 20 image columns (40 screen pixels) and every 40 rows (80 screen pixels).
    QCOMPARE(viewport.gridStep(Jiv::Horizontal), 20.0);
    QCOMPARE(viewport.gridStep(Jiv::Vertical), 40.0);
    // Column 20 would carry a line if the step of 10 were taken as image pixels instead of
    // millimetres.
    QCOMPARE(qGray(shot.pixel(20, 10)), 100);
    QVERIFY(qGray(shot.pixel(40, 10)) != 100);
    QVERIFY(qGray(shot.pixel(10, 80)) != 100);
    // Row 40 would carry a line if the vertical step were worked out with the horizontal pixel
    // size.
    QCOMPARE(qGray(shot.pixel(10, 40)), 100);

    // In pixel units the pixel size drops out: the adapter gets the plain scale 2, and its step of
    // 10 is 10 image pixels.
    viewport.setUnitSystem(JivImageViewport::PixelUnits);
    viewport.grab();
    QCOMPARE(adapter.horizontalScale, 2.0);
    QCOMPARE(viewport.gridStep(Jiv::Horizontal), 10.0);
}

// A zero step would never advance from line to line, and a NaN fails every comparison, so a simple
// bound check does not catch it. Infinity passes a test for "greater than zero" and needs its own
// row.
void TestJivImageViewport::unusableGridStepsDrawNoGrid_data()
{
    QTest::addColumn<double>("step");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -5.0;
    QTest::newRow("not a number") << std::nan("");
    QTest::newRow("infinite") << HUGE_VAL;
    QTest::newRow("closer than two screen pixels") << 0.4;
}

void TestJivImageViewport::unusableGridStepsDrawNoGrid()
{
    QFETCH(double, step);
    Shown shown(120, 120, flat(100, 100, 100));
    JivImageViewport& viewport = shown.viewport;
    RecordingAdapter adapter;
    adapter.step = step;
    viewport.setAdapter(&adapter);
    viewport.actualSize();
    const QImage without = viewport.grab().toImage();
    viewport.setDrawGrid(true);
    // Whole images are compared, so even one stray grid pixel fails the test. gridStep() reports 0
    // for "no grid".
    QCOMPARE(viewport.grab().toImage(), without);
    QCOMPARE(viewport.gridStep(Jiv::Horizontal), 0.0);
}

void TestJivImageViewport::overlaysFarOutsideTheViewDrawOnlyTheirVisiblePart()
{
    Shown shown(200, 200, flat(400, 400, 100));
    JivImageViewport& viewport = shown.viewport;
    viewport.setScale(4.0);
    viewport.setOrigin(QPointF(0, 0));
    // A marker over the whole image height at any zoom, as the calibration page draws it.
    JivRectangleOverlay column;
    // An outline would add ink beside the filled columns and blur the edges checked at x 39 and
    // 60.
    column.setPen(Qt::NoPen);
    column.setBrush(QColor(255, 0, 0));
    // At scale 4 this reaches about 200000 widget pixels up and down, while the view shows just 50
    // image rows.
    column.setRect(QRect(10, -50000, 5, 100000));
    JivLineOverlay row;
    // A pen of width 0 is cosmetic in Qt: one pixel wide whatever the scale.
    row.setPen(QPen(QColor(0, 0, 255), 0));
    row.setLine(QLine(-50000, 20, 50000, 20));
    viewport.addOverlay(&column);
    viewport.addOverlay(&row);
    const QImage shot = viewport.grab().toImage();
    // Columns 10 to 14 inclusive: widget x 40 to 59.
    QCOMPARE(shot.pixel(40, 5), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(59, 195), qRgb(255, 0, 0));
    QCOMPARE(qGray(shot.pixel(39, 5)), 100);
    QCOMPARE(qGray(shot.pixel(60, 5)), 100);
    // Row 20's centre: widget y 82.
    QCOMPARE(shot.pixel(5, 82), qRgb(0, 0, 255));
    QCOMPARE(shot.pixel(195, 82), qRgb(0, 0, 255));
    QCOMPARE(qGray(shot.pixel(5, 70)), 100);
    QCOMPARE(viewport.overlays(), (QList<JivImageOverlay*>{&column, &row}));
}

// Each row switches off one flag and leaves the other on, so either one alone must keep the
// overlay from being drawn.
void TestJivImageViewport::hiddenOrDisabledOverlaysAreNotDrawn_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("hidden") << false << true;
    QTest::newRow("disabled") << true << false;
}

void TestJivImageViewport::hiddenOrDisabledOverlaysAreNotDrawn()
{
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    Shown shown(100, 100, flat(100, 100, 100));
    JivLineOverlay line;
    line.setPen(QPen(QColor(255, 0, 0), 3));
    line.setLine(QLine(0, 50, 99, 50));
    shown.viewport.actualSize();
    shown.viewport.addOverlay(&line);
    // The line is seen first, so its absence below is due to the flag and not to a wrong position.
    QCOMPARE(pixel(shown.viewport, 10, 50), qRgb(255, 0, 0));
    line.setVisible(visible);
    line.setEnabled(enabled);
    QCOMPARE(qGray(pixel(shown.viewport, 10, 50)), 100);
}

// Neither side owns the other: the test deletes both overlays itself. Whichever dies first has to
// be forgotten by the other.
void TestJivImageViewport::overlaysMayDieBeforeOrAfterTheViewport()
{
    auto* rectangle = new JivRectangleOverlay;
    rectangle->setRect(QRect(1, 1, 5, 5));
    rectangle->setBrush(Qt::red);
    {
        Shown shown(50, 50, flat(20, 20, 100));
        auto* early = new JivLineOverlay;
        early->setLine(QLine(0, 0, 10, 10));
        shown.viewport.addOverlay(early);
        shown.viewport.addOverlay(rectangle);
        delete early;
        QCOMPARE(shown.viewport.overlays(), QList<JivImageOverlay*>{rectangle});
        // Painting walks the remaining overlays and would touch freed memory if the deleted one
        // were still listed.
        shown.viewport.grab();
    }
    // The viewport is gone; its overlay lives on and still works.
    rectangle->setRect(QRect(2, 2, 3, 3));
    QCOMPARE(rectangle->rect().width(), 3);
    delete rectangle;
}

void TestJivImageViewport::lineClipping_data()
{
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QLineF>("expected");
    const QLineF none;
    QTest::newRow("inside") << QLineF(1, 1, 9, 9) << true << QLineF(1, 1, 9, 9);
    QTest::newRow("across") << QLineF(-50000, 5, 50000, 5) << true << QLineF(0, 5, 10, 5);
    QTest::newRow("diagonal through a corner") << QLineF(-5, -5, 15, 15) << true << QLineF(0, 0, 10, 10);
    QTest::newRow("vertical outside") << QLineF(20, -5, 20, 15) << false << none;
    // The bounding boxes of line and square overlap, but the line does not enter: it crosses y = 0
    // at x = 13 and x = 10 at y = -3. A test of bounding boxes alone would call it visible.
    QTest::newRow("passing by a corner") << QLineF(8, -5, 15, 2) << false << none;
}

void TestJivImageViewport::lineClipping()
{
    QFETCH(QLineF, line);
    QFETCH(bool, visible);
    QFETCH(QLineF, expected);
    // The result is empty when no part of the line lies in the rectangle, so it may be
    // dereferenced only in the visible rows.
    const std::optional<QLineF> part = JivLineOverlay::clipped(line, QRectF(0, 0, 10, 10));
    QCOMPARE(part.has_value(), visible);
    if (visible)
        QCOMPARE(*part, expected);
}

void TestJivImageViewport::defaultAdapterGridSteps_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("step");
    // The smallest 1, 2 or 5 times a power of ten at least 25 screen pixels long.
    QTest::newRow("1 px per unit") << 1.0 << 50.0;
    QTest::newRow("10 px per unit") << 10.0 << 5.0;
    // The limit itself counts: 10 units * 2.5 = 25 pixels is long enough.
    QTest::newRow("exactly 25 px") << 2.5 << 10.0;
    QTest::newRow("0.5 px per unit") << 0.5 << 50.0;
    // Here 50 units give 15 pixels and 100 give 30, so the step moves on to the next power of ten.
    QTest::newRow("0.3 px per unit") << 0.3 << 100.0;
    // A scale without a usable step gives 0, the same value the viewport reports when it draws no
    // grid.
    QTest::newRow("no scale") << 0.0 << 0.0;
    QTest::newRow("not a number") << std::nan("") << 0.0;
}

void TestJivImageViewport::defaultAdapterGridSteps()
{
    QFETCH(double, scale);
    QFETCH(double, step);
    JivImageViewport viewport;
    // No adapter was set, so this is the viewport's built-in one. It works without the widget
    // being shown.
    QCOMPARE(viewport.adapter()->gridSpacing(scale, Jiv::Horizontal), step);
    QCOMPARE(viewport.adapter()->gridSpacing(scale, Jiv::Vertical), step);
}

void TestJivImageViewport::defaultAdapterTextsAreTranslated()
{
    QTranslator german;
    // The translation file is looked up below the directory in QUALON_BUILD_DIR. Without that
    // variable or a built translation the test fails here.
    QVERIFY(german.load(QStringLiteral("jivwidgets_de"), qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/bin/translations")));
    QCoreApplication::installTranslator(&german);
    JivImageViewport viewport;
    // The text is fetched while the translator is installed and compared after its removal. The
    // same adapter must then answer in the source language, so it may not keep a text translated
    // earlier.
    const QString tip = viewport.adapter()->toolTipForSelection(QRect(0, 0, 12, 3));
    QCoreApplication::removeTranslator(&german);
    QCOMPARE(tip, QStringLiteral("12 x 3 Pixel"));
    QCOMPARE(viewport.adapter()->toolTipForSelection(QRect(0, 0, 12, 3)), QStringLiteral("12 x 3 pixels"));
}

QTEST_MAIN(TestJivImageViewport)
#include "tst_jivimageviewport.moc"
