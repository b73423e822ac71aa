// The lanes editor: lanes set by the owner, added, selected, dragged, moved and removed
// with the mouse and the slots, each edit written back to the in-process engine's
// "lanes" property as the defect map does; the lane view's mapping, the drawing of
// markers and gaps, and a frame that is shown again or destroyed.
#include "gui/application/tarnapplication.h"
#include "gui/toolkit/tarnlanesframe.h"
#include "gui/toolkit/tarnlaneview.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Two millimetres across the web per frame pixel, as a defect map zoomed out would map.
class TwoMillimetresPerPixel : public TarnLaneView
{
public:
    // Pixel to millimetre to pixel gives the same pixel back, so lanes placed by mouse have exact
    // expected values: a press at pixel 58 must yield 116.
    double mapToLaneView(int x) override { return x * 2.0; }
    // The cast truncates toward zero, so coordinates within one pixel's two millimetres share a
    // position: 301.7 / 2 = 150.85 maps to pixel 150.
    int mapFromLaneView(double coordinate) override { return int(coordinate / 2.0); }
};

// Turns a recorded property write, a list of variants, back into doubles so that both values and
// order can be compared. A value that is not a list gives an empty result.
QList<double> asDoubles(const QVariant& value)
{
    QList<double> result;
    for (const QVariant& each : value.toList())
        result.append(each.toDouble());
    return result;
}

// Press, one move, release, all at y = 20, half the height init() gives the frame. The move event
// is built by hand to carry the left button as held, with no button as its cause; the hover check
// sends one with no button held. Either x may lie outside the widget, which the limit checks use.
void drag(QWidget* widget, int fromX, int toX)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(fromX, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(toX, 20), QPointF(widget->mapToGlobal(QPoint(toX, 20))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(toX, 20));
}

} // namespace

// QTest runs init() and cleanup() around each test function and each data row, so no lanes,
// selection or recorded writes carry over from one case to the next.
class TstTarnLanesFrame : public QObject
{
    Q_OBJECT

public:
    explicit TstTarnLanesFrame(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    void init()
    {
        _engine = _fixture.connectHarnessEngine();
        QVERIFY(_engine);
        // The property starts as an empty list, so what is found there later comes from the
        // frame's edits.
        _engine->preset("lanes", QVariantList());
        _frame = std::make_unique<TarnLanesFrame>();
        _frame->resize(400, 40);
        // Setting a view makes the frame report its coordinates once, so this comes before the
        // connection below and causes no write.
        _frame->setLaneView(&_view);
        // The owner writes every edit to the engine, as the defect map does.
        connect(_frame.get(), &TarnLanesFrame::laneCoordinatesChanged, this, [](const QList<double>& lanes) {
            QVariantList values;
            for (const double lane : lanes)
                values.append(lane);
            TarnApplication::instance()->engineConnection()->engine()->setProperty("lanes", values);
        });
        // The recording starts empty here, which lets tests demand an exact number of writes, or
        // none.
        _engine->clearWrites();
    }
    void cleanup()
    {
        // The frame goes first, while the engine that the lambda in init() writes to is still
        // connected.
        _frame.reset();
        _fixture.application().disconnectFromServer();
    }

    void ownerValuesAreSortedUnselectedAndNotReported()
    {
        QSignalSpy selection(_frame.get(), &TarnLanesFrame::selectionChanged);
        QSignalSpy reported(_frame.get(), &TarnLanesFrame::laneCoordinatesChanged);
        _frame->setLaneCoordinates({30, 10, 20});
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        QCOMPARE(_frame->laneCoordinates(), (QList<double>{10, 20, 30}));
        QCOMPARE(_frame->lanePositions(), (QList<int>{5, 10, 15}));
        QVERIFY(!_frame->isSomeSelected());
        // Values set by the owner are not echoed back; otherwise each load from the engine would
        // at once be written to it again.
        QCOMPARE(reported.count(), 0);
        QCOMPARE(selection.count(), 5);  // the clearing, one per lane, the end
        QVERIFY(_engine->writesOf("lanes").isEmpty());
    }

    // A press within 7 pixels of a marker selects it; farther away it adds a lane there.
    void pressSelectsWithinReachOrAdds_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<QList<double>>("lanes");
        QTest::addColumn<bool>("written");
        QTest::newRow("on the marker") << 50 << QList<double>{100, 300} << false;
        QTest::newRow("7 px left") << 43 << QList<double>{100, 300} << false;
        QTest::newRow("7 px right") << 57 << QList<double>{100, 300} << false;
        // The lane at 100 mm sits at pixel 50. Pixel 58 is 8 away, just past the reach, so a new
        // lane appears at 58 * 2 = 116 mm.
        QTest::newRow("8 px right adds") << 58 << QList<double>{100, 116, 300} << true;
        QTest::newRow("free space adds") << 120 << QList<double>{100, 240, 300} << true;
        QTest::newRow("left of all") << 3 << QList<double>{6, 100, 300} << true;
    }
    void pressSelectsWithinReachOrAdds()
    {
        QFETCH(int, x);
        QFETCH(QList<double>, lanes);
        QFETCH(bool, written);
        // Given in descending order, so the rows that only select also show the sorted list.
        _frame->setLaneCoordinates({300, 100});
        QSignalSpy selection(_frame.get(), &TarnLanesFrame::selectionChanged);
        QTest::mouseClick(_frame.get(), Qt::LeftButton, {}, QPoint(x, 20));
        QCOMPARE(_frame->laneCoordinates(), lanes);
        QVERIFY(_frame->isSomeSelected());
        QVERIFY(selection.count() >= 1);
        const QVariantList writes = _engine->writesOf("lanes");
        // The click includes a release, so an added lane must be written once in total, not again
        // when the button comes up.
        QCOMPARE(writes.size(), written ? 1 : 0);
        if (written)
            QCOMPARE(asDoubles(writes.last()), lanes);
    }

