// The defect map widget: a product shown from the model (width, side edges, markers), live
// defects with their tooltips and the limit on open tooltips, the time budget of a live
// batch, released defects, the minimum-size pass, the view-mode buttons and their setting,
// the lanes exchanged with the engine and the rulers following the view. Screenshots of
// the map in each view mode.
#include "core/classification/tarnclassinfo.h"
#include "gui/defectmap/tarndefectmap.h"
#include "gui/defectmap/tarndefectmapdefectitem.h"
#include "gui/defectmap/tarndefectmapproductitem.h"
#include "gui/defectmap/tarndefectmapscene.h"
#include "gui/defectmap/tarndefectmaptooltipitem.h"
#include "gui/defectmap/tarndefectmapview.h"
#include "gui/toolkit/tarnlanesframe.h"
#include "platform/core/jivlog.h"
#include "core/observation/tarnimageobservation.h"
#include "gui/application/tarnapplication.h"
#include "gui/models/tarnobservationmodel.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/observationfeed.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/localescope.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "tests/support/testclock.h"
#include "gui/application/tarnclientsettings.h"
#include "platform/widgets/jivmeasurebar.h"

#include <QAbstractButton>
#include <QGraphicsSceneHoverEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using Defect = ObservationFeed::Placed;
using Edge = TarnDefectMapProductItem::Edge;

namespace {

QList<double> asDoubles(const QVariant& value)
{
    QList<double> result;
    for (const QVariant& each : value.toList())
        result.append(each.toDouble());
    return result;
}

// Places defects the same way on every run. Across the web x steps by 137 and wraps within 50 to
// 949; as 137 and 900 share no factor, no x comes twice in the first 900. Along the web each
// defect sits in the middle of its equal share of the length: 3 defects over 3000 stand at 500,
// 1500 and 2500. The classes alternate between 1 and 2, the two that init() defines.
QList<Defect> spread(int count, double length)
{
    QList<Defect> defects;
    for (int i = 0; i < count; ++i)
        defects.append(Defect{50.0 + (i * 137) % 900, length * (i + 0.5) / count, 4.0, 6.0, {1 + i % 2}});
    return defects;
}

} // namespace

