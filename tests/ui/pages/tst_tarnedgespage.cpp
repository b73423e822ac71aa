// The edges page against the harness engine: the search limits read into four lanes (only
// against a known width and known maxima) and those the operator moved written 300 ms after
// the last change, nothing written by the page itself; the tracker switches, the product brightness, the margin dialog and
// the lines drawn from the live image's inspected area.
#include "gui/application/tarnapplication.h"
#include "gui/toolkit/tarnlanesframe.h"
#include "platform/widgets/jivlineoverlay.h"
#include "platform/widgets/jivrectangleoverlay.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "tests/ui/uitestpages.h"
#include "tests/ui/uitestimage.h"
#include "ui/pages/tarnedgespage.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using Writes = QList<HarnessEngine::PropertyWrite>;

// The order is shared with limits() and with the lists of engine limits in the data rows, which
// are matched to these names by position.
const char* const limitNames[] = {"leftEdgeMin", "leftEdgeMax", "rightEdgeMin", "rightEdgeMax"};

// The left limits are columns counted from the left edge of the image, the right ones are
// distances from its right edge. On 1000 columns a right range of 30 to 250 therefore covers
// columns 750 to 970, with the maximum giving the smaller column.
struct Limits
{
    int leftMin, leftMax, rightMin, rightMax;
};

} // namespace