    void rightPressDeselectsAndForbiddenAddingAddsNothing()
    {
        _frame->setLaneCoordinates({100});
        QTest::mouseClick(_frame.get(), Qt::LeftButton, {}, QPoint(50, 20));
        QVERIFY(_frame->isSomeSelected());
        // Pixel 150 is 100 pixels from the only marker. A left press there would add a lane at 300
        // mm; the right button only clears the selection.
        QTest::mouseClick(_frame.get(), Qt::RightButton, {}, QPoint(150, 20));
        QVERIFY(!_frame->isSomeSelected());
        QCOMPARE(_frame->laneCoordinates(), QList<double>{100});

        // Forbidding new lanes leaves existing ones selectable. A left press on free space then
        // acts like the right press above and deselects.
        _frame->setAddNewLanes(false);
        QTest::mouseClick(_frame.get(), Qt::LeftButton, {}, QPoint(50, 20));
        QVERIFY(_frame->isSomeSelected());
        QTest::mouseClick(_frame.get(), Qt::LeftButton, {}, QPoint(150, 20));
        QVERIFY(!_frame->isSomeSelected());
        QCOMPARE(_frame->laneCoordinates(), QList<double>{100});
        QVERIFY(_engine->writesOf("lanes").isEmpty());
    }

    void dragFollowsTheMouseWithinTheFrameAndKeepsOrder()
    {
        _frame->setLaneCoordinates({100, 300});
        // Pixel 200 is 400 mm, beyond the other lane at 300 mm, so the dragged lane changes places
        // with it in the list.
        drag(_frame.get(), 50, 200);
        QCOMPARE(_frame->laneCoordinates(), (QList<double>{300, 400}));  // sorted after passing
        QCOMPARE(asDoubles(_engine->writesOf("lanes").last()), (QList<double>{300, 400}));
        // The lane now at 400 mm is picked up at pixel 200. The frame is 400 pixels wide, so pixel
        // 1000 is held to 400, which is 800 mm and the start of the next drag.
        drag(_frame.get(), 200, 1000);
        QCOMPARE(_frame->laneCoordinates(), (QList<double>{300, 800}));  // stops at width()
        drag(_frame.get(), 400, -50);
        QCOMPARE(_frame->laneCoordinates(), (QList<double>{0, 300}));   // and at 0
        // After the release, moves only hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(300, 20), QPointF(300, 20), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // The drags above have already written, so the hover is judged by the count staying the
        // same, not by its being zero.
        const int before = int(_engine->writesOf("lanes").size());
        QApplication::sendEvent(_frame.get(), &move);
        QCOMPARE(_engine->writesOf("lanes").size(), before);
    }