// All tests share the one application fixture, while the engine connection and the map are made
// anew for each test and each data row, because QTest runs init() and cleanup() around every row.
class TstTarnDefectMap : public QObject
{
    Q_OBJECT

public:
    explicit TstTarnDefectMap(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    void init()
    {
        // A map stores its view mode when it is destroyed, so the map of the test before has left
        // a value here. It has to go before the next map is built and reads it.
        TarnClientSettings().remove(QStringLiteral("defectMapViewMode"));
        TarnClientSettings().remove(QStringLiteral("defectMapCustomRect"));
        _engine = _fixture.connectHarnessEngine();
        QVERIFY(_engine);
        // These two lanes are what a test finds when it presets none of its own; 250 and 500 come
        // back in the expectations below.
        _engine->preset("lanes", QVariantList{250.0, 500.0});
        // Tests that expect no writes, or exactly one, count from here.
        _engine->clearWrites();
        ObservationFeed::setDefectClasses(
            {{1, QColor(30, 90, 220), QStringLiteral("Hole")}, {2, QColor(230, 140, 0), QStringLiteral("Streak")}});
    }
    void cleanup()
    {
        // The map works on the model of the engine connection, so it is destroyed before that
        // connection is dropped.
        _map.reset();
        _fixture.application().disconnectFromServer();
    }

    void withoutAModelTheMapStaysEmpty()
    {
        // Undoes the connection made by init() before the map is built, so that makeMap() hands
        // the map what a disconnected application has for a model.
        _fixture.application().disconnectFromServer();
        makeMap();
        _map->setProduct(TarnProductIterator(), true);
        QVERIFY(!_map->scene()->currentProduct());
        QVERIFY(!_map->currentProduct().isValid());
    }

    // Widths and positions are cut toward zero; the first side edge also stands at y 0.
    void productIsShownWithItsEdgesAndDefects()
    {
        // The two coordinates of an edge are treated differently: along the web 99.99 is cut to
        // 99, across it 10.7 is rounded to 11 and 800.2 to 800.
        ObservationFeed::feed(_engine, {ObservationFeed::productShape(10, 10.0, 800.0),
                                    ObservationFeed::sideEdge(10, 99.99, 10.7, 800.2), // the edges are whole pixels: 11 and 800
                                    ObservationFeed::sideEdge(10, 300.0, 12.0, 799.0)});
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(10, {Defect{100.0, 50.0}, Defect{700.0, 250.0, 2.0, 80.0}}));
        ObservationFeed::setProductWidth(10, 812.9);
        makeMap();
        _map->setProduct(ObservationFeed::liveModel()->product(10), true);
        QCOMPARE(_map->scene()->sceneRect().width(), 812.0);
        // The 10 given with the product shape does not appear. Both entries at y 0 carry the 11
        // and 800 of the first side edge, and after them each side edge follows at its own
        // position.
        QCOMPARE(_map->scene()->productItem()->edges(), (QVector<Edge>{{0, 11, 800}, {0, 11, 800}, {99, 11, 800},
                                                                       {300, 12, 799}}));
        TarnDefectMapDefectItem* markers = _map->defectItem();
        QCOMPARE(markers->count(), 2);
        // The forced fit at the end of the showing made every marker at least 30 px.
        for (int marker = 0; marker < markers->count(); ++marker) {
            // The slack of 0.01 px takes up the rounding in dividing 30 by the scale and
            // multiplying by it again.
            QVERIFY(markers->markerRect(marker).width() * _map->view()->xScale() >= 29.99);
            QVERIFY(markers->markerRect(marker).height() * _map->view()->yScale() >= 29.99);
        }
        QCOMPARE(markers->markerPos(1).x(), 700.0);
        QCOMPARE(_map->scene()->sceneRect().height(), 330.0); // the second defect ends at 250 + 80
        // Defects that the model already holds when a product is shown get markers only. Tooltips
        // come with addDefects().
        QVERIFY(_map->tooltips().isEmpty());
        QCOMPARE(_map->currentProduct(), ObservationFeed::liveModel()->product(10));
        // The auto-scroll state follows the second argument of setProduct(); the next test passes
        // false and expects it off.
        QVERIFY(_map->view()->autoScrollState());
    }

    void productWithoutSideEdges_data()
    {
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QVector<Edge>>("edges");
        // With no side edge the borders come from the product shape, where 20.5 and 980.5 end up
        // as 20 and 980. They are repeated at the end edge, so the outline spans 0 to 5000.
        QTest::newRow("finished") << true << QVector<Edge>{{0, 20, 980}, {0, 20, 980}, {5000, 20, 980}};
        // Without an end edge the list stays empty, although the shape is known.
        QTest::newRow("unfinished") << false << QVector<Edge>{};
    }
    void productWithoutSideEdges()
    {
        QFETCH(bool, finished);
        QFETCH(QVector<Edge>, edges);
        QList<JivVariant> observations = {ObservationFeed::productShape(10, 20.5, 980.5)};
        observations += ObservationFeed::placedDefects(10, {Defect{10.0, 100.0}});
        if (finished)
            observations.append(ObservationFeed::endEdgeAt(10, 5000.0));
        ObservationFeed::feed(_engine, observations);
        ObservationFeed::setProductWidth(10, 1000.0);
        makeMap();
        _map->setProduct(ObservationFeed::liveModel()->product(10), false);
        QCOMPARE(_map->scene()->productItem()->edges(), edges);
        QVERIFY(!_map->view()->autoScrollState());
    }

    // Edges that were not found (NaN) are skipped; an unknown width gives no width.
    void missingEdgesAndWidthAreSkipped()
    {
        // No product width is fed in this test, so the map has to cope with an unknown width and a
        // missing right edge at once.
        ObservationFeed::feed(_engine, {ObservationFeed::sideEdge(10, 100.0, 10.0, NAN), ObservationFeed::sideEdge(10, 200.0, 11.0, 900.0)});
        makeMap();
        _map->setProduct(ObservationFeed::liveModel()->product(10), true);
        const QVector<Edge> edges = _map->scene()->productItem()->edges();
        // Converting NaN to an integer has no defined result in C++, so an edge that slipped
        // through could hold any number. The range check catches that for every entry, not just
        // the last.
        for (const Edge& edge : edges)
            QVERIFY(edge.right >= 0 && edge.right <= 1000);
        QCOMPARE(edges.last(), (Edge{200, 11, 900}));
    }

