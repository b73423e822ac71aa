// The supervision page on the client's live model, fed through the harness engine: the
// view restored from the settings (and stored again), view buttons hidden by the
// configuration, only the view on screen wired to the panel or the model, a product
// picked in the table opened on the map, the panel's lock reloading the defect table with
// the newest product, and clicked defects opened unless they were released.
#include "tests/support/tarngui/observationfeed.h"
#include "ui/widgets/tarndefectinfotablewidget.h"
#include "ui/pages/tarndisplaydefectspage.h"
#include "ui/widgets/tarnproducttablewidget.h"
#include "ui/widgets/tarntableview.h"
#include "gui/application/tarnapplication.h"
#include "gui/views/tarndefectlistwidget.h"
#include "gui/views/tarnproductinfowidget.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "tests/ui/uitestpages.h"
#include "gui/application/tarnclientsettings.h"
#include "ui/widgets/tarntablezoom.h"

#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

using ObservationFeed::feed;
using ObservationFeed::feedDefects;
using ObservationFeed::endEdgeAtRow;
using ObservationFeed::recentProductId;

namespace {

// Points to the fixture local to main(), which sets it before the tests run; the test class takes
// no constructor argument and reaches the application through it.
TarnApplicationFixture* theFixture = nullptr;

// Products are numbered in the order init() feeds them: 0 is the oldest, 2 the newest.
Tarn::ProductId idOf(int product)
{
    return recentProductId(product);
}

// The index is the page's view number, 0 for the product table to 4 for the images, so this order
// must follow the page's view constants.
const char* const buttonNames[] = {"_pbtnShowProducts", "_pbtnShowDefectInfoList", "_pbtnShowDefectMap",
                                   "_pbtnShowTrendDisplay", "_pbtnShowDefectList"};

// The view must lie in 0 to 4, as it indexes the array unchecked.
QToolButton* button(TarnDisplayDefectsPage& page, int view)
{
    return page.findChild<QToolButton*>(QLatin1String(buttonNames[view]));
}

} // namespace

// Each case starts with cleared settings and a live model of three products holding 5, 6 and 7
// defects. The tests pick the first view through the stored setting, build a page, switch views by
// clicking the buttons or emitting the widgets' own signals, and then read row counts and bound
// models to see which view is wired. Because the counts differ per product, they also tell which
// product a table shows.
class TstTarnDisplayDefectsPage : public QObject
{
    Q_OBJECT

private slots:
    // The key, navigation title, place among the pages and class the plug-in registers.
    void descriptor()
    {
        QCOMPARE(registeredPage("supervise"),
                 TarnPageDescriptor("supervise", "Supervise", 1100, "TarnDisplayDefectsPage"));
    }

    void init()
    {
        // The page stores its view in these settings, so without clearing them one case would
        // decide the view in which the next one opens.
        TarnClientSettings().clear();
        _engine = theFixture->connectHarnessEngine();
        QVERIFY(_engine);
        // The model belongs to the connection just made, so it is fetched again for each case.
        _model = theFixture->application().engineConnection()->model();
        for (int product = 0; product < 3; ++product) {
            feedDefects(_engine, _model, idOf(product), 5 + product);
            // The first two products get their end edge before the next one begins. The third
            // stays open and can take more defects in the tests.
            if (product < 2)
                feed(_engine, {endEdgeAtRow(idOf(product))}, _model);
        }
    }
    // Also runs after the tests that have disconnected by themselves, so a second call without a
    // connection has to be harmless.
    void cleanup() { theFixture->application().disconnectFromServer(); }