    void moveAndRemoveTheSelectedLane()
    {
        _frame->setLaneCoordinates({100, 104});
        // The lanes lie at pixels 50 and 52, both inside the 7 pixel reach.
        QTest::mouseClick(_frame.get(), Qt::LeftButton, {}, QPoint(50, 20));  // within reach of both: the first
        _frame->moveCurrentRight();
        _frame->moveCurrentRight();
        _frame->moveCurrentRight();
        _frame->moveCurrentRight();
        _frame->moveCurrentRight();
        // Not re-sorted by moving: the list stays out of order until the next sort.
        QCOMPARE(_frame->laneCoordinates(), (QList<double>{105, 104}));
        // A step is one unit of the coordinate, not one pixel: five steps right took 100 to 105,
        // and this one gives 104, equal to the other lane. Equal lanes are kept, not merged.
        _frame->moveCurrentLeft();
        QCOMPARE(asDoubles(_engine->writesOf("lanes").last()), (QList<double>{104, 104}));
        QSignalSpy selection(_frame.get(), &TarnLanesFrame::selectionChanged);
        // Only the selected entry goes, although both lanes now have the value 104.
        _frame->removeCurrent();
        QCOMPARE(_frame->laneCoordinates(), QList<double>{104});
        QCOMPARE(asDoubles(_engine->writesOf("lanes").last()), QList<double>{104});
        // With nothing selected, both signals still come.
        QSignalSpy reported(_frame.get(), &TarnLanesFrame::laneCoordinatesChanged);
        _frame->removeCurrent();
        QCOMPARE(reported.count(), 1);
        QCOMPARE(selection.count(), 2);
        // Without a selection a move changes no value, yet the unchanged list is reported again.
        // Owners must therefore accept reports that carry no edit.
        _frame->moveCurrentLeft();
        QCOMPARE(reported.count(), 2);
        QCOMPARE(reported.last().first().value<QList<double>>(), QList<double>{104});
    }

    void viewChangesMoveMarkersNotCoordinates()
    {
        TarnLanesFrame plain;
        plain.setLaneCoordinates({100, 301.7});
        QCOMPARE(plain.lanePositions(), (QList<int>{100, 301}));  // no view: pixels, truncated
        QSignalSpy reported(&plain, &TarnLanesFrame::laneCoordinatesChanged);
        // The same coordinates get new pixel positions, 100 / 2 = 50 and 301.7 / 2 truncated to
        // 150. The fraction .7 survives because coordinates are not recomputed from positions.
        plain.setLaneView(&_view);
        QCOMPARE(plain.lanePositions(), (QList<int>{50, 150}));
        QCOMPARE(plain.laneCoordinates(), (QList<double>{100, 301.7}));
        QCOMPARE(reported.count(), 1);
    }