    void markersAndCardsFollowTheOutputAcknowledgement()
    {
        ObservationFeed::feed(_engine, {ObservationFeed::productShape(10, 0.0, 1000.0)});
        makeMap();
        _map->setProduct(ObservationFeed::liveModel()->product(10), true);
        Defect placed{100.0, 100.0};
        // Ties the defect to output 0, the one that the single-entry lists emitted below report
        // on.
        placed.outputs = {0};
        TarnImageObservation defect = ObservationFeed::placedDefect(10, 0, placed).value<TarnImageObservation>();
        // Dates the defect ten seconds back, so that it is older than the output states that
        // follow.
        defect.setTime(QDateTime::currentDateTimeUtc().addSecs(-10));
        ObservationFeed::feed(_engine, {ObservationFeed::variant(defect)});
        _map->addDefects(ObservationFeed::liveModel()->firstDefect(10));
        QCOMPARE(_map->tooltips().size(), 1);
        // Reads marker and tooltip together, so that each comparison below also demands that the
        // two agree.
        const auto states = [this] {
            return QList<int>{int(_map->defectItem()->acknowledgementState(0)),
                              int(_map->tooltips().first()->acknowledgementState())};
        };
        QCOMPARE(states(), (QList<int>{Tarn::AcknowledgementNotRequired, Tarn::AcknowledgementNotRequired}));
        _engine->emitOutputStates(QVariantList{3});
        // The engine's states take a while to reach the map, so this comparison retries while
        // events are processed. The acknowledgement after it acts within the call and is compared
        // directly.
        QTRY_COMPARE(states(), (QList<int>{Tarn::NotAcknowledged, Tarn::NotAcknowledged}));
        _fixture.application().acknowledgeOutputs();
        QCOMPARE(states(), (QList<int>{Tarn::Acknowledged, Tarn::Acknowledged}));
        // Without the service nothing waits.
        _engine->emitOutputStates(QVariantList{3});
        // Taking the service away resets both from Acknowledged to not required within the call.
        _map->setOutputAcknowledgement(nullptr);
        QCOMPARE(states(), (QList<int>{Tarn::AcknowledgementNotRequired, Tarn::AcknowledgementNotRequired}));
    }