// Each case connects a new engine and presets the properties before the page is built. Input then
// comes from two sides: live images sent by the engine, and operator actions made through clicks
// or the lanes frame's own signal. The results are read from the engine's write list, its
// properties and the overlays. Lane changes are written after the 300 ms pause, whereas the
// switches and the margin reach the engine at once, so only the former need waiting.
class TestTarnEdgesPage : public QObject
{
    Q_OBJECT

public:
    explicit TestTarnEdgesPage(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // The key, navigation title, place among the pages and class the plug-in registers.
    void descriptor()
    {
        QCOMPARE(registeredPage("edges"), TarnPageDescriptor("edges", "Edges", 400, "TarnEdgesPage"));
    }

    // The width of 1000 columns and the pixel size of 0.5 mm are the basis for the lane positions
    // and margins expected below.
    void init()
    {
        _engine = _fixture.connectHarnessEngine();
        QVERIFY(_engine);
        _engine->preset("frameRect", QRect(0, 0, 1000, 500));
        _engine->preset("pixelSize", QSizeF(0.5, 0.5));
        _engine->preset("leftEdgeTracked", true);
        _engine->preset("rightEdgeTracked", true);
        _engine->preset("productBrightness", 1);
        _engine->preset("edgeSafetyMargin", 20);
        presetLimits({10, 200, 30, 250});
    }
    // Restores the metric locale here and not in the margin test, so it is reset even when that
    // test stops at a failed check.
    void cleanup()
    {
        _fixture.application().disconnectFromServer();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::Ireland));
    }

    // Reading the engine is no operator change: made, shown, given live images of a new
    // size, the page writes nothing, whatever it found; lanes only for limits it can place.
    void pageWritesNothingByItself_data()
    {
        QTest::addColumn<QVariant>("frameRect");
        QTest::addColumn<QVariantList>("engineLimits");
        QTest::addColumn<QList<double>>("lanesBeforeImage");
        QTest::addColumn<QList<double>>("lanesAfterImage");
        const QVariant frame(QRect(0, 0, 1000, 500));
        const QList<double> none;
        QTest::newRow("limits in range") << frame << QVariantList{10, 200, 30, 250}
                                         << QList<double>{10, 200, 750, 970} << QList<double>{10, 200, 550, 770};
        // Limits beyond the image are shown as they are and not clamped: a right minimum of -10
        // lies at 1000 + 10 = 1010.
        QTest::newRow("limits outside the image")
            << frame << QVariantList{-5, 200, -10, 250} << QList<double>{-5, 200, 750, 1010}
            << QList<double>{-5, 200, 550, 810};
        // The engine's maxima before its first frame: a share of a width not yet seen.
        QTest::newRow("maxima not yet known") << frame << QVariantList{0, -1, 0, -1} << none << none;
        // A width of -1 gives no number of columns, so the right limits cannot be placed until an
        // image supplies one.
        QTest::newRow("full-image request") << QVariant(QRect(0, 0, -1, -1)) << QVariantList{10, 200, 30, 250}
                                            << none << QList<double>{10, 200, 550, 770};
        // Invalid variants stand for properties that could not be read, so neither the limits nor
        // the width are known.
        QTest::newRow("unreadable engine") << QVariant() << QVariantList{QVariant(), QVariant(), QVariant(), QVariant()}
                                           << none << none;
    }

    void pageWritesNothingByItself()
    {
        QFETCH(QVariant, frameRect);
        QFETCH(QVariantList, engineLimits);
        _engine->preset("frameRect", frameRect);
        for (int i = 0; i < 4; ++i)
            _engine->preset(limitNames[i], engineLimits.at(i));
        // An invalid frame marks the unreadable row, in which the switches, the brightness and the
        // margin must be unreadable as well.
        if (!frameRect.isValid()) {
            for (const char* name : {"leftEdgeTracked", "rightEdgeTracked", "productBrightness", "edgeSafetyMargin"})
                _engine->preset(name, QVariant());
        }
        TarnEdgesPage page(TarnApplicationFixture::pageServices());
        // Sized and really shown, because resizing and showing are among the events that must not
        // lead to a write.
        page.resize(1000, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTEST(lanes(page)->laneCoordinates(), "lanesBeforeImage");
        // Longer than the 300 ms pause, so a write scheduled by construction or showing would
        // already be in the list.
        QTest::qWait(450);
        // 800 columns instead of the 1000 of the frame, so the page has to place its lanes anew.
        _engine->emitImage(liveImage(50, 800));
        QTEST(lanes(page)->laneCoordinates(), "lanesAfterImage");
        page.hide();
        page.show();
        QTest::qWait(450);
        // Covers the whole life of the page, including the second showing, and all properties, not
        // just the limits.
        QCOMPARE(_engine->writes(), Writes());
    }

    // The engine fixes its maxima with its first frame, before it sends that frame's image:
    // the page reads them with the first image that finds them known.
    void maximaAreReadOnceTheEngineHasThem()
    {
        // A maximum of -1 means that it is not known yet.
        presetLimits({0, -1, 0, -1});
        TarnEdgesPage page(TarnApplicationFixture::pageServices());
        _engine->emitImage(liveImage(50, 1000));
        QVERIFY(lanes(page)->laneCoordinates().isEmpty());
        presetLimits({0, 300, 0, 300});
        // The second image has the same size as the first, so the limits must be read again
        // because they were missing, not because the size changed.
        _engine->emitImage(liveImage(50, 1000));
        // With 1000 columns the right limits 300 and 0 become 1000 - 300 = 700 and 1000 - 0 =
        // 1000.
        QCOMPARE(lanes(page)->laneCoordinates(), (QList<double>{0, 300, 700, 1000}));
        // A move of one lane writes that limit only.
        emit lanes(page)->laneCoordinatesChanged({0, 310, 700, 1000});
        QTRY_COMPARE(_engine->writes(), (Writes{{"leftEdgeMax", 310}}));
        // Gives a late write of the three unmoved limits time to show up.
        QTest::qWait(400);
        QCOMPARE(_engine->writes().size(), 1);
    }

    void lanesAreWrittenOnceAfterThePause()
    {
        TarnEdgesPage page(TarnApplicationFixture::pageServices());
        // Lets the pause run out and empties the list, so the count at the end comes from the drag
        // alone.
        QTest::qWait(400);
        _engine->clearWrites();
        // A drag: three moves in quick succession, fractional columns.
        emit lanes(page)->laneCoordinatesChanged({15.0, 100.0, 800.0, 950.0});
        emit lanes(page)->laneCoordinatesChanged({18.0, 100.1, 800.0, 950.0});
        emit lanes(page)->laneCoordinatesChanged({20.7, 100.2, 800.0, 950.5});
        // Half the pause after the last move: nothing may have been sent.
        QTest::qWait(150);
        QVERIFY(_engine->writes().isEmpty());
        // Each column truncated before the width is taken: 100.2 ends the range at 100.
        QTRY_COMPARE(limits(), (QList<int>{20, 100, 50, 200}));
        // All four limits differ from their presets, so each is written once, with the values of
        // the last move. On the right 950.5 is cut to 950 and gives 1000 - 950 = 50; subtracting
        // first would give 49.
        QCOMPARE(_engine->writes().size(), 4);
    }

    void laneButtonsFollowTheSelection()
    {
        TarnEdgesPage page(TarnApplicationFixture::pageServices());
        page.resize(1000, 400);
        page.show();
        // The click below needs a laid-out frame, as lanePositions() is used for widget
        // coordinates.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* left = page.findChild<QToolButton*>(QStringLiteral("_pbtnLeft"));
        auto* right = page.findChild<QToolButton*>(QStringLiteral("_pbtnRight"));
        QVERIFY(!left->isEnabled() && !right->isEnabled());
        TarnLanesFrame* frame = lanes(page);
        // Position 1 is the left maximum, the second of the four lanes; half the height keeps the
        // click inside the frame.
        QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->lanePositions().at(1), frame->height() / 2));
        QVERIFY(left->isEnabled() && right->isEnabled());
        right->click();
        right->click();
        // Each click moves the selected lane by one column: 200 + 2 = 202.
        QTRY_COMPARE(limits().at(1), 202);
        // No other limit was written. The number of writes is left open, since it depends on
        // whether both clicks fall within one pause.
        QCOMPARE(_engine->writesOf("leftEdgeMax").size(), _engine->writes().size());
    }

    void trackersBrightnessAndLines()
    {
        TarnEdgesPage page(TarnApplicationFixture::pageServices());
        auto* trackLeft = page.findChild<QPushButton*>(QStringLiteral("_pbtnTrackLeftEdge"));
        QVERIFY(trackLeft->isChecked());
        // The preset brightness of 1 means a darker product, 0 a brighter one.
        QVERIFY(page.findChild<QPushButton*>(QStringLiteral("_pbtnProductIsDarker"))->isChecked());
        trackLeft->click();
        // Read without waiting: the switches are written directly and not after the pause.
        QCOMPARE(_engine->property("leftEdgeTracked").toBool(), false);
        // That side's lines go at once; the search ranges stay.
        QVERIFY(!overlay<JivLineOverlay>(page, "leftEdgeLine")->isShown());
        QVERIFY(!overlay<JivLineOverlay>(page, "leftLimitLine")->isShown());
        QVERIFY(overlay<JivLineOverlay>(page, "rightEdgeLine")->isShown());
        QVERIFY(overlay<JivRectangleOverlay>(page, "leftSearchRect")->isShown());
        page.findChild<QPushButton*>(QStringLiteral("_pbtnProductIsBrighter"))->click();
        QCOMPARE(_engine->property("productBrightness").toInt(), 0);
        page.findChild<QPushButton*>(QStringLiteral("_pbtnProductIsDarker"))->click();
        QCOMPARE(_engine->property("productBrightness").toInt(), 1);

        // The inspected area of the live image: the edges found lie the margin outside it.
        _engine->emitImage(liveImage(500, 1000, 128, QRect(100, 0, 800, 500)));
        // The area covers columns 100 to 100 + 800 - 1 = 899. The lines run 50000 beyond the image
        // at both ends, so with 500 rows they stop at 50500. The left ones are still positioned
        // although tracking is off and they are hidden.
        QCOMPARE(overlay<JivLineOverlay>(page, "leftLimitLine")->line(), QLine(100, -50000, 100, 50500));
        QCOMPARE(overlay<JivLineOverlay>(page, "rightLimitLine")->line(), QLine(899, -50000, 899, 50500));
        // The margin of 20 lies outside the area: 100 - 20 = 80 on the left, 899 + 20 = 919 on the
        // right.
        QCOMPARE(overlay<JivLineOverlay>(page, "leftEdgeLine")->line(), QLine(80, -50000, 80, 50500));
        QCOMPARE(overlay<JivLineOverlay>(page, "rightEdgeLine")->line(), QLine(919, -50000, 919, 50500));

        // An image of another size reloads the switches from the engine.
        _engine->preset("rightEdgeTracked", false);
        _engine->emitImage(liveImage(400, 1000));
        QVERIFY(!page.findChild<QPushButton*>(QStringLiteral("_pbtnTrackRightEdge"))->isChecked());
        // No inspected area is given with this image, so the line stays where the previous one put
        // it. It still ends at 50500, although the image now has 400 rows.
        QCOMPARE(overlay<JivLineOverlay>(page, "leftEdgeLine")->line(), QLine(80, -50000, 80, 50500));
    }

    void marginDialog_data()
    {
        QTest::addColumn<bool>("imperial");
        QTest::addColumn<double>("entered");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("margin");
        // 1000 columns of 0.5 mm: at most a third, 166.7 mm.
        QTest::newRow("millimetres") << false << 25.0 << " mm" << 0 << 1000 * 0.5 / 3.0 << 1.0 << 50;
        // The entry is cut to the box's maximum. A third of 1000 columns is 333.3, so the margin
        // ends at 333.
        QTest::newRow("beyond a third") << false << 900.0 << " mm" << 0 << 1000 * 0.5 / 3.0 << 1.0 << 333;
        // 1 inch is 25.4 mm, and 25.4 / 0.5 = 50.8 is rounded to 51 columns. The maximum is
        // converted as well: 166.7 / 25.4 = 6.56 inches.
        QTest::newRow("inches") << true << 1.0 << " in" << 2 << 1000 * 0.5 / 3.0 / 25.4 << 0.1 << 51;
    }

    void marginDialog()
    {
        QFETCH(bool, imperial);
        QFETCH(double, entered);
        // Set before the page is built, so the units are right wherever the page reads the locale.
        if (imperial)
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        TarnEdgesPage page(TarnApplicationFixture::pageServices());
        QString suffix;
        // Not a possible number of decimals, so a handler that did not run cannot pass for a right
        // answer.
        int decimals = -1;
        double shownMaximum = 0.0;
        double step = 0.0;
        ModalDialogDriver driver;
        // Registered before the click, because the modal dialog keeps the click from returning
        // until it is closed. The handler runs during that time, so the locals it captures by
        // reference are still alive.
        driver.whenShown([&](QDialog* dialog) {
            auto* box = dialog->findChild<QDoubleSpinBox*>();
            suffix = box->suffix();
            decimals = box->decimals();
            shownMaximum = box->maximum();
            step = box->singleStep();
            box->setValue(entered);
            dialog->findChild<QPushButton*>(QStringLiteral("_pbtnOk"))->click();
        });
        page.findChild<QPushButton*>(QStringLiteral("_pbtnSafetyMargin"))->click();
        // Without this check a dialog that did not open would show up merely as wrong values
        // below.
        QVERIFY(driver.handled());
        QTEST(suffix, "suffix");
        QTEST(decimals, "decimals");
        QFETCH(double, maximum);
        // A double spin box rounds its maximum to its own decimals, so the expected value is
        // rounded alike: 166.67 becomes 167 without decimals and 6.56 with two.
        QCOMPARE(shownMaximum, QString::number(maximum, 'f', decimals).toDouble());
        QTEST(step, "step");
        QFETCH(int, margin);
        QCOMPARE(_engine->property("edgeSafetyMargin").toInt(), margin);
        // Whatever the unit entered, the button shows the resulting margin in columns too.
        QVERIFY(page.findChild<QPushButton*>(QStringLiteral("_pbtnSafetyMargin"))
                    ->text()
                    .endsWith(QStringLiteral("(%1 px)").arg(margin)));
    }

    // Works every kind of control after the engine has gone, both those that write at once and the
    // lanes that write later. Waiting 400 ms lets the delayed write come due while the page is
    // alive, and getting through it is the main point of the test.
    void pageOutlivesTheEngine()
    {
        TarnEdgesPage page(TarnApplicationFixture::pageServices());
        _fixture.application().disconnectFromServer();
        emit lanes(page)->laneCoordinatesChanged({15.0, 100.0, 800.0, 950.0});
        page.findChild<QPushButton*>(QStringLiteral("_pbtnTrackLeftEdge"))->click();
        page.findChild<QPushButton*>(QStringLiteral("_pbtnProductIsBrighter"))->click();
        QTest::qWait(400);
        // The page's actions must not have brought an engine back.
        QVERIFY(!HarnessEngine::current());
    }

