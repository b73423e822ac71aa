// The product information panel: live mode and browsing with the signals the supervision
// views follow, the figures of finished and unfinished products, class rows with their
// window counts and following the class catalogue, the shown product deleted from the
// model, no model and a deleted model.
#include "gui/application/tarnapplication.h"
#include "gui/application/tarnclasscatalogue.h"
#include "gui/toolkit/tarnclasslabel.h"
#include "gui/views/tarnproductinfowidget.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnproductobservation.h"
#include "core/observation/tarnsideedgeobservation.h"
#include "core/tarnproductid.h"
#include "core/tarnunits.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "gui/models/tarnobservationmodel.h"
#include "tests/support/tarngui/observationfeed.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Finds the label by object name, at any depth. A missing one yields "<missing name>" instead of
// an empty string, so a renamed label cannot pass where a test expects empty text, and the failure
// message names it.
QString text(QWidget* panel, const char* name)
{
    QLabel* label = panel->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// Returns null when no tool button has this object name. The tests click and query the result
// directly, so the names used here must match those in the panel.
QToolButton* button(QWidget* panel, const char* name)
{
    return panel->findChild<QToolButton*>(QLatin1String(name));
}

// A product's summary as the model receives it: widths and margins in mm, density per m², and
// pairs of class id and count. The total is set apart from the class counts and may exceed their
// sum; with 6 in all and {1, 3}, {2, 1}, two defects belong to no listed class.
JivVariant summary(int product, double meanWidth, double left, double right, double density, int count,
                   const QList<QPair<int, int>>& perClass = {})
{
    TarnProductObservation observation(ObservationFeed::productId(product));
    observation.setIndex(0);
    observation.setData(Tarn::MeanProductWidthRole, JivVariant(meanWidth));
    observation.setData(Tarn::LeftSafetyMarginRole, JivVariant(left));
    observation.setData(Tarn::RightSafetyMarginRole, JivVariant(right));
    observation.setData(Tarn::MeanDefectDensityRole, JivVariant(density));
    observation.setDefectCount(count);
    for (const auto& [classId, n] : perClass)
        observation.setDefectCount(classId, n);
    return JivVariant::fromValue(observation, Tarn::ProductObservation);
}

// The end of a product after its start, at this length (1 mm per row).
JivVariant endEdge(int product, int seconds, unsigned mm)
{
    TarnEndEdgeObservation observation(TarnEndEdgeObservation::EndEdge, mm);
    observation.setProductId(ObservationFeed::productId(product));
    observation.setIndex(0);
    observation.setYResolution(1.0);
    // The product id converts to the product's start time, so the seconds added here are exactly
    // the duration the panel should work out.
    observation.setTime(Tarn::toDateTime(ObservationFeed::productId(product)).addSecs(seconds));
    return JivVariant::fromValue(observation, Tarn::EndEdgeObservation);
}

// A defect of the classes given, at this position along the product (1 mm per row).
ObservationFeed::Defect classified(int product, int index, int classId, unsigned mm)
{
    ObservationFeed::Defect spec;
    spec.product = product;
    spec.index = index;
    spec.resolution = 1.0;
    spec.y = mm;
    spec.classes = {classId};
    return spec;
}

// Class ids of the rows in use, in the order the labels are found as children. It asks isHidden()
// and not isVisible() because the panel is not shown by these tests: a child of an unshown window
// is never visible, but it is hidden only if hidden explicitly.
QStringList shownRows(QWidget* panel)
{
    QStringList rows;
    for (TarnClassLabel* label : panel->findChildren<TarnClassLabel*>())
        if (!label->isHidden())
            rows.append(QString::number(label->classId()));
    return rows;
}

TarnClassInfo classInfo(int id, const char* name, QColor color)
{
    TarnClassInfo info;
    info.setName(QLatin1String(name));
    info.setClassId(id);
    info.setColor(color);
    return info;
}

// "total/window" of the class row of classId.
QString counts(QWidget* panel, int classId)
{
    auto* grid = panel->findChild<QGridLayout*>(QStringLiteral("_pGridLayout"));
    // Hidden rows are searched too, unlike in shownRows(). That is how a test can read "0/0" from
    // an undefined row that is no longer displayed.
    for (TarnClassLabel* label : panel->findChildren<TarnClassLabel*>()) {
        if (label->classId() != classId)
            continue;
        int row = 0;
        int column = 0;
        int rows = 0;
        int columns = 0;
        // The grid row is looked up from the label because it shifts when classes come or go.
        // Column 1 of that row holds the total, column 2 the count in the window.
        grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
        return static_cast<QLabel*>(grid->itemAtPosition(row, 1)->widget())->text() + QLatin1Char('/')
               + static_cast<QLabel*>(grid->itemAtPosition(row, 2)->widget())->text();
    }
    return QStringLiteral("<no row>");
}

} // namespace