    void showingAgainReportsTheList()
    {
        _frame->setLaneCoordinates({10, 20});
        QSignalSpy reported(_frame.get(), &TarnLanesFrame::laneCoordinatesChanged);
        _frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(_frame.get()));
        _frame->hide();
        _frame->show();
        // The spy was in place before the first show, so the two reports cover show, hide and show
        // together.
        QCOMPARE(reported.count(), 2);
        QCOMPARE(asDoubles(_engine->writesOf("lanes").last()), (QList<double>{10, 20}));
    }

    void destructionSendsNothing()
    {
        auto* frame = new TarnLanesFrame;
        frame->setLaneCoordinates({1, 2});
        int emitted = 0;
        // Connected only after the lanes are set, because setting them emits selectionChanged too.
        // The lanes are still there at the delete, so clearing them on the way out would be
        // noticed.
        connect(frame, &TarnLanesFrame::selectionChanged, this, [&emitted] { ++emitted; });
        delete frame;
        QCOMPARE(emitted, 0);
    }

    void drawsMarkersGapsAndTheEmptyHint()
    {
        TarnLanesFrame empty;
        empty.resize(400, 40);
        empty.setStyleSheet(QStringLiteral("TarnLanesFrame { background: rgb(30, 30, 30); }"));
        const QImage hint = empty.grab().toImage();
        bool text = false;
        // The wording and font of the hint are left open: one pixel in the middle of row 20 that
        // differs from the corner's background is enough.
        for (int x = 100; x < 300 && !text; ++x)
            text = hint.pixelColor(x, 20) != hint.pixelColor(2, 2);
        QVERIFY2(text, "no hint text drawn");
        empty.setAddNewLanes(false);
        const QImage blank = empty.grab().toImage();
        for (int x = 100; x < 300; ++x)
            QCOMPARE(blank.pixelColor(x, 20), blank.pixelColor(2, 2));

        _frame->setStyleSheet(QStringLiteral("TarnLanesFrame { background: rgb(30, 30, 30); }"));
        // 520 pixels span 1040 mm, so the product edge set below, 1024 mm or pixel 512, falls
        // inside the frame. The markers stand at pixels 100, 250 and 400.
        _frame->resize(520, 48);
        _frame->setLaneCoordinates({200, 500, 800});
        QTest::mouseClick(_frame.get(), Qt::LeftButton, {}, QPoint(250, 40));  // selects the lane at 500 mm
        // int(14.4) = 14, the row in which the gap lines are sampled. Pixels 175, 325 and 450 lie
        // between markers or past the last, clear of the markers themselves.
        const int handleTop = int(0.3 * 48);
        // Without a product width there is no gap after the last lane.
        QCOMPARE(_frame->grab().toImage().pixelColor(450, handleTop), QColor(30, 30, 30));
        _frame->setProductWidth(1024.0);
        const QImage image = _frame->grab().toImage();
        QCOMPARE(image.pixelColor(250, 2), QColor(255, 255, 255));   // selected marker
        QCOMPARE(image.pixelColor(100, 2), QColor(100, 100, 100));   // unselected marker
        QCOMPARE(image.pixelColor(250, handleTop + 10), QColor(255, 255, 255));  // selected handle
        QCOMPARE(image.pixelColor(175, handleTop), QColor(255, 255, 255));  // gap line beside the selected lane
        QCOMPARE(image.pixelColor(450, handleTop), QColor(100, 100, 100));  // the last gap, to the product's edge
        QVERIFY(!GuiScreenshot::save(_frame.get(), QStringLiteral("lanesframe-numbers")).isEmpty());

        _frame->setMeasurementDrawingMode(TarnLanesFrame::SearchArea);
        // Setting the lanes again drops the selection, so the first gap is now expected in the
        // unselected grey, where it was white before.
        _frame->setLaneCoordinates({200, 500, 800});
        const QImage paired = _frame->grab().toImage();
        QCOMPARE(paired.pixelColor(175, handleTop), QColor(100, 100, 100));  // gap of the first pair
        // Pixel 325 lies between the second and third lanes. In this mode the first two form a
        // pair and the third has no partner, so the background shows here.
        QCOMPARE(paired.pixelColor(325, handleTop), QColor(30, 30, 30));     // no gap after an unpaired lane
        QVERIFY(!GuiScreenshot::save(_frame.get(), QStringLiteral("lanesframe-searcharea")).isEmpty());
    }

private:
    TarnApplicationFixture& _fixture;
    // Set anew by init() for each test and not deleted here.
    HarnessEngine* _engine = nullptr;
    // Declared before the frame, which is given its address, so it is destroyed after the frame.
    TwoMillimetresPerPixel _view;
    std::unique_ptr<TarnLanesFrame> _frame;
};

// Written out instead of using QTEST_MAIN because the test object takes the fixture. The fixture
// is constructed first and so outlives the test.
int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnLanesFrame test(fixture);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarnlanesframe.moc"
