// The trend display widget: its settings (defaults, damaged values, class visibility
// kept between runs), the tool-button texts, the class buttons, the selection dialogs
// opened from the tool row, the product and lock states passed on to the view, and the
// rulers following it.
#include "core/classification/tarnclassinfo.h"
#include "gui/toolkit/tarnclassinfobutton.h"
#include "gui/trenddisplay/tarnmeasureselectiondialog.h"
#include "gui/trenddisplay/tarntrenddisplay.h"
#include "gui/trenddisplay/tarntrenddisplayview.h"
#include "gui/application/tarnapplication.h"
#include "gui/application/tarnclasscatalogue.h"
#include "gui/models/tarnobservationmodel.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/observationfeed.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "gui/application/tarnclientsettings.h"
#include "platform/widgets/jivmeasurebar.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using Defect = ObservationFeed::Placed;

namespace {

// Drops the four keys the display reads, so a test sees the defaults unless it stores values
// itself. This is needed before each test because a display writes its class states to the store
// when it is destroyed, and the next test would otherwise start with them.
void clearSettings()
{
    TarnClientSettings store;
    for (const char* key : {"trendDisplayXAxisLength", "trendDisplayYAxisLength", "trendDisplayMeasurementWindow",
                            "trendDisplayClassVisibleStates"})
        store.remove(QLatin1String(key));
}

// Searches the whole child tree by object name and gives null when no tool button has that name.
// Callers use the result directly, so a renamed button shows up as a crash here and not as a
// failed comparison.
QToolButton* toolButton(const TarnTrendDisplay& display, const char* name)
{
    return display.findChild<QToolButton*>(QLatin1String(name));
}

// The cast is unchecked: it relies on classButtons() holding TarnClassInfoButton objects behind
// the base pointer. The class id is separate from the button's own id(), which is its position in
// the row.
int classId(TarnPushButton* button)
{
    return static_cast<TarnClassInfoButton*>(button)->classId();
}

// Looks the class up in the view's list, not in the buttons, so it shows whether a toggle really
// arrived there.
bool visibleInView(const TarnTrendDisplay& display, int id)
{
    for (const auto& entry : display.view()->classList()) {
        if (entry.classId == id)
            return entry.visible;
    }
    // An id missing from the list also reads as hidden. A negated check therefore proves hiding
    // only when the class is known to be listed, for instance by the list's size.
    return false;
}

} // namespace