// Each test that needs a model or a panel builds its own, feeds observations into the model and
// reads the panel's labels, buttons and signals. The shared state is the fixture, with the class
// catalogue that initTestCase() fills. Most results are checked straight after the feed, so the
// model has to notify the panel synchronously; only the deletion of an old product is waited for.
class TstTarnProductInfoWidget : public QObject
{
    Q_OBJECT

public:
    explicit TstTarnProductInfoWidget(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // Qt Test runs this before the other slots. Ids 1 and 2 are the known classes; a panel sees
    // them only once the fixture provides for it. Id 7, used by some defects below, is left out so
    // that it counts as undefined.
    void initTestCase()
    {
        const TarnClassInfo hole = classInfo(1, "Hole", Qt::red);
        const TarnClassInfo spot = classInfo(2, "Spot", Qt::blue);
        _fixture.application().classCatalogue()->setClassInfos(QStringLiteral("defect"), {hole, spot});
    }

    // The rows cover the edges of the format: 3661 s is 3600 + 60 + 1, one in each field; 360000 s
    // is 100 hours, so hours neither wrap at 24 nor stop at two digits; a negative duration is
    // shown as zero.
    void durations_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        QTest::newRow("each field") << qint64(3661) << "01:01:01";
        QTest::newRow("a hundred hours") << qint64(360000) << "100:00:00";
        QTest::newRow("negative") << qint64(-1) << "00:00:00";
    }

