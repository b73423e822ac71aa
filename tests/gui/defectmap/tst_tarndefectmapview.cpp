// The defect map's view: the three view modes and what they fit and report, the choice
// of the custom rectangle, growth in the whole-product mode, the zoom drag (too short,
// a length straight down, a rectangle, a press on a lane line), auto scroll, the lane
// mapping and the custom rectangle kept in the settings. Screenshots of each mode.
#include "gui/defectmap/tarndefectmapdefectitem.h"
#include "gui/defectmap/tarndefectmapscene.h"
#include "gui/defectmap/tarndefectmapview.h"
#include "gui/application/tarnapplication.h"
#include "gui/models/tarnobservationmodel.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/observationfeed.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "gui/application/tarnclientsettings.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Defect = ObservationFeed::Placed;

namespace {

// The held buttons are passed in by hand, with Qt::NoButton as the cause, because a move is not
// itself caused by a button. sendEvent delivers at once, so a caller can check the view's drag
// state on the next line.
void moveTo(QWidget* viewport, QPoint position, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(position), QPointF(viewport->mapToGlobal(position)), Qt::NoButton,
                     buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

// Press, moves in steps of at most 4 pixels, release: as a hand drags.
void drag(QWidget* viewport, QPoint from, QPoint to)
{
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    const QPoint delta = to - from;
    // A delta of (100, 100) gives 100 / 4 = 25 moves of (4, 4). The lower bound of 1 makes sure
    // that even a tiny drag sends one move, and the last move lands exactly on the release point.
    const int steps = std::max(1, std::max(std::abs(delta.x()), std::abs(delta.y())) / 4);
    for (int i = 1; i <= steps; ++i)
        moveTo(viewport, from + delta * i / steps, Qt::LeftButton);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

} // namespace

// Qt Test calls init and cleanup around each test function, and around each row of those with a
// _data function, so every case starts with its own view and scene. Only the application fixture
// is shared, so a test that connects it has to disconnect it again.
class TstTarnDefectMapView : public QObject
{
    Q_OBJECT

public:
    explicit TstTarnDefectMapView(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    void init()
    {
        // The view's destructor writes its custom rectangle to this key. cleanup has already
        // destroyed the previous view, so nothing writes the key again between this removal and
        // the new view.
        TarnClientSettings().remove(QStringLiteral("defectMapCustomRect"));
        makeView();
    }
    void cleanup()
    {
        // The view goes first, while the scene it shows still exists. makeView drops them in the
        // same order.
        _view.reset();
        _scene.reset();
    }

    void wholeProductModeFitsAndHidesTheScrollBars()
    {
        startProduct(2000, 5000);
        QSignalSpy horizontal(_view.get(), &TarnDefectMapView::horizontalStartPosChanged);
        QSignalSpy vertical(_view.get(), &TarnDefectMapView::verticalStartPosChanged);
        QSignalSpy modes(_view.get(), &TarnDefectMapView::viewModeChanged);
        QSignalSpy scales(_view.get(), &TarnDefectMapView::scaleChanged);
        // startProduct has already set mode 0, so this call repeats the current mode. The view
        // still has to report both start positions and the mode, once each.
        _view->setViewMode(0);
        QCOMPARE(horizontal.size(), 1);
        QCOMPARE(horizontal.first().first().toDouble(), 0.0);
        QCOMPARE(vertical.size(), 1);
        QCOMPARE(vertical.first().first().toDouble(), 0.0);
        QCOMPARE(modes.size(), 1);
        QCOMPARE(modes.first().first().toInt(), 0);
        QCOMPARE(_view->fittedRect(), QRectF(0.0, 0.0, 2000.0, 5000.0));
        QCOMPARE(_view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(_view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Viewport 600 x 400 less Qt's margin of 2 on every side.
        QCOMPARE(_view->xScale(), 596.0 / 2000.0);
        // The two axes are scaled independently: 0.298 px/mm across and 0.0792 px/mm along, so the
        // aspect ratio is not kept.
        QCOMPARE(_view->yScale(), 396.0 / 5000.0);
        QCOMPARE(scales.last().at(2).toBool(), true);
        // Growth refits the whole product.
        _scene->updateLength(10000);
        QCOMPARE(_view->fittedRect(), QRectF(0.0, 0.0, 2000.0, 10000.0));
        QCOMPARE(_view->yScale(), 396.0 / 10000.0);
        // Unless the refit would move no point by half a pixel (at 0.0396 px/mm, 12 mm).
        scales.clear();
        // 12 mm at 0.0396 px/mm is 0.475 pixels, just under the half pixel, so neither the fitted
        // rectangle nor the scale may change.
        _scene->updateLength(10012);
        QCOMPARE(_view->fittedRect(), QRectF(0.0, 0.0, 2000.0, 10000.0));
        QVERIFY(scales.isEmpty());
        // Growth counts from the length last fitted, 10000, not from the last update: 13 mm is
        // 0.515 pixels and refits, although this step alone adds only 1 mm.
        _scene->updateLength(10013);
        QCOMPARE(_view->fittedRect(), QRectF(0.0, 0.0, 2000.0, 10013.0));
        QCOMPARE(scales.size(), 1);
        // The wheel scrolls nothing.
        const QTransform before = _view->transform();
        QWheelEvent wheel(QPointF(100, 100), QPointF(_view->mapToGlobal(QPoint(100, 100))), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(_view->viewport(), &wheel);
        QCOMPARE(_view->transform(), before);
        // An empty result from save counts as a failed screenshot, here and in the other tests.
        QVERIFY(!GuiScreenshot::save(_view.get(), QStringLiteral("defectmapview-whole")).isEmpty());
    }

    void fixedLengthModeShowsTheFullWidthAndScrolls()
    {
        startProduct(2000, 500000);
        QSignalSpy vertical(_view.get(), &TarnDefectMapView::verticalStartPosChanged);
        // A mode other than 0 and 1 is itself the visible length in mm, shown over the full
        // product width.
        _view->setViewMode(100000);
        QCOMPARE(_view->fittedRect(), QRectF(0.0, 0.0, 2000.0, 100000.0));
        QCOMPARE(_view->lengthRect(), QRectF(0.0, 0.0, 2000.0, 100000.0));
        // Lets the pending layout run before the scroll bar is asked whether it is visible.
        QApplication::processEvents();
        QVERIFY(_view->verticalScrollBar()->isVisible());
        QVERIFY(_view->verticalScrollBar()->maximum() > 0);
        QCOMPARE(_view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Growth keeps the scale and only lengthens the range.
        const double yScale = _view->yScale();
        const int maximum = _view->verticalScrollBar()->maximum();
        _scene->updateLength(600000);
        QCOMPARE(_view->yScale(), yScale);
        QVERIFY(_view->verticalScrollBar()->maximum() > maximum);
        // Auto scroll is off and the spy cleared after that, so the signals counted below come
        // from moving the scroll bar.
        _view->setAutoScrollState(false);
        vertical.clear();
        _view->verticalScrollBar()->setValue(_view->verticalScrollBar()->maximum() / 2);
        QVERIFY(!vertical.isEmpty());
        // The reported position is the scene y under the viewport's top left pixel, in mm, not the
        // scroll bar's own value.
        QCOMPARE(vertical.last().first().toDouble(), _view->mapToScene(QPoint(0, 0)).y());
        QVERIFY(vertical.last().first().toDouble() > 100000.0);
        QVERIFY(!GuiScreenshot::save(_view.get(), QStringLiteral("defectmapview-length")).isEmpty());
    }

    // Mode 1 keeps a custom rectangle that lies within the product, else takes the length
    // rectangle, else the first half of the product.
    void customModeChoosesItsRectangle_data()
    {
        QTest::addColumn<QRectF>("stored");
        QTest::addColumn<int>("lengthMode"); // 0: no length rectangle was ever set
        QTest::addColumn<QRectF>("expected");
        // On the 1000 x 3000 product this ends at x 600 and y 1200, so it lies inside and wins
        // even though a length rectangle is set.
        QTest::newRow("stored fits") << QRectF(100, 200, 500, 1000) << 2000 << QRectF(100, 200, 500, 1000);
        QTest::newRow("empty, length set") << QRectF(0, 0, 0, 0) << 2000 << QRectF(0, 0, 1000, 2000);
        // With neither a stored nor a length rectangle, half of the 3000 mm remains: 1500 at full
        // width.
        QTest::newRow("empty, no length") << QRectF(0, 0, 0, 0) << 0 << QRectF(0, 0, 1000, 1500);
        // 2000 + 1001 = 3001, one mm past the end, is enough to reject the whole rectangle; it is
        // not clipped.
        QTest::newRow("beyond the end") << QRectF(0, 2000, 1000, 1001) << 0 << QRectF(0, 0, 1000, 1500);
        // The same limit across: 500 + 501 = 1001 on a width of 1000.
        QTest::newRow("beyond the width") << QRectF(500, 0, 501, 100) << 0 << QRectF(0, 0, 1000, 1500);
    }
    void customModeChoosesItsRectangle()
    {
        QFETCH(QRectF, stored);
        QFETCH(int, lengthMode);
        QFETCH(QRectF, expected);
        _view.reset(); // its destructor writes the rectangle it holds
        // The value has to be written after the old view is gone and before the new one is built,
        // or the old view's rectangle would replace it.
        TarnClientSettings().setValue(QStringLiteral("defectMapCustomRect"), stored);
        makeView();
        startProduct(1000, 3000);
        if (lengthMode)
            _view->setViewMode(lengthMode);
        // The spies start only after the optional length mode, so they record the switch to mode 1
        // alone.
        QSignalSpy autoScroll(_view.get(), &TarnDefectMapView::autoScrollStateChanged);
        QSignalSpy horizontal(_view.get(), &TarnDefectMapView::horizontalStartPosChanged);
        _view->setViewMode(1);
        QCOMPARE(_view->customRect(), expected);
        QCOMPARE(_view->fittedRect(), expected);
        QVERIFY(!_view->autoScrollState());
        QCOMPARE(autoScroll.size(), 1);
        QVERIFY(!horizontal.isEmpty());
        QCOMPARE(horizontal.last().first().toDouble(), _view->mapToScene(QPoint(0, 0)).x());
        QCOMPARE(_view->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        // The destructor keeps the rectangle for the next run.
        _view.reset();
        // A stored rectangle that did not fit is thus replaced in the settings by the fallback the
        // view chose.
        QCOMPARE(TarnClientSettings().value(QStringLiteral("defectMapCustomRect")).toRectF(), expected);
    }

    void shortDragChangesNothing()
    {
        startProduct(1000, 3000);
        QTest::mousePress(_view->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
        // 8 pixels on each axis do not yet count as a drag. The move is sent singly so that
        // isDragged can be checked before the release.
        moveTo(_view->viewport(), QPoint(108, 108), Qt::LeftButton);
        QVERIFY(!_view->isDragged());
        QTest::mouseRelease(_view->viewport(), Qt::LeftButton, {}, QPoint(108, 108));
        QCOMPARE(_view->viewMode(), 0);
        QCOMPARE(_view->fittedRect(), QRectF(0, 0, 1000, 3000));
        QVERIFY(_view->autoScrollState());
    }

    // Straight down selects a length over the full product width, whatever the x range.
    void dragDownSelectsALength()
    {
        startProduct(1000, 3000);
        QSignalSpy autoScroll(_view.get(), &TarnDefectMapView::autoScrollStateChanged);
        QTest::mousePress(_view->viewport(), Qt::LeftButton, {}, QPoint(300, 50));
        // 54 + 74 * 4 = 350, so the last move ends on the release point.
        for (int y = 54; y <= 350; y += 4)
            moveTo(_view->viewport(), QPoint(300, y), Qt::LeftButton);
        QVERIFY(_view->isDragged());
        QVERIFY(_view->isLengthSelection());
        QVERIFY(!GuiScreenshot::save(_view.get(), QStringLiteral("defectmapview-lengthband")).isEmpty());
        // Both ends are mapped before the release, because the release fits the selection and
        // changes the mapping. At 396 / 3000 = 0.132 px/mm, the 300 pixels span about 2273 mm.
        const double top = _view->mapToScene(QPoint(300, 50)).y();
        const double bottom = _view->mapToScene(QPoint(300, 350)).y();
        QTest::mouseRelease(_view->viewport(), Qt::LeftButton, {}, QPoint(300, 350));
        QCOMPARE(_view->viewMode(), 1);
        QVERIFY(!_view->isDragged());
        QVERIFY(!_view->autoScrollState());
        QVERIFY(!autoScroll.isEmpty());
        QCOMPARE(autoScroll.last().first().toBool(), false);
        const QRectF custom = _view->customRect();
        QCOMPARE(custom.x(), 0.0);
        QCOMPARE(custom.width(), 1000.0);
        QCOMPARE(custom.y(), top);
        QCOMPARE(custom.bottom(), bottom);
        QCOMPARE(_view->fittedRect(), custom);
    }

    // A drag well off the vertical selects a rectangle; a slight sway keeps a length.
    void dragSelectsARectangleOrKeepsALength_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("length");
        // 100 pixels to the side of the press at x 300, against 15 in the next row.
        QTest::newRow("diagonal") << QPoint(400, 250) << false;
        QTest::newRow("sway within 20 px") << QPoint(315, 300) << true;
    }
    void dragSelectsARectangleOrKeepsALength()
    {
        QFETCH(QPoint, to);
        QFETCH(bool, length);
        startProduct(1000, 3000);
        const QPoint from(300, 50);
        QTest::mousePress(_view->viewport(), Qt::LeftButton, {}, from);
        // Straight down first, then off to the target.
        for (int y = 54; y <= 150; y += 4)
            moveTo(_view->viewport(), QPoint(300, y), Qt::LeftButton);
        moveTo(_view->viewport(), to, Qt::LeftButton);
        QCOMPARE(_view->isLengthSelection(), length);
        if (!length)
            QVERIFY(!GuiScreenshot::save(_view.get(), QStringLiteral("defectmapview-rectangleband")).isEmpty());
        // Taken before the release, while the whole-product mapping still holds.
        const QPointF t = _view->mapToScene(from);
        const QPointF b = _view->mapToScene(to);
        QTest::mouseRelease(_view->viewport(), Qt::LeftButton, {}, to);
        QCOMPARE(_view->viewMode(), 1);
        // A length selection drops the sideways sway: x is 0 and the width the full 1000, whatever
        // t.x() and b.x() are.
        const QRectF expected = length ? QRectF(0.0, t.y(), 1000.0, b.y() - t.y())
                                       : QRectF(t.x(), t.y(), b.x() - t.x(), b.y() - t.y());
        QCOMPARE(_view->customRect(), expected);
        QVERIFY(!_view->autoScrollState());
        QVERIFY(!GuiScreenshot::save(_view.get(), QStringLiteral("defectmapview-custom")).isEmpty());
    }

    void pressOnALaneLineStartsNoZoom()
    {
        startProduct(1000, 3000);
        _scene->setLaneCoordinates({500.0});
        const QPoint onLine = _view->mapFromScene(QPointF(500.0, 1500.0));
        // 100 pixels both ways is far beyond the 8 of the short drag, so it is the lane line that
        // prevents the zoom here, not the distance.
        drag(_view->viewport(), onLine, onLine + QPoint(100, 100));
        QCOMPARE(_view->viewMode(), 0);
        QVERIFY(!_view->isDragged());
    }

    // A click on a marker reaches it (press selects and grabs, release emits clicked);
    // where markers overlap the newer one is hit, and a click between markers hits none.
    void clickOnAMarkerEmitsItsCentre()
    {
        HarnessEngine* engine = _fixture.connectHarnessEngine();
        QVERIFY(engine);
        // The first marker covers x 400 to 499 and y 1000 to 1199, the second x 480 to 579 and y
        // 1150 to 1349. They overlap in x 480 to 499, y 1150 to 1199.
        ObservationFeed::feed(engine, ObservationFeed::placedDefects(3, {Defect{400.0, 1000.0, 99.0, 199.0},
                                                           Defect{480.0, 1150.0, 99.0, 199.0}}));
        startProduct(1000, 3000);
        _scene->addDefect(ObservationFeed::liveModel()->firstDefect(3));
        _scene->addDefect(ObservationFeed::liveModel()->firstDefect(3) + 1);
        // One item stands for both markers, so a single spy sees every click and the iterator in
        // the signal's second argument tells which defect was hit.
        TarnDefectMapDefectItem* item = _scene->defectItem();
        QSignalSpy clicked(item, &TarnDefectMapDefectItem::clicked);
        const QPoint centre = _view->mapFromScene(QPointF(450.0, 1100.0));
        QTest::mouseClick(_view->viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(clicked.size(), 1);
        // The signal carries the marker's centre, not the click point: 400 + 99 / 2 = 449.5 and
        // 1000 + 199 / 2 = 1099.5.
        QCOMPARE(clicked.first().first().toPointF(), QPointF(449.5, 1099.5));
        QCOMPARE(clicked.first().at(1).value<TarnDefectIterator>(), ObservationFeed::liveModel()->firstDefect(3));
        // (490, 1160) lies in the overlap, so the defect added second answers.
        QTest::mouseClick(_view->viewport(), Qt::LeftButton, {}, _view->mapFromScene(QPointF(490.0, 1160.0)));
        QCOMPARE(clicked.size(), 2);
        QCOMPARE(clicked.last().first().toPointF(), QPointF(529.5, 1249.5));
        QCOMPARE(clicked.last().at(1).value<TarnDefectIterator>(), ObservationFeed::liveModel()->firstDefect(3) + 1);
        // Between the markers, inside the item's bounds: nothing.
        QTest::mouseClick(_view->viewport(), Qt::LeftButton, {}, _view->mapFromScene(QPointF(560.0, 1100.0)));
        QCOMPARE(clicked.size(), 2);
        _fixture.application().disconnectFromServer();
    }

    void autoScrollOffIsAlwaysReported()
    {
        startProduct(1000, 3000);
        QSignalSpy autoScroll(_view.get(), &TarnDefectMapView::autoScrollStateChanged);
        _view->setAutoScrollState(false);
        _view->setAutoScrollState(false);
        // The second call changes nothing, yet it is reported too.
        QCOMPARE(autoScroll.size(), 2);
        QVERIFY(!autoScroll.at(1).first().toBool());
        _view->setAutoScrollState(true);
        QVERIFY(_view->autoScrollState());
    }

    void laneMappingRoundTrips_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("whole") << 0;
        QTest::newRow("length") << 700;
        QTest::newRow("custom") << 1;
    }
    void laneMappingRoundTrips()
    {
        QFETCH(int, mode);
        startProduct(1000, 3000);
        _view->setViewMode(mode);
        // The pixels run from the first to the last column of the 600 pixel wide view.
        for (int pixel : {0, 1, 17, 250, 599})
            QCOMPARE(_view->mapFromLaneView(_view->mapToLaneView(pixel)), pixel);
        // Both sides go through a whole pixel, so the result is compared with the scene x of that
        // pixel and not with 500 itself: in whole-product mode one pixel is about 1.7 mm wide.
        QCOMPARE(_view->mapToLaneView(_view->mapFromLaneView(500.0)), _view->mapToScene(_view->mapFromScene(QPointF(500.0, 0))).x());
    }

private:
    void makeView()
    {
        // Assigning the new view alone would build it before the old one is destroyed, and the old
        // destructor would then write its rectangle to the settings behind the new view's back.
        _view.reset();
        _scene.reset();
        _view = std::make_unique<TarnDefectMapView>();
        _scene = std::make_unique<TarnDefectMapScene>();
        _view->setDefectMapScene(_scene.get());
        _scene->setView(_view.get());
        // The expected scales and the pixel positions in the tests rest on this size.
        _view->resize(600, 400);
        _view->show();
        QVERIFY(QTest::qWaitForWindowExposed(_view.get()));
    }
    void startProduct(int width, int length)
    {
        _scene->startProduct(width);
        _view->setProductWidth(width);
        // The edges lie 20 mm inside the product, at 20 and 980 for a width of 1000, while the
        // fitted rectangle is expected to span the full width from 0.
        _scene->updateEdges(length / 2, 20, width - 20);
        _scene->updateLength(length);
        // Comes last, so that the fit already knows the width and the length.
        _view->setViewMode(0);
    }

    TarnApplicationFixture& _fixture;
    std::unique_ptr<TarnDefectMapView> _view;
    std::unique_ptr<TarnDefectMapScene> _scene;
};

int main(int argc, char** argv)
{
    // Built before the test object, which keeps a reference to it, and therefore destroyed after
    // it.
    TarnApplicationFixture fixture(argv[0]);
    TstTarnDefectMapView test(fixture);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarndefectmapview.moc"