// Tests of the whole widget. Each one builds its own display on the stack, after any stored
// settings and mostly after the observations, so the display's destruction at the end of a scope
// is part of what can be tested.
class TstTarnTrendDisplay : public QObject
{
    Q_OBJECT

public:
    explicit TstTarnTrendDisplay(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // Runs before each test function and each data row. A failed QVERIFY in here makes Qt Test
    // skip the test function, so the tests can use _engine without checking it.
    void init()
    {
        clearSettings();
        _engine = _fixture.connectHarnessEngine();
        QVERIFY(_engine);
        // Classes 1 and 2 are the common starting point: with the entry for defects without a
        // class they give three buttons, at positions 0, 1 and 2 for the ids 1, 2 and -1.
        ObservationFeed::setDefectClasses({{1, Qt::red, {}}, {2, Qt::blue, {}}});
    }
    // The display is a local of the test function, so it is already gone when the connection is
    // closed here. The next init() connects again.
    void cleanup() { _fixture.application().disconnectFromServer(); }

    void emptyStoreGivesTheDefaults()
    {
        TarnTrendDisplay display;
        provide(display);
        QCOMPARE(display.view()->xAxisLength(), 100000);
        QCOMPARE(display.view()->yAxisLength(), 500);
        QCOMPARE(display.measurementWindow(), 100000);
        // The window is counted in bins of 5000 mm: 100000 / 5000 = 20.
        QCOMPARE(display.view()->windowBins(), 20);
        QCOMPARE(toolButton(display, "_pbtnXAxis")->text(), QStringLiteral("X axis\n100 m"));
        QCOMPARE(toolButton(display, "_pbtnYAxis")->text(), QStringLiteral("Y axis\n500"));
        QCOMPARE(toolButton(display, "_pbtnTrendType")->text(), QStringLiteral("Defects /\n100 m"));
        const QList<TarnPushButton*> buttons = display.classButtons();
        // Two classes plus the button for defects without a class, which comes last and has the id
        // -1.
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(classId(buttons.at(0)), 1);
        QCOMPARE(classId(buttons.at(2)), -1);
        for (int i = 0; i < buttons.size(); ++i) {
            QVERIFY(buttons.at(i)->checked());
            // The button id is the position in the row: the button of class 1 has the id 0, and
            // the one of class -1 has the id 2.
            QCOMPARE(buttons.at(i)->id(), i);
        }
    }

    void noClassesLeaveTheButtonOfDefectsWithoutAClass()
    {
        // Replaces the two classes set by init(). It has to come before the display is built, so
        // that the display starts with an empty list.
        ObservationFeed::setDefectClasses({});
        TarnTrendDisplay display;
        provide(display);
        QCOMPARE(display.classButtons().size(), 1);
        QCOMPARE(classId(display.classButtons().first()), -1);
    }

    // Each row holds three stored values, then the lengths and button texts they must lead to. The
    // values are QVariant so that a row can store a wrong type as well as a wrong number.
    void storedValuesAreAppliedAndDamagedOnesReplaced_data()
    {
        QTest::addColumn<QVariant>("xAxis");
        QTest::addColumn<QVariant>("yAxis");
        QTest::addColumn<QVariant>("window");
        QTest::addColumn<int>("expectedX");
        QTest::addColumn<int>("expectedY");
        QTest::addColumn<int>("expectedWindow");
        QTest::addColumn<QString>("xText");
        QTest::addColumn<QString>("yText");
        // Valid values differing from the defaults, so a display that ignored the store would
        // fail. The texts also cover the change of unit, 5000000 mm becoming 5 km, and the
        // thousands separator in 1,000.
        QTest::newRow("stored") << QVariant(5000000) << QVariant(1000) << QVariant(500000) << 5000000 << 1000
                                << 500000 << "X axis\n5 km" << "Y axis\n1,000";
        // Three kinds of damage, one per setting: zero, text that is no number, and 4999, which is
        // one short of a whole 5000 mm bin. Each setting falls back to its own default.
        QTest::newRow("damaged") << QVariant(0) << QVariant(QStringLiteral("many")) << QVariant(4999) << 100000
                                 << 500 << 100000 << "X axis\n100 m" << "Y axis\n500";
        // Minus 100000 has the size of a valid window, so this row fails if the sign is lost
        // before the range check.
        QTest::newRow("negative") << QVariant(-5) << QVariant(-1) << QVariant(-100000) << 100000 << 500 << 100000
                                  << "X axis\n100 m" << "Y axis\n500";
    }
    void storedValuesAreAppliedAndDamagedOnesReplaced()
    {
        QFETCH(QVariant, xAxis);
        QFETCH(QVariant, yAxis);
        QFETCH(QVariant, window);
        QFETCH(int, expectedX);
        QFETCH(int, expectedY);
        QFETCH(int, expectedWindow);
        QFETCH(QString, xText);
        QFETCH(QString, yText);
        {
            // The block ends the life of this store object before the display is built, so the
            // values are written first and the display reads them as it would after a restart.
            TarnClientSettings store;
            store.setValue(QStringLiteral("trendDisplayXAxisLength"), xAxis);
            store.setValue(QStringLiteral("trendDisplayYAxisLength"), yAxis);
            store.setValue(QStringLiteral("trendDisplayMeasurementWindow"), window);
        }
        TarnTrendDisplay display;
        provide(display);
        QCOMPARE(display.view()->xAxisLength(), expectedX);
        QCOMPARE(display.view()->yAxisLength(), expectedY);
        QCOMPARE(display.measurementWindow(), expectedWindow);
        QCOMPARE(toolButton(display, "_pbtnXAxis")->text(), xText);
        QCOMPARE(toolButton(display, "_pbtnYAxis")->text(), yText);
    }

    // A toggle reaches the view at once and the store only when the widget goes; ids
    // without a button are dropped.
    void classVisibilityIsKeptBetweenRuns()
    {
        // Class 2 is stored as hidden. Class 9 does not exist in this catalogue and stands for an
        // entry left over from another class list.
        TarnClientSettings().setValue(QStringLiteral("trendDisplayClassVisibleStates"),
                                      QVariantMap{{QStringLiteral("2"), false}, {QStringLiteral("9"), false}});
        {
            // The inner block exists to destroy the display before the store is read again below,
            // because the states are written at that moment.
            TarnTrendDisplay display;
            provide(display);
            // Class 1 has no stored entry, and a class without one starts visible.
            QVERIFY(visibleInView(display, 1));
            QVERIFY(!visibleInView(display, 2));
            QVERIFY(!display.classButtons().at(1)->checked());
            // Position 2 is the button of defects without a class, so the view is asked for id -1.
            display.classButtons().at(2)->setChecked(false);
            QVERIFY(!visibleInView(display, -1));
            display.classButtons().at(1)->setChecked(true);
            QVERIFY(visibleInView(display, 2));
            // The view already shows class 2 again while the store still says false, which proves
            // that toggling a button does not write.
            QCOMPARE(TarnClientSettings().value(QStringLiteral("trendDisplayClassVisibleStates")).toMap().value("2"),
                     QVariant(false));
        }
        // Now the display is gone. All three buttons have an entry, even class 1 that was never
        // toggled, and the entry for 9 has disappeared because the map is built from the existing
        // buttons.
        const QVariantMap stored = TarnClientSettings().value(QStringLiteral("trendDisplayClassVisibleStates")).toMap();
        QCOMPARE(stored, (QVariantMap{{QStringLiteral("1"), true}, {QStringLiteral("2"), true},
                                      {QStringLiteral("-1"), false}}));
    }

    // Other classes: buttons and graphs built anew, a known class keeps its state.
    void aNewCatalogueKeepsTheStatesOfItsClasses()
    {
        TarnTrendDisplay display;
        provide(display);
        // Started before the catalogue is exchanged, so that the isStarted() check further down
        // shows that rebuilding the graphs does not leave the view idle.
        display.start(true);
        display.classButtons().at(1)->setChecked(false);
        TarnClassCatalogue other;
        TarnClassInfo three;
        three.setClassId(3);
        // A copy of class 2 as the application knows it. It stands second there and will be first
        // in the new catalogue, so a state kept by position instead of by class id would end up on
        // the wrong button.
        const TarnClassInfo second = _fixture.application().classCatalogue()->classInfos(QStringLiteral("defect")).at(1);
        other.setClassInfos(QStringLiteral("defect"), {second, three});
        display.setClassCatalogue(&other);
        const QList<TarnPushButton*> buttons = display.classButtons();
        QCOMPARE(buttons.size(), 3);
        QCOMPARE((QList<int>{classId(buttons.at(0)), classId(buttons.at(1)), classId(buttons.at(2))}),
                 (QList<int>{2, 3, -1}));
        // Class 2 stays hidden although it moved from position 1 to 0. Class 3 was not known
        // before and starts visible, and -1 keeps its visible state.
        QCOMPARE((QList<bool>{buttons.at(0)->checked(), buttons.at(1)->checked(), buttons.at(2)->checked()}),
                 (QList<bool>{false, true, true}));
        QCOMPARE(display.view()->classList().size(), 3);
        QVERIFY(!visibleInView(display, 2));
        QVERIFY(visibleInView(display, 3));
        QVERIFY(display.view()->isStarted());
        // Toggles a newly built button, to prove that the new buttons are connected to the view as
        // the first ones were.
        display.classButtons().at(1)->setChecked(false);
        QVERIFY(!visibleInView(display, 3));
    }

    // Classes applied while connected: a new class gets its button and graph, its defects
    // leave the graph of defects without a class, and a browsing view stays where it was.
    void anAppliedClassListIsFollowed()
    {
        // Three products of 400000 mm make 1200000 mm, far more than the default X axis of 100000
        // mm. That leaves room to browse away from the newest end later in the test.
        for (Tarn::ProductId id : {1000, 2000, 3000})
            ObservationFeed::feed(_engine, {ObservationFeed::sideEdge(id, 400000, 10, 990)});
        // One defect of class 1 and two of class 3, all near the start of the newest product. Laid
        // end to end they lie just after 800000 mm, close enough to the newest end to be in the
        // count cache once the view has started.
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(
                                           3000, {Defect{100.0, 1000.0, 1.0, 1.0, {1}}, Defect{100.0, 2000.0, 1.0, 1.0, {3}},
                                                  Defect{100.0, 3000.0, 1.0, 1.0, {3}}}));
        TarnClassInfo one;
        one.setClassId(1);
        one.setColor(Qt::red);
        TarnClassInfo three;
        three.setClassId(3);
        three.setColor(Qt::green);
        TarnClassCatalogue catalogue;
        // Class 3 is left out at first, so its two defects have to be counted in the row of
        // defects without a class.
        catalogue.setClassInfos(QStringLiteral("defect"), {one});
        TarnTrendDisplay display;
        provide(display);
        // Comes after provide(), so the local catalogue replaces the one given by the fixture.
        display.setClassCatalogue(&catalogue);
        display.start(true);
        TarnTrendDisplayView* view = display.view();
        // Adds up one class over the whole cache. The row is looked up on each call because it
        // moves when the class list changes: -1 is row 1 with one class and row 2 with two. An
        // unknown id yields the last row, so ask for a class only once it is listed.
        const auto counted = [view](int id) {
            int sum = 0;
            const int row = view->defectClassListIndex(id);
            for (int column = 0; column < view->countCache().columns(); ++column)
                sum += view->countCache()(row, column);
            return sum;
        };
        QCOMPARE(counted(-1), 2);

        // The catalogue object stays the same and only its content changes. Nothing is handed to
        // the display again, so it has to notice the change by itself.
        catalogue.setClassInfos(QStringLiteral("defect"), {one, three});
        QCOMPARE(display.classButtons().size(), 3);
        QCOMPARE(classId(display.classButtons().at(1)), 3);
        QCOMPARE(view->classList().size(), 3);
        QVERIFY(view->isStarted());
        QVERIFY(view->autoScrollState());
        // The defects must be counted anew and not just given an empty new row: two move from -1
        // to class 3, and the one of class 1 stays where it was.
        QCOMPARE(counted(3), 2);
        QCOMPARE(counted(-1), 0);
        QCOMPARE(counted(1), 1);

        QScrollBar* bar = display.findChild<QScrollBar*>();
        // Moving the bar to its start shows the oldest product and switches auto scroll off, which
        // is the browsing state the next change must not disturb.
        bar->setValue(0);
        QVERIFY(!view->autoScrollState());
        // Removing class 1 rebuilds the graphs once more. A rebuild that simply restarted the view
        // would jump to the newest end and turn auto scroll on again.
        catalogue.setClassInfos(QStringLiteral("defect"), {three});
        QCOMPARE(view->classList().size(), 2);
        QCOMPARE(view->startPosition(), 0.0);
        QCOMPARE(bar->value(), 0);
        QVERIFY(!view->autoScrollState());
    }