    void liveDefectsOpenTooltipsAndTheOldestGo()
    {
        ObservationFeed::feed(_engine, {ObservationFeed::productShape(10, 0.0, 1000.0)});
        makeMap();
        _map->setProduct(ObservationFeed::liveModel()->product(10), true);
        // Fed after the product was shown: the map does not pick these up by itself, and
        // addDefects() then adds everything from the given iterator to the end.
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(10, spread(21, 20000.0)));
        QSignalSpy removed(_map.get(), &TarnDefectMap::tooltipRemoved);
        _map->addDefects(ObservationFeed::liveModel()->firstDefect(10));
        QCOMPARE(_map->defectItem()->count(), 21);
        QCOMPARE(_map->tooltips().size(), 21);
        // Stacking values are handed out in order of opening, here 0 to 20. The maximum of 21 is
        // thus one above the topmost tooltip, the value the next one gets.
        QCOMPARE(_map->tooltips().first()->z(), 0);
        QCOMPARE(_map->maxTooltipZValue(), 21);
        QVERIFY(removed.isEmpty());
        // The 22nd: the oldest goes.
        const QPointer<TarnDefectMapTooltipItem> oldest = _map->tooltips().first();
        // QPointer turns null when its item is deleted, which lets the test see exactly which
        // tooltip went.
        const QPointer<TarnDefectMapTooltipItem> second = _map->tooltips().at(1);
        // The last argument is the index of the first defect placed, so this one continues after 0
        // to 20. Passing lastDefect() below adds it alone.
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(10, {Defect{500.0, 21000.0}}, 21));
        _map->addDefects(ObservationFeed::liveModel()->lastDefect(10));
        QCOMPARE(_map->tooltips().size(), 21);
        QVERIFY(!oldest);
        QCOMPARE(removed.size(), 1);
        // The 23rd while the oldest is under the pointer: the second oldest goes instead.
        QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
        // The hover event goes straight to the item, so the test does not depend on where the real
        // pointer is.
        _map->scene()->sendEvent(second.data(), &enter);
        QVERIFY(second->isHovered());
        // After the first removal the list starts with the hovered tooltip, so position 1 holds
        // the next candidate for removal.
        const QPointer<TarnDefectMapTooltipItem> third = _map->tooltips().at(1);
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(10, {Defect{500.0, 22000.0}}, 22));
        _map->addDefects(ObservationFeed::liveModel()->lastDefect(10));
        QVERIFY(second);
        QVERIFY(!third);
        QCOMPARE(_map->tooltips().size(), 21);
        // A new product discards them all and restarts the stacking values.
        _map->setProduct(ObservationFeed::liveModel()->product(10), true);
        QVERIFY(_map->tooltips().isEmpty());
        QCOMPARE(_map->maxTooltipZValue(), 0);
    }

    // A batch longer than the tooltips kept: its newest 21 defects have tooltips, stacked
    // as if every defect had opened one; the older ones never had one to close.
    void longLiveBatchKeepsTheNewestTooltips()
    {
        ObservationFeed::feed(_engine, {ObservationFeed::productShape(10, 0.0, 1000.0)});
        makeMap();
        _map->setProduct(ObservationFeed::liveModel()->product(10), true);
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(10, spread(50, 20000.0)));
        QSignalSpy removed(_map.get(), &TarnDefectMap::tooltipRemoved);
        _map->addDefects(ObservationFeed::liveModel()->firstDefect(10));
        QCOMPARE(_map->defectItem()->count(), 50);
        const QList<TarnDefectMapTooltipItem*> tooltips = _map->tooltips();
        QCOMPARE(tooltips.size(), 21);
        for (int i = 0; i < tooltips.size(); ++i) {
            // Of 50 defects the first 29 are passed over, so the list runs from index 29 to 49.
            // The stacking values count the skipped ones too, which is why they equal the indexes
            // and the maximum ends at 50.
            QCOMPARE(tooltips.at(i)->defect()->index(), 29 + i);
            QCOMPARE(tooltips.at(i)->z(), 29 + i);
        }
        QCOMPARE(_map->maxTooltipZValue(), 50);
        QVERIFY(removed.isEmpty());
    }

    // A live batch after 21 tooltips: the first defect that opens a tooltip prunes the
    // oldest, which takes 900 ms; the warning is logged and the rest of the batch waits for
    // the next showing. A batch of 3 stops after its first defect. A batch of 23 stops after
    // its third, the first to open one: the two before it, which would have kept theirs,
    // open them then.
    void liveBatchStopsAfterItsTimeBudget_data()
    {
        QTest::addColumn<int>("batch");
        QTest::addColumn<int>("markers");
        QTest::addColumn<QList<int>>("newestTooltips");
        // 21 old markers and one new one make 22. Tooltip 0 is pruned for defect 21, leaving 1 to
        // 21, and the last three of these are 19, 20 and 21.
        QTest::newRow("3") << 3 << 22 << QList<int>{19, 20, 21};
        // The batch has the indexes 21 to 43, and its newest 21 start at 23. Defects 21 and 22 get
        // markers only, 23 opens a tooltip, prunes tooltip 0 and uses up the time: 24 markers.
        // Then 21 and 22 open theirs and push out 1 and 2, so the list is 3 to 20 followed by 23,
        // 21, 22.
        QTest::newRow("23") << 23 << 24 << QList<int>{23, 21, 22};
    }
    void liveBatchStopsAfterItsTimeBudget()
    {
        QFETCH(int, batch);
        ObservationFeed::feed(_engine, {ObservationFeed::productShape(10, 0.0, 1000.0)});
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(10, spread(21, 20000.0)));
        makeMap();
        _map->setProduct(ObservationFeed::liveModel()->product(10), true);
        // The showing opened no tooltips for these 21 defects, so they are opened here one by one,
        // through the meta-object by name. That fills the list to its limit, and the next tooltip
        // has to prune.
        for (TarnDefectIterator it = ObservationFeed::liveModel()->firstDefect(10); it.isValid(); ++it)
            QMetaObject::invokeMethod(_map.get(), "createTooltip", Q_ARG(QPointF, QPointF(500, 500)),
                                      Q_ARG(TarnDefectIterator, it));
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(10, spread(batch, 30000.0), 21));
        TestClock clock;
        // No real time is spent: the clock is moved on from within addDefects(), as the signal of
        // the pruned tooltip is delivered directly.
        connect(_map.get(), &TarnDefectMap::tooltipRemoved, this, [&clock] { clock.advanceMilliseconds(900); });
        // This also demands the warning: QTest fails the test if an announced message never comes.
        QTest::ignoreMessage(QtWarningMsg, "Adding defects took too long.");
        // Skips the 21 defects that already have markers, so the iterator starts at the first of
        // the batch.
        _map->addDefects(ObservationFeed::liveModel()->firstDefect(10) + 21);
        // The lambda refers to the clock on this stack frame, while the map lives on until
        // cleanup(). Without this a later removal would reach a clock that no longer exists.
        disconnect(_map.get(), &TarnDefectMap::tooltipRemoved, this, nullptr);
        QTEST(_map->defectItem()->count(), "markers");
        QList<int> shown;
        for (const TarnDefectMapTooltipItem* tooltip : _map->tooltips())
            shown.append(tooltip->defect()->index());
        // Both batches end with the list full, so mid(18) gives its last three entries in order of
        // opening.
        QCOMPARE(shown.size(), 21);
        QTEST(shown.mid(18), "newestTooltips");
    }

    // Markers of released defects go from the front of the list up to the first defect
    // the model still holds.
    void releasedDefectsLoseTheirMarkers()
    {
        auto* model = ObservationFeed::liveModel();
        // With room for 3 defects, the two fed further down make the model let go of older ones.
        model->setProperty("maxDefectsPerProduct", 3);
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(10, spread(3, 3000.0)));
        makeMap();
        _map->setProduct(model->product(10), true);
        TarnDefectMapDefectItem* markers = _map->defectItem();
        QCOMPARE(markers->count(), 3);
        _map->checkData(); // all held: nothing goes
        QCOMPARE(markers->count(), 3);
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(10, spread(2, 3000.0), 3));
        // How many defects the model releases at once is not assumed but counted from the front.
        // The limit of 3 keeps the loop within the existing markers.
        int released = 0;
        while (released < 3 && !markers->defect(released).isValid())
            ++released;
        QVERIFY(released > 0);
        // Positions are taken before the pass because the remaining markers move up in the list:
        // with 2 released, the marker then at 0 must stand where number 2 stood.
        QList<QPointF> places;
        for (int marker = 0; marker < markers->count(); ++marker)
            places.append(markers->markerPos(marker));
        _map->checkData();
        // The pass only removes. The two new defects get no markers from it, as addDefects() was
        // not called for them.
        QCOMPARE(markers->count(), 3 - released);
        for (int marker = 0; marker < markers->count(); ++marker) {
            QCOMPARE(markers->markerPos(marker), places.at(released + marker));
            QVERIFY(markers->defect(marker).isValid());
        }
    }

    // The pass over all markers runs when a scale moved by more than 5 % since the last pass.
    void minimumSizePassNeedsAClearChangeOfScale_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("resized");
        // Exactly 1.05 is still within the limit, whereas 0.95 is beyond it: seen from the smaller
        // scale the step is 1 / 0.95, about 1.053. Forcing runs the pass whatever the change.
        QTest::newRow("1.05") << 1.05 << false << false;
        QTest::newRow("0.95") << 0.95 << false << true;
        QTest::newRow("1.05 forced") << 1.05 << true << true;
    }
    void minimumSizePassNeedsAClearChangeOfScale()
    {
        QFETCH(double, factor);
        QFETCH(bool, force);
        QFETCH(bool, resized);
        // A defect of 1 by 1 is far below the minimum, so the 30 px alone decide the size of its
        // marker.
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(10, {Defect{10.0, 100.0, 1.0, 1.0}}));
        makeMap();
        // The showing ends with a forced fit, which made the last pass at the view's scales.
        _map->setProduct(ObservationFeed::liveModel()->product(10), true);
        TarnDefectMapDefectItem* markers = _map->defectItem();
        const double x = _map->view()->xScale();
        const double y = _map->view()->yScale();
        QCOMPARE(markers->markerRect(0).width(), 30.0 / x);
        // Only the map is told of the new scale; the view keeps its own. With y unchanged, x alone
        // decides whether the pass runs.
        QVERIFY(QMetaObject::invokeMethod(_map.get(), "viewScaleChanged", Q_ARG(double, x * factor), Q_ARG(double, y),
                                          Q_ARG(bool, force)));
        // A pass that ran leaves 30 px at the reported scale. One that did not leaves the width of
        // the last pass.
        QCOMPARE(markers->markerRect(0).width(), resized ? 30.0 / (x * factor) : 30.0 / x);
    }

    void viewModeButtonsFollowTheLocaleAndTheSetting_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("checked");
        const QLocale metric(QLocale::English, QLocale::Ireland);
        const QLocale imperial(QLocale::English, QLocale::UnitedStates);
        // The lengths are stored in millimetres: 500000 belongs to the button "500 m".
        QTest::newRow("metric") << metric << 500000
                                << QStringList{"Whole product", "100 m", "500 m", "1 km", "5 km", "10 km", "Custom"}
                                << "500 m";
        // No button in feet stands for exactly 500000, so "Custom" is checked, yet the view keeps
        // the stored length as its mode.
        QTest::newRow("imperial, metric length stored")
            << imperial << 500000
            << QStringList{"Whole product", "300 ft", "1,500 ft", "3,000 ft", "15,000 ft", "30,000 ft", "Custom"}
            << "Custom";
        QTest::newRow("nothing stored") << metric << -1
                                        << QStringList{"Whole product", "100 m", "500 m", "1 km", "5 km", "10 km",
                                                       "Custom"}
                                        << "Whole product";
    }
    void viewModeButtonsFollowTheLocaleAndTheSetting()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, stored);
        QFETCH(QStringList, texts);
        QFETCH(QString, checked);
        // Has to be in force before makeMap(), since the buttons are labelled for the locale the
        // map is made under.
        LocaleScope scope(locale);
        if (stored >= 0)
            TarnClientSettings().setValue(QStringLiteral("defectMapViewMode"), stored);
        makeMap();
        QStringList shown;
        const QList<QToolButton*> buttons =
            _map->findChild<QFrame*>(QStringLiteral("_pControlToolBar"))->findChildren<QToolButton*>();
        // The lanes button sits in the same tool bar but selects no view mode.
        for (QToolButton* button : buttons) {
            if (button->objectName() != QLatin1String("_pbtnLanes"))
                shown.append(button->text());
        }
        // findChildren() gives creation order: the form's buttons first.
        QCOMPARE(QSet<QString>(shown.begin(), shown.end()), QSet<QString>(texts.begin(), texts.end()));
        QCOMPARE(_map->viewModeButtons()->checkedButton()->text(), checked);
        // With nothing stored (-1) the mode is 0, the whole product.
        QCOMPARE(_map->view()->viewMode(), std::max(0, stored));
        // A click on a length button sets that mode; the destructor keeps it.
        _map->viewModeButtons()->button(1)->click();
        QCOMPARE(_map->view()->viewMode(), 1);
        // Destroys the map here rather than in cleanup(), because the setting is written by the
        // destructor and read on the next line.
        _map.reset();
        QCOMPARE(TarnClientSettings().value(QStringLiteral("defectMapViewMode")).toInt(), 1);
    }

    // Lanes come limited to the product width; the engine gets them only when the operator
    // edits them, not when the editor is merely shown.
    void lanesAreExchangedWithTheEngine()
    {
        // One value below zero, one that is no number and one far beyond any width. The text
        // becomes 0 and is sorted in after -5.
        _engine->preset("lanes", QVariantList{-5, 120.5, QStringLiteral("no number"), 1e9});
        ObservationFeed::feed(_engine, {ObservationFeed::productShape(10, 0.0, 1000.0)});
        ObservationFeed::setProductWidth(10, 1000.0);
        makeMap();
        // The editor keeps its lanes in order. No width yet: nothing is limited.
        QCOMPARE(_map->lanesFrame()->laneCoordinates(), (QList<double>{-5, 0, 120.5, 1e9}));
        _map->setProduct(ObservationFeed::liveModel()->product(10), true);
        // Once the width of 1000 is known, -5 is raised to 0 and 1e9 lowered to 1000. This is a
        // change of the display only; the engine is not written to.
        const QList<double> limited{0, 0, 120.5, 1000};
        QCOMPARE(_map->lanesFrame()->laneCoordinates(), limited);
        QVERIFY(_engine->writes().isEmpty());
        QToolButton* lanes = _map->findChild<QToolButton*>(QStringLiteral("_pbtnLanes"));
        lanes->click();
        QVERIFY(_map->lanesFrame()->isVisible());
        QVERIFY(_engine->writes().isEmpty());
        // An edit by the buttons under the editor.
        const int position = _map->lanesFrame()->lanePositions().at(2);
        QTest::mouseClick(_map->lanesFrame(), Qt::LeftButton, {}, QPoint(position, 10));
        QToolButton* right = _map->findChild<QToolButton*>(QStringLiteral("_pbtnRight"));
        QVERIFY(right->isEnabled());
        right->click();
        QCOMPARE(_engine->writesOf("lanes").size(), 1);
        // One click moves the lane by 1, from 120.5 to 121.5. The whole list is written, so the
        // limited values of the other lanes go to the engine with it.
        QCOMPARE(asDoubles(_engine->writesOf("lanes").last()), (QList<double>{0, 0, 121.5, 1000}));
        QVERIFY(!GuiScreenshot::save(_map.get(), QStringLiteral("defectmap-lanes")).isEmpty());
    }

    // Lanes the engine refuses: the operator is told its reason, and the editor shows the
    // engine's lanes again.
    void refusedLanesShowTheEnginesOwn()
    {
        ObservationFeed::feed(_engine, {ObservationFeed::productShape(10, 0.0, 1000.0)});
        ObservationFeed::setProductWidth(10, 1000.0);
        makeMap();
        _map->setProduct(ObservationFeed::liveModel()->product(10), true);
        _map->findChild<QToolButton*>(QStringLiteral("_pbtnLanes"))->click();
        const QString reason = QStringLiteral("lanes cannot be so: the marker has no lane there.");
        // Set only after the map has read its lanes and the editor is open, so that the edit below
        // is the first write to be refused.
        _engine->refuseWrites("lanes", reason);
        QSignalSpy messages(_map.get(), &TarnDefectMap::textMessage);
        const int position = _map->lanesFrame()->lanePositions().at(0);
        QTest::mouseClick(_map->lanesFrame(), Qt::LeftButton, {}, QPoint(position, 10));
        _map->findChild<QToolButton*>(QStringLiteral("_pbtnRight"))->click();
        // A refused write is not among the recorded ones. The reason arrives unchanged as the
        // first argument of the one message.
        QVERIFY(_engine->writesOf("lanes").isEmpty());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().at(0).toString(), reason);
        // The edit had moved the first lane off 250; the full list from the engine replaces it.
        QCOMPARE(_map->lanesFrame()->laneCoordinates(), (QList<double>{250.0, 500.0}));
    }

    void lanesBeforeAnyProductAreNeverWritten()
    {
        makeMap();
        // The editor has the engine's lanes even before a product is shown, and opening it must
        // not send them back.
        QCOMPARE(_map->lanesFrame()->laneCoordinates(), (QList<double>{250.0, 500.0}));
        _map->findChild<QToolButton*>(QStringLiteral("_pbtnLanes"))->click();
        QVERIFY(_map->lanesFrame()->isVisible());
        QVERIFY(_engine->writesOf("lanes").isEmpty());
    }

    // The rulers follow the map's zoom and, along the web, its scrolling.
    void rulersFollowTheView()
    {
        ObservationFeed::feed(_engine, {ObservationFeed::productShape(10, 30.0, 970.0)});
        ObservationFeed::setProductWidth(10, 1000.0);
        // The last of the 50 defects lies at 297000, so at a view length of 100000 there is plenty
        // left to scroll.
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(10, spread(50, 300000.0)));
        makeMap();
        _map->setProduct(ObservationFeed::liveModel()->product(10), false);
        auto* top = _map->findChild<JivMeasureBar*>(QStringLiteral("_pMeasureBarTop"));
        auto* left = _map->findChild<JivMeasureBar*>(QStringLiteral("_pMeasureBarLeft"));
        QVERIFY(top && left);
        _map->view()->setViewMode(100000);
        QCOMPARE(top->scale(), _map->view()->xScale());
        QCOMPARE(left->scale(), _map->view()->yScale());
        // Attached after the mode was set, so that it records only what moving the scroll bar
        // causes.
        QSignalSpy scrolled(_map->view(), &TarnDefectMapView::verticalStartPosChanged);
        QScrollBar* bar = _map->view()->verticalScrollBar();
        // The middle is counted from the minimum, as the range of a scroll bar need not start at
        // 0.
        bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) / 2);
        QVERIFY(!scrolled.isEmpty());
        QVERIFY(scrolled.last().at(0).toDouble() > 0.0);
        QCOMPARE(left->startPos(), scrolled.last().at(0).toDouble());
        // Changing back to the whole product checks that the rulers follow the zoom in both
        // directions.
        _map->view()->setViewMode(0);
        QCOMPARE(top->scale(), _map->view()->xScale());
        QCOMPARE(left->scale(), _map->view()->yScale());
    }

    void screenshotsOfEachMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("whole") << 0;
        QTest::newRow("length") << 100000;
        QTest::newRow("custom") << 1;
    }
    void screenshotsOfEachMode()
    {
        QFETCH(int, mode);
        QList<JivVariant> observations = {ObservationFeed::productShape(10, 30.0, 970.0)};
        // Gives the product slightly ragged borders: the left one runs through 30 to 36, the right
        // one through 970 down to 966. At y 6000, for instance, they are 33 and 968.
        for (int y = 0; y <= 300000; y += 2000)
            observations.append(ObservationFeed::sideEdge(10, y, 30.0 + (y / 2000) % 7, 970.0 - (y / 3000) % 5));
        ObservationFeed::feed(_engine, observations);
        ObservationFeed::setProductWidth(10, 1000.0);
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(10, spread(200, 300000.0)));
        makeMap();
        _map->setProduct(ObservationFeed::liveModel()->product(10), true);
        _map->view()->setViewMode(mode);
        // The 200 defects shown with the product have no tooltips, so this one, with index 200 and
        // both classes, opens the only tooltip in the picture.
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(10, {Defect{400.0, 299000.0, 30.0, 50.0, {1, 2}}}, 200));
        _map->addDefects(ObservationFeed::liveModel()->lastDefect(10));
        QCOMPARE(_map->tooltips().size(), 1);
        // The row's tag goes into the name, so each mode gets a picture of its own.
        const QString name = QStringLiteral("defectmap-mode-%1").arg(QTest::currentDataTag());
        QVERIFY(!GuiScreenshot::save(_map.get(), name).isEmpty());
    }

private:
    // Builds the map the way the tests need it: services first, then the model, then a fixed size,
    // so that scales and screenshots are the same on each run. It waits until the window is
    // exposed, because fitting, clicks and visibility checks need a map that is really on screen.
    // Tests call it after presetting the lanes and settings that the map reads, and before
    // setProduct().
    void makeMap()
    {
        _map = std::make_unique<TarnDefectMap>();
        _fixture.provide(_map.get());
        _map->setObservationModel(_fixture.application().engineConnection()->model());
        _map->resize(564, 426);
        _map->show();
        QVERIFY(QTest::qWaitForWindowExposed(_map.get()));
    }

    // Belongs to main() and outlives every test.
    TarnApplicationFixture& _fixture;
    // Not owned here; init() sets it anew for each row.
    HarnessEngine* _engine = nullptr;
    std::unique_ptr<TarnDefectMap> _map;
};

int main(int argc, char** argv)
{
    // The test object keeps a reference to the fixture, so the fixture is declared first and
    // destroyed last.
    TarnApplicationFixture fixture(argv[0]);
    TstTarnDefectMap test(fixture);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarndefectmap.moc"