private:
    // Changes what the engine reports without telling the page, which learns of it when it next
    // reads the limits.
    void presetLimits(const Limits& limits)
    {
        _engine->preset("leftEdgeMin", limits.leftMin);
        _engine->preset("leftEdgeMax", limits.leftMax);
        _engine->preset("rightEdgeMin", limits.rightMin);
        _engine->preset("rightEdgeMax", limits.rightMax);
    }

    // Reads the engine's current values, not the write list, in the order of limitNames; a value
    // that cannot be converted counts as 0.
    QList<int> limits() const
    {
        QList<int> values;
        for (const char* name : limitNames)
            values.append(_engine->property(name).toInt());
        return values;
    }

    // Both the source of the lane coordinates and the object whose change signal the tests emit in
    // place of a drag. Null if the page has no frame of this name.
    static TarnLanesFrame* lanes(const TarnEdgesPage& page)
    {
        return page.findChild<TarnLanesFrame*>(QStringLiteral("_pLanesFrame"));
    }

    // T must match the overlay's kind, lines for edges and limits, rectangles for the search
    // ranges; with the wrong one the search finds nothing and returns null.
    template<class T>
    static T* overlay(const TarnEdgesPage& page, const char* name)
    {
        return page.findChild<T*>(QLatin1String(name));
    }

    TarnApplicationFixture& _fixture;
    // Replaced by init() for each case; not to be used once a test has disconnected.
    HarnessEngine* _engine = nullptr;
};

// The fixture must come before the test object, which holds a reference to it, and so outlives it.
int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TestTarnEdgesPage test(fixture);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarnedgespage.moc"