    // The choice is an index into the dialog's buttons, not a length: on the X axis index 2 is 1
    // km, on the Y axis index 7 is 10,000.
    void toolButtonsOpenTheDialogs_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("choice"); // -1: closed without a choice
        QTest::addColumn<QString>("text");
        QTest::newRow("x, 1 km") << "_pbtnXAxis" << 2 << "X axis\n1 km";
        // Closing without a choice must leave the default text, which is known here because init()
        // cleared the store.
        QTest::newRow("x, closed") << "_pbtnXAxis" << -1 << "X axis\n100 m";
        QTest::newRow("y, 10000") << "_pbtnYAxis" << 7 << "Y axis\n10,000";
        QTest::newRow("window, 50 m") << "_pbtnTrendType" << 0 << "Defects /\n50 m";
    }
    void toolButtonsOpenTheDialogs()
    {
        QFETCH(QString, button);
        QFETCH(int, choice);
        QFETCH(QString, text);
        TarnTrendDisplay display;
        provide(display);
        // The display is given a size and shown so that the tool button has a real place to
        // receive the mouse click.
        display.resize(531, 413);
        display.show();
        QToolButton* tool = toolButton(display, qPrintable(button));
        QString title;
        // Starts at an impossible value, so the check after the click fails if the dialog never
        // reported the length currently set.
        int preselected = -1;
        ModalDialogDriver driver;
        // Registered before the click, since the dialog has to be answered while it is open. A
        // QVERIFY in the lambda leaves the lambda and not the test, which is why the title and the
        // preselected value are checked again outside it.
        driver.whenShown([&](QDialog* shown) {
            auto* dialog = qobject_cast<TarnMeasureSelectionDialog*>(shown);
            QVERIFY(dialog);
            title = dialog->title();
            preselected = dialog->measure();
            if (choice >= 0)
                QTest::mouseClick(dialog->buttons().at(choice), Qt::LeftButton);
            else
                dialog->reject();
        });
        QTest::mouseClick(tool, Qt::LeftButton);
        QVERIFY(driver.handled());
        QVERIFY(!title.isEmpty());
        QVERIFY(preselected > 0);
        QCOMPARE(tool->text(), text);
        // The button must not stay pressed in after the dialog has closed, whether or not a choice
        // was made.
        QVERIFY(!tool->isChecked());
    }

    void lockDecidesWhetherTheProductIsShown()
    {
        const QList<Tarn::ProductId> ids = {1000, 2000, 3000};
        for (Tarn::ProductId id : ids)
            ObservationFeed::feed(_engine, {ObservationFeed::sideEdge(id, 400000, 10, 990)});
        TarnTrendDisplay display;
        provide(display);
        // Both spies are created before start(), so they would also record signals sent by
        // starting, by setProduct() or by setLockState().
        QSignalSpy autoScroll(&display, &TarnTrendDisplay::autoScrollStateChanged);
        QSignalSpy product(&display, &TarnTrendDisplay::productChanged);
        display.start(true);
        QVERIFY(display.view()->isStarted());
        QCOMPARE(display.view()->currentProduct(), Tarn::ProductId(3000));
        // With the lock on, the given product is ignored and the view stays at the newest one. The
        // same call with false moves to product 1000 and ends auto scroll.
        display.setProduct(ObservationFeed::liveModel()->product(1000), true);
        QCOMPARE(display.view()->currentProduct(), Tarn::ProductId(3000));
        QVERIFY(display.view()->autoScrollState());
        display.setProduct(ObservationFeed::liveModel()->product(1000), false);
        QCOMPARE(display.view()->currentProduct(), Tarn::ProductId(1000));
        QVERIFY(!display.view()->autoScrollState());
        // Turning the lock on is enough to return to the newest product; no product has to be
        // passed.
        display.setLockState(true);
        QCOMPARE(display.view()->currentProduct(), Tarn::ProductId(3000));
        // The view's own signals reach the page through the widget.
        display.findChild<QScrollBar*>()->setValue(0);
        // Exactly one signal each, although the shown product had changed twice before. Moves made
        // by calls are not reported, and only the bar's move is, so a page that reacts to these
        // signals does not get its own requests back.
        QCOMPARE(autoScroll.size(), 1);
        QCOMPARE(product.size(), 1);
        display.clear();
        QVERIFY(!display.view()->isStarted());
        QCOMPARE(display.view()->productList().size(), 0);
    }

    // The rulers follow the view: the counts axis its Y axis length, the length axis its
    // scrolling, both its scales.
    void rulersFollowTheView()
    {
        for (Tarn::ProductId id : {1000, 2000, 3000})
            ObservationFeed::feed(_engine, {ObservationFeed::sideEdge(id, 400000, 10, 990)});
        // Has to be stored before the display is built. The value differs from the default of 500,
        // so the ruler check below cannot pass by chance.
        TarnClientSettings().setValue(QStringLiteral("trendDisplayYAxisLength"), 100);
        TarnTrendDisplay display;
        provide(display);
        display.resize(531, 413);
        display.show();
        // The scales depend on the size of the laid out view, so they are compared only after the
        // window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        display.start(true);
        auto* horizontal = display.findChild<JivMeasureBar*>(QStringLiteral("_pMeasureBarHorizontal"));
        auto* vertical = display.findChild<JivMeasureBar*>(QStringLiteral("_pMeasureBarVertical"));
        QVERIFY(horizontal && vertical);
        // The counts ruler starts at minus the Y axis length: 100 gives -100.
        QCOMPARE(vertical->startPos(), -100.0);
        QCOMPARE(horizontal->scale(), display.view()->xScale());
        QCOMPARE(vertical->scale(), display.view()->yScale());
        // Kept to prove that the ruler moves. Comparing ruler and view alone would also pass if
        // neither had changed.
        const double newest = horizontal->startPos();
        QCOMPARE(newest, display.view()->horizontalStartPos());
        display.findChild<QScrollBar*>()->setValue(0);
        QCOMPARE(horizontal->startPos(), display.view()->horizontalStartPos());
        QVERIFY(horizontal->startPos() != newest);
        display.resize(400, 300);
        // Lets pending events run, so that the resize has reached the view and both rulers before
        // their scales are compared.
        QTest::qWait(0);
        QCOMPARE(horizontal->scale(), display.view()->xScale());
        QCOMPARE(vertical->scale(), display.view()->yScale());
    }

    void screenshot()
    {
        QList<Defect> defects;
        // Spreads the defects unevenly but repeatably, so the picture is the same in each run. For
        // i = 27 the position is 27000 + 37 * 6 * 5 = 28110. Every third defect gets class 2, the
        // others class 1.
        for (int i = 0; i < 300; ++i)
            defects.append(Defect{100.0, 1000.0 * i + 37.0 * (i % 7) * (i % 11), 1.0, 1.0, {1 + (i % 3 == 0)}});
        ObservationFeed::feed(_engine, {ObservationFeed::sideEdge(1000, 180000, 10, 990)});
        // Takes the first 180 of the 300, the part that fits on a product of 180000 mm; the last
        // one lies at 179444.
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(1000, defects.mid(0, 180)));
        ObservationFeed::feed(_engine, {ObservationFeed::sideEdge(2000, 120000, 10, 990)});
        QList<Defect> later;
        for (int i = 0; i < 120; ++i)
            later.append(Defect{100.0, 1000.0 * i, 1.0, 1.0, {i % 4 ? 2 : 1}});
        // Numbering starts at 200, beyond the 180 defects already fed, so that the two groups do
        // not share indexes. Here every fourth defect is of class 1 and the rest of class 2.
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(2000, later, 200));
        TarnClientSettings().setValue(QStringLiteral("trendDisplayYAxisLength"), 100);
        TarnClientSettings().setValue(QStringLiteral("trendDisplayXAxisLength"), 500000);
        TarnTrendDisplay display;
        provide(display);
        display.resize(531, 413);
        display.start(true);
        QVERIFY(!GuiScreenshot::save(&display, QStringLiteral("trenddisplay")).isEmpty());
        // An X axis of 500000 mm gives 500000 / 5000 = 100 columns. The products cover just 300000
        // mm, and the matrix still spans the full axis.
        QVERIFY(display.view()->graphMatrix().columns() == 100);
    }

private:
    // The services and the model, as the supervision page gives them.
    void provide(TarnTrendDisplay& display)
    {
        _fixture.provide(&display);
        // Takes the model of the current connection, so it must run after init() has connected and
        // before start().
        display.setObservationModel(_fixture.application().engineConnection()->model());
    }

    // Owned by main() and shared by all tests, while the connection is renewed for each one.
    TarnApplicationFixture& _fixture;
    HarnessEngine* _engine = nullptr;
};

// Written by hand because the test object needs the fixture in its constructor. The fixture comes
// first, as widgets need a running application, and is destroyed last.
int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnTrendDisplay test(fixture);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarntrenddisplay.moc"