    // The five valid numbers come back as stored, even 2, whose button is hidden. Numbers outside
    // 0 to 4 open the product table instead.
    void storedViewIsRestoredAndStored_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("view");
        QTest::newRow("nothing stored") << QVariant() << 0;
        QTest::newRow("defect table") << QVariant(1) << 1;
        QTest::newRow("map, its button hidden") << QVariant(2) << 2;
        QTest::newRow("trend") << QVariant(3) << 3;
        QTest::newRow("images") << QVariant(4) << 4;
        QTest::newRow("beyond the views") << QVariant(7) << 0;
        QTest::newRow("negative") << QVariant(-1) << 0;
    }
    void storedViewIsRestoredAndStored()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, view);
        // An invalid variant leaves the key absent, which is a different case from a stored 0.
        if (stored.isValid())
            TarnClientSettings().setValue(QStringLiteral("displayDefectsPage"), stored);
        {
            // The inner block destroys the page before the setting is read back, so the comparison
            // covers what the page leaves behind at the end of its life. For a stored 7 that is 0:
            // the fallback replaces the bad number.
            TarnDisplayDefectsPage page(TarnApplicationFixture::pageServices());
            QCOMPARE(page.currentView(), view);
            for (int other = 0; other < 5; ++other)
                QCOMPARE(button(page, other)->isChecked(), other == view);
            // The configuration hides the map's button only; the trend has no key.
            for (int other = 0; other < 5; ++other)
                QCOMPARE(button(page, other)->isHidden(), other == TarnDisplayDefectsPage::DefectMap);
            // The panel beside the views that follow it.
            QCOMPARE(page.findChild<TarnProductInfoWidget*>()->isHidden(), view == 0 || view == 4);
        }
        // The value is read through a new settings object, after the page has gone.
        QCOMPARE(TarnClientSettings().value(QStringLiteral("displayDefectsPage")).toInt(), view);
    }

    // The newest product starts with 7 defects and receives 2 while the table is on screen, then 1
    // while it is not. The row count goes 7, 9, 0 and finally 10, which shows that the table lets
    // go of its product when left and reads it afresh when it returns.
    void onlyTheViewOnScreenIsWired()
    {
        TarnClientSettings().setValue(QStringLiteral("displayDefectsPage"), 1);
        TarnDisplayDefectsPage page(TarnApplicationFixture::pageServices());
        auto* products = page.findChild<TarnProductTableWidget*>(QStringLiteral("_pProductList"));
        auto* defects = page.findChild<TarnDefectInfoTableWidget*>(QStringLiteral("_pDefectInfoList"));
        auto* images = page.findChild<TarnDefectListWidget*>(QStringLiteral("_pDefectList"));
        QVERIFY(products && defects && images);
        // The panel starts locked on the newest product: the table shows it and follows it.
        QCOMPARE(defects->rowCount(), 7);
        // The product table is off screen, so it is not bound to the model.
        QVERIFY(!products->observationModel());
        // The last argument equals the number of defects the product already has, so the new ones
        // follow on; the later calls in this test and the lock test keep to that.
        feedDefects(_engine, _model, idOf(2), 2, 7);
        QCOMPARE(defects->rowCount(), 9);

        button(page, TarnDisplayDefectsPage::ProductList)->click();
        QCOMPARE(page.currentView(), 0);
        QVERIFY(page.findChild<TarnProductInfoWidget*>()->isHidden());
        // Leaving the view empties the table and drops its product, not just its updates.
        QCOMPARE(defects->rowCount(), 0);
        QVERIFY(!defects->currentProduct().isValid());
        QVERIFY(products->observationModel() == _model);
        QCOMPARE(products->rowCount(), 3);
        // The table is released: new defects reach no row of it.
        feedDefects(_engine, _model, idOf(2), 1, 9);
        QCOMPARE(defects->rowCount(), 0);
        page.resize(900, 500);
        GuiScreenshot::save(&page, QStringLiteral("tarndisplaydefectspage-products"));

        button(page, TarnDisplayDefectsPage::DefectInfoList)->click();
        // 7 + 2 + 1: the defect that arrived while the table was released is included, because it
        // is reloaded from the model.
        QCOMPARE(defects->rowCount(), 10);
        QVERIFY(!products->observationModel());
        // Unbinding the model also removes the product rows.
        QCOMPARE(products->rowCount(), 0);
        GuiScreenshot::save(&page, QStringLiteral("tarndisplaydefectspage-defects"));

        button(page, TarnDisplayDefectsPage::DefectList)->click();
        // The image view has no panel beside it, so the defect table is released here as well.
        QCOMPARE(defects->rowCount(), 0);
        QVERIFY(page.findChild<TarnProductInfoWidget*>()->isHidden());
        GuiScreenshot::save(&page, QStringLiteral("tarndisplaydefectspage-images"));
        button(page, TarnDisplayDefectsPage::TrendDisplay)->click();
        QCOMPARE(page.currentView(), 3);
        // The trend follows the panel's product, so the panel comes back.
        QVERIFY(!page.findChild<TarnProductInfoWidget*>()->isHidden());
        GuiScreenshot::save(&page, QStringLiteral("tarndisplaydefectspage-trend"));
    }

    // Emits the table's double click on the first row, which holds the oldest product. The panel
    // starts out locked on the newest product, so showing the picked one has to unlock it too.
    void pickedProductOpensOnTheMap()
    {
        TarnDisplayDefectsPage page(TarnApplicationFixture::pageServices());
        QCOMPARE(page.currentView(), 0);
        auto* products = page.findChild<TarnProductTableWidget*>(QStringLiteral("_pProductList"));
        auto* panel = page.findChild<TarnProductInfoWidget*>();
        QVERIFY(panel->isLocked());
        emit products->tableView()->doubleClicked(products->tableModel()->index(0, TarnProductTableWidget::StartTimeColumn));
        // Queued: the table has finished its event before the page switches.
        QCOMPARE(page.currentView(), 0);
        QTRY_COMPARE(page.currentView(), int(TarnDisplayDefectsPage::DefectMap));
        QVERIFY(button(page, TarnDisplayDefectsPage::DefectMap)->isChecked());
        QVERIFY(!panel->isLocked());
        QCOMPARE(panel->currentProduct()->productId(), idOf(0));
        // With the map on screen the product table is unbound, as after a click on a view button.
        QVERIFY(!products->observationModel());
    }

    // Tells two products apart by their row counts: 5 for the oldest, which is picked by hand, and
    // 7 for the newest, to which the lock returns.
    void lockReloadsTheNewestProduct()
    {
        TarnClientSettings().setValue(QStringLiteral("displayDefectsPage"), 1);
        TarnDisplayDefectsPage page(TarnApplicationFixture::pageServices());
        auto* defects = page.findChild<TarnDefectInfoTableWidget*>(QStringLiteral("_pDefectInfoList"));
        auto* panel = page.findChild<TarnProductInfoWidget*>();
        // The operator browses back to the oldest product: the table shows it, unlocked.
        panel->setProduct(_model->product(idOf(0)), false, true);
        QCOMPARE(defects->currentProduct()->productId(), idOf(0));
        QCOMPARE(defects->rowCount(), 5);
        // An older product is for reading, so the table must not scroll away from the operator.
        QVERIFY(!defects->tableView()->zoom()->autoScrollState());
        // Locking again goes to the newest product and follows it.
        page.findChild<QToolButton*>(QStringLiteral("_pbtnLock"))->click();
        QVERIFY(panel->isLocked());
        QCOMPARE(defects->currentProduct()->productId(), idOf(2));
        QCOMPARE(defects->rowCount(), 7);
        // Proves that the lock restores following and not just the product: 7 + 3 = 10 rows
        // without another click.
        feedDefects(_engine, _model, idOf(2), 3, 7);
        QCOMPARE(defects->rowCount(), 10);
    }

    void clickedDefectsOpenUnlessReleased()
    {
        TarnClientSettings().setValue(QStringLiteral("displayDefectsPage"), 1);
        TarnDisplayDefectsPage page(TarnApplicationFixture::pageServices());
        auto* defects = page.findChild<TarnDefectInfoTableWidget*>(QStringLiteral("_pDefectInfoList"));
        QSignalSpy shown(&theFixture->application(), &TarnApplication::showDefect);
        emit defects->defectClicked(defects->defect(3));
        // Still zero right after the signal: the page passes the click on through the event loop,
        // so showDefect must not be expected synchronously.
        QCOMPARE(shown.count(), 0);
        QTRY_COMPARE(shown.count(), 1);
        // The iterator has to arrive still pointing at the clicked defect.
        QCOMPARE(shown.at(0).at(0).value<TarnDefectIterator>()->index(), 3);
        emit defects->defectClicked(TarnDefectIterator());
        // An absent signal cannot be polled for, so the queued call gets time to run before the
        // count is checked again.
        QTest::qWait(50);
        QCOMPARE(shown.count(), 1);
    }

    void connectionLostUnderThePage()
    {
        TarnClientSettings().setValue(QStringLiteral("displayDefectsPage"), 1);
        TarnDisplayDefectsPage page(TarnApplicationFixture::pageServices());
        QCOMPARE(page.findChild<TarnDefectInfoTableWidget*>()->rowCount(), 7);
        // The application deletes the model: every view the page binds afterwards gets none.
        theFixture->application().disconnectFromServer();
        // Starts from view 1 and visits the image view, the trend and the defect table between two
        // visits to the product table, so views are both left and entered without a model. It ends
        // on 0 so that the product table is the one on screen for the last checks.
        for (int view : {0, 4, 3, 1, 0}) {
            button(page, view)->click();
            QCOMPARE(page.currentView(), view);
        }
        QCOMPARE(page.findChild<TarnProductTableWidget*>()->rowCount(), 0);
        QVERIFY(!page.findChild<TarnProductTableWidget*>()->observationModel());
    }

    // init() has connected already, so the connection is dropped before the page is built. Unlike
    // the test above, the page has had no model at any time, and switching views must still work.
    void pageWithoutAConnectionShowsNothing()
    {
        theFixture->application().disconnectFromServer();
        TarnDisplayDefectsPage page(TarnApplicationFixture::pageServices());
        auto* products = page.findChild<TarnProductTableWidget*>(QStringLiteral("_pProductList"));
        QCOMPARE(products->rowCount(), 0);
        button(page, TarnDisplayDefectsPage::DefectInfoList)->click();
        QCOMPARE(page.findChild<TarnDefectInfoTableWidget*>()->rowCount(), 0);
        button(page, TarnDisplayDefectsPage::ProductList)->click();
        QCOMPARE(products->rowCount(), 0);
    }

private:
    HarnessEngine* _engine = nullptr;
    // Owned by the application and deleted when it disconnects, so a test must not use it after
    // disconnectFromServer().
    TarnAbstractObservationModel* _model = nullptr;
};

int main(int argc, char** argv)
{
    TarnApplicationFixture::Options options;
    // Hides the map's button, which the restore test relies on. The text is handed over when the
    // fixture is constructed, so it applies to every case in this program.
    options.configIni = "[pagesVisibility]\ndisplayDefects.defectMap=false\n";
    TarnApplicationFixture fixture(argv[0], options);
    // Must be set before qExec(), since init() uses the pointer straight away.
    theFixture = &fixture;
    TstTarnDisplayDefectsPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarndisplaydefectspage.moc"