    void durations()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(TarnProductInfoWidget::formatDuration(seconds), text);
    }

    void liveFollowsTheNewestProductAndBrowsingLeavesIt()
    {
        // The model is declared before the panel and so is destroyed after it; the panel never
        // outlives its model here. noModelAndADeletedModel() covers the opposite order.
        TarnObservationModel model;
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 1));
        TarnProductInfoWidget panel;
        QSignalSpy changed(&panel, &TarnProductInfoWidget::productChanged);
        // Both spies exist before the model is set, because setting it already announces the first
        // product.
        QSignalSpy lock(&panel, &TarnProductInfoWidget::lockStateChanged);
        panel.setObservationModel(&model);
        QCOMPARE(changed.count(), 1);
        // The second argument of productChanged tells whether the panel is live: true here, false
        // once the user browses back.
        QCOMPARE(changed.last().at(1).toBool(), true);
        QVERIFY(panel.isLocked());
        QCOMPARE(text(&panel, "_plblTitle"), QStringLiteral("Current product"));
        ObservationFeed::feed(&model, ObservationFeed::defects(1, 1));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(panel.currentProduct()->productId(), ObservationFeed::productId(1));
        QVERIFY(button(&panel, "_pbtnPrevious")->isEnabled());
        // Product 1 is the newest, so there is nothing to go on to; Next becomes available only
        // when a later product exists.
        QVERIFY(!button(&panel, "_pbtnNext")->isEnabled());

        // Going back leaves live mode by itself. This is the third productChanged, after the one
        // for the model and the one for product 1.
        button(&panel, "_pbtnPrevious")->click();
        QVERIFY(!panel.isLocked());
        QCOMPARE(changed.last().at(1).toBool(), false);
        QCOMPARE(panel.currentProduct()->productId(), ObservationFeed::productId(0));
        // A product start while browsing keeps the product; only the buttons follow.
        ObservationFeed::feed(&model, ObservationFeed::defects(2, 1));
        QCOMPARE(panel.currentProduct()->productId(), ObservationFeed::productId(0));
        QCOMPARE(changed.count(), 3);
        QVERIFY(button(&panel, "_pbtnNext")->isEnabled());

        // Going live jumps straight to the newest product, 2, passing over 1. The lock count of 1
        // also shows that leaving live mode through Previous sent no lockStateChanged: only this
        // click did.
        button(&panel, "_pbtnLock")->click();
        QCOMPARE(lock.count(), 1);
        QCOMPARE(lock.last().at(0).toBool(), true);
        QCOMPARE(changed.count(), 4);
        QCOMPARE(panel.currentProduct()->productId(), ObservationFeed::productId(2));
        // A view that stops scrolling unchecks Live and nothing else.
        panel.setAutoScrollState(false);
        QVERIFY(!panel.isLocked());
        QCOMPARE(changed.count(), 4);
        QCOMPARE(lock.count(), 1);
    }

    void newObservationsArePassedOnOnlyForTheNewestProduct()
    {
        TarnObservationModel model;
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 1));
        ObservationFeed::feed(&model, ObservationFeed::defects(1, 1));
        TarnProductInfoWidget panel;
        panel.setObservationModel(&model);
        QSignalSpy defects(&panel, &TarnProductInfoWidget::defectsAdded);
        QSignalSpy data(&panel, &TarnProductInfoWidget::dataChanged);
        // The third argument is the index of the first defect, so this adds defect 1 to product 1,
        // which already has defect 0. The signal must carry the new defect, not the earlier one.
        ObservationFeed::feed(&model, ObservationFeed::defects(1, 1, 1));
        QCOMPARE(defects.count(), 1);
        QCOMPARE(defects.at(0).at(0).value<TarnDefectIterator>()->index(), 1);
        // With the older product shown, a defect that arrives for product 1 must not be passed on,
        // so the count stays at 1.
        panel.setProduct(model.firstProduct(), false, true);
        ObservationFeed::feed(&model, ObservationFeed::defects(1, 1, 2));
        QCOMPARE(defects.count(), 1);
        // Observations removed from the shown product ask the view to reload.
        model.setProperty("maxDefectsPerProduct", 0);
        // The panel returns to product 1 before the feed, since only removals from the product it
        // shows concern it. With a limit of 0 defects per product, the next feed makes the model
        // drop observations.
        panel.setProduct(model.lastProduct(), true, false);
        ObservationFeed::feed(&model, ObservationFeed::defects(1, 1, 3));
        QVERIFY(data.count() >= 1);
    }

    void aFinishedProductsFigures()
    {
        TarnObservationModel model;
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{classified(0, 0, 1, 1000)});
        // The summary states 3 defects although only one was fed. The rate of 6.00 expected below
        // therefore proves that the panel takes the total from the product; counting the defects
        // it holds would give 2.00.
        ObservationFeed::feed(&model, QList<JivVariant>{summary(0, 1000.0, 10.0, 20.0, 0.5, 3), endEdge(0, 3725, 50000)});
        TarnProductInfoWidget panel;
        panel.setObservationModel(&model);
        QCOMPARE(text(&panel, "_plblTitle"), QStringLiteral("Finished product"));
        QCOMPARE(text(&panel, "_plblLength"), Tarn::lengthToString(50000.0, -1));
        // The full width is the mean effective width plus both margins: 1000 + 10 + 20 = 1030 mm.
        QCOMPARE(text(&panel, "_plblWidth"), Tarn::lengthToString(1030.0, -1));
        QCOMPARE(text(&panel, "_plblIgnoredMargins"),
                 Tarn::lengthToString(10.0, -1) + QStringLiteral(" / ") + Tarn::lengthToString(20.0, -1));
        QCOMPARE(text(&panel, "_plblEffectiveWidth"), Tarn::lengthToString(1000.0, -1));
        // 3725 s is 3600 + 2 × 60 + 5.
        QCOMPARE(text(&panel, "_plblDuration"), QStringLiteral("01:02:05"));
        QCOMPARE(text(&panel, "_plblCurrentSpeed"), QStringLiteral("Finished product"));
        // Mean speed is length over duration, 50000 mm in 3725 s, about 13.4 mm/s. A finished
        // product has no current speed, so that label repeats the title text instead.
        QCOMPARE(text(&panel, "_plblMeanSpeed"), Tarn::speedToString(50000.0 / 3725.0));
        // 3 defects in 50 m: 6 per 100 m; 0.5 per m² is 50 per 100 m².
        QCOMPARE(text(&panel, "_plblDefectsPerLength"), QStringLiteral("6.00"));
        QCOMPARE(text(&panel, "_plblDefectsPerArea"), QStringLiteral("50.00"));
        QCOMPARE(text(&panel, "_plblProductCode"), Tarn::toString(ObservationFeed::productId(0)));
        QCOMPARE(text(&panel, "_plblTitleLastNMeters"), QStringLiteral("100 m"));
        QCOMPARE(text(&panel, "_plblDefectsPerLengthTitle"), QStringLiteral("Defects/100 m"));
        // The expected text is built with the same locale and local time zone as the machine
        // running the test, so it holds whatever those settings are.
        QCOMPARE(text(&panel, "_plblEndTime"),
                 QLocale().toString(Tarn::toDateTime(ObservationFeed::productId(0)).addSecs(3725).toLocalTime(),
                                    QLocale::ShortFormat));
    }

    void classRowsCountTheWindow()
    {
        TarnObservationModel model;
        // 150 m of product; the window is its last 100 m, from 50 m on.
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{classified(0, 0, 1, 10000), classified(0, 1, 1, 60000),
                                               classified(0, 2, 2, 70000), classified(0, 3, 7, 80000)});
        // Of the 6 defects, 3 are Hole and 1 is Spot, which leaves 2 for undefined. The end edge
        // at 150000 mm fixes where the last 100 m begin.
        ObservationFeed::feed(&model, QList<JivVariant>{summary(0, 1000.0, 0.0, 0.0, 0.0, 6, {{1, 3}, {2, 1}}), endEdge(0, 100, 150000)});
        TarnProductInfoWidget panel;
        // Without the classes, all go under undefined.
        panel.setObservationModel(&model);
        QCOMPARE(shownRows(&panel), QStringList{"-1"});
        QCOMPARE(text(&panel, "_plblTotalDefectCount"), QStringLiteral("6"));
        _fixture.provide(&panel);
        // Rows: Hole (1), Spot (2), undefined (-1); totals from the product, window from the walk.
        QCOMPARE(shownRows(&panel), (QStringList{"1", "2", "-1"}));
        auto* grid = panel.findChild<QGridLayout*>(QStringLiteral("_pGridLayout"));
        QStringList cells;
        // The class rows start at grid row 20, so three classes take rows 20 to 22. Reading by
        // position also checks their order, which counts() would not.
        for (int row = 20; row < 23; ++row)
            cells.append(static_cast<QLabel*>(grid->itemAtPosition(row, 1)->widget())->text() + QLatin1Char('/')
                         + static_cast<QLabel*>(grid->itemAtPosition(row, 2)->widget())->text());
        // Hole: 3 in all, 1 in the window (10 m lies before it); Spot 1/1; the rest of the
        // product's 6 and the classless one in the window under undefined.
        QCOMPARE(cells, (QStringList{"3/1", "1/1", "2/1"}));
        QCOMPARE(text(&panel, "_plblTotalDefectCount"), QStringLiteral("6"));
        // One defect each at 60, 70 and 80 m; the one at 10 m is outside the window.
        QCOMPARE(text(&panel, "_plblLastNMetersDefectCount"), QStringLiteral("3"));
        GuiScreenshot::save(&panel, QStringLiteral("productinfo"));
        // Other classes: the rows are built anew, the totals stay under the last one.
        TarnClassCatalogue holes;
        const TarnClassCatalogue* catalogue = _fixture.application().classCatalogue();
        holes.setClassInfos(QStringLiteral("defect"), catalogue->classInfos(QStringLiteral("defect")).mid(0, 1));
        panel.setClassCatalogue(&holes);
        QCOMPARE(shownRows(&panel), (QStringList{"1", "-1"}));
        // Spot's defect has lost its class row and falls to undefined: 6 in all less 3 Hole leaves
        // 3.
        QCOMPARE(static_cast<QLabel*>(grid->itemAtPosition(21, 1)->widget())->text(), QStringLiteral("3"));
        QCOMPARE(grid->itemAtPosition(22, 1)->widget()->objectName(), QStringLiteral("_plblTotalDefectCount"));
        // With one row fewer the totals move up to row 22. Nothing may remain in row 23, or a
        // leftover label from the earlier layout would still be on the panel.
        QCOMPARE(grid->itemAtPosition(23, 1), nullptr);
    }

    // Classes applied while connected: the rows follow the catalogue the panel was given, and
    // the defects of a new class leave the undefined row for their own.
    void rowsFollowTheCatalogue()
    {
        TarnObservationModel model;
        ObservationFeed::feed(&model,
                              QList<ObservationFeed::Defect>{classified(0, 0, 1, 60000), classified(0, 1, 7, 80000)});
        // The product already counts class 7 by its id, though the catalogue does not know it yet.
        // That count is what lets the defect move to its own row later without new observations.
        ObservationFeed::feed(&model, QList<JivVariant>{summary(0, 1000.0, 0.0, 0.0, 0.0, 2, {{1, 1}, {7, 1}}),
                                                        endEdge(0, 100, 150000)});
        const TarnClassInfo hole = classInfo(1, "Hole", Qt::red);
        const TarnClassInfo crease = classInfo(7, "Crease", Qt::green);
        TarnClassCatalogue catalogue;
        catalogue.setClassInfos(QStringLiteral("defect"), {hole});
        TarnProductInfoWidget panel;
        panel.setObservationModel(&model);
        panel.setClassCatalogue(&catalogue);
        QCOMPARE(shownRows(&panel), (QStringList{"1", "-1"}));
        QCOMPARE(counts(&panel, -1), QStringLiteral("1/1"));

        QSignalSpy changed(&catalogue, &TarnClassCatalogue::changed);
        // No observation is fed and the panel is not touched: the catalogue's signal alone has to
        // rebuild the rows.
        catalogue.setClassInfos(QStringLiteral("defect"), {hole, crease});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(shownRows(&panel), (QStringList{"1", "7"}));
        QCOMPARE(counts(&panel, 7), QStringLiteral("1/1"));
        // The undefined row still exists with zero counts but is hidden, as it is missing from the
        // shown rows above.
        QCOMPARE(counts(&panel, -1), QStringLiteral("0/0"));
        QCOMPARE(text(&panel, "_plblTotalDefectCount"), QStringLiteral("2"));
        // The same list again or another type is no change.
        catalogue.setClassInfos(QStringLiteral("defect"), {hole, crease});
        catalogue.setClassInfos(QStringLiteral("product"), {});
        QCOMPARE(changed.size(), 1);

        // A catalogue given up is no longer followed.
        TarnClassCatalogue other;
        panel.setClassCatalogue(&other);
        // Were the old catalogue still followed, a row for class 7 would appear. The panel's
        // present catalogue is empty, so both defects stay under undefined.
        catalogue.setClassInfos(QStringLiteral("defect"), {crease});
        QCOMPARE(shownRows(&panel), QStringList{"-1"});
        QCOMPARE(counts(&panel, -1), QStringLiteral("2/2"));
    }

    void anUnfinishedProductUsesTheLatestSideEdges()
    {
        TarnObservationModel model;
        TarnSideEdgeObservation edge;
        edge.setProductId(ObservationFeed::productId(0));
        edge.setIndex(0);
        edge.setXResolution(1.0);
        edge.setImageWidth(2000);
        edge.setLeft(100);
        edge.setRight(1900);
        edge.setLeftSafetyMargin(50);
        edge.setRightSafetyMargin(30);
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 1));
        TarnProductInfoWidget panel;
        panel.setObservationModel(&model);
        // The edge arrives after the panel is attached, so these figures show that the panel
        // refreshes on new side edges and does not read them only when the model is set.
        ObservationFeed::feed(&model, QList<JivVariant>{JivVariant::fromValue(edge, Tarn::SideEdgeObservation)});
        QCOMPARE(text(&panel, "_plblEndTime"), QStringLiteral("Unfinished"));
        QCOMPARE(text(&panel, "_plblIgnoredMargins"),
                 Tarn::lengthToString(edge.mmLeftSafetyMargin(), -1) + QStringLiteral(" / ")
                     + Tarn::lengthToString(edge.mmRightSafetyMargin(), -1));
        QCOMPARE(text(&panel, "_plblEffectiveWidth"), Tarn::lengthToString(edge.mmEffectiveWidth(), -1));
        // With a single side edge the speed is shown as a formatted zero, not left blank.
        QCOMPARE(text(&panel, "_plblCurrentSpeed"), Tarn::speedToString(0.0));
    }

    void theShownProductDeletedSendsThePanelLive()
    {
        TarnObservationModel model;
        for (int product = 0; product < 3; ++product)
            ObservationFeed::feed(&model, ObservationFeed::defects(product, 1));
        TarnProductInfoWidget panel;
        panel.setObservationModel(&model);
        panel.setProduct(model.firstProduct(), false, false);
        QSignalSpy messages(&panel, &TarnProductInfoWidget::textMessage);
        QSignalSpy lock(&panel, &TarnProductInfoWidget::lockStateChanged);
        // A product deleted that the panel does not show: no word, no jump.
        QMetaObject::invokeMethod(&panel, "checkProductData", Q_ARG(Tarn::ProductId, ObservationFeed::productId(1)));
        QCOMPARE(messages.count(), 0);
        // The window of 20 products pushes the shown, oldest one out (at the next event loop).
        for (int product = 3; product < 22; ++product)
            ObservationFeed::feed(&model, ObservationFeed::defects(product, 1));
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("The product you were looking at was deleted from the database."));
        QCOMPARE(messages.at(0).at(1).toInt(), 1);
        QCOMPARE(messages.at(0).at(2).toInt(), 10000);
        // The panel falls back to live mode, announces it once and shows the newest product, not
        // the neighbour of the deleted one.
        QVERIFY(panel.isLocked());
        QCOMPARE(lock.count(), 1);
        QCOMPARE(panel.currentProduct()->productId(), ObservationFeed::productId(21));
    }

    void noModelAndADeletedModel()
    {
        TarnProductInfoWidget panel;
        QSignalSpy lock(&panel, &TarnProductInfoWidget::lockStateChanged);
        panel.setObservationModel(nullptr);
        QCOMPARE(text(&panel, "_plblTitle"), QStringLiteral("Unknown"));
        // Empty text, as opposed to the "<missing" text of the helper, confirms that the label
        // exists and was cleared.
        QCOMPARE(text(&panel, "_plblLength"), QString());
        QVERIFY(shownRows(&panel).isEmpty());
        QVERIFY(!button(&panel, "_pbtnPrevious")->isEnabled());
        // Live can still be switched without a model, and the change is still announced; there is
        // just no product to show.
        button(&panel, "_pbtnLock")->click();
        QCOMPARE(lock.count(), 1);
        QVERIFY(!panel.currentProduct().isValid());

        // Held by a pointer so that it can be deleted while the panel is alive and still set to
        // it.
        auto model = std::make_unique<TarnObservationModel>();
        ObservationFeed::feed(model.get(), ObservationFeed::defects(0, 2));
        panel.setObservationModel(model.get());
        button(&panel, "_pbtnLock")->click();
        model.reset();
        // Two clicks take the button through both of its states after the deletion. The panel must
        // have let go of its product iterator by then, as using it would reach into the deleted
        // model.
        button(&panel, "_pbtnLock")->click();
        button(&panel, "_pbtnLock")->click();
        QVERIFY(!panel.currentProduct().isValid());
        // An invalid iterator is accepted as "no product" and brings the panel back to its unknown
        // state.
        panel.setProduct(TarnProductIterator(), true, true);
        QCOMPARE(text(&panel, "_plblTitle"), QStringLiteral("Unknown"));
    }

private:
    // Not owned: it lives in main() and must outlast the test object.
    TarnApplicationFixture& _fixture;
};

int main(int argc, char** argv)
{
    // Constructed first and destroyed last, because widgets need a running application object and
    // main() creates none of its own.
    TarnApplicationFixture fixture(argv[0]);
    TstTarnProductInfoWidget test(fixture);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarnproductinfowidget.moc"
