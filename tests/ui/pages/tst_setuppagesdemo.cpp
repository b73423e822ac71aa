// The set-up pages against the plastic film simulator, loaded by name as the client
// program loads it: each page shows the simulator's live image as it runs, and a
// screenshot of it is saved for looking at.
#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/application/tarnapplication.h"
#include "gui/models/tarnsideedgeiterator.h"
#include "platform/widgets/jivimagedisplay.h"
#include "platform/widgets/jivimageviewport.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "ui/pages/tarnbrightnesspage.h"
#include "ui/pages/tarncalibrationpage.h"
#include "ui/pages/tarncroppage.h"
#include "ui/pages/tarnedgespage.h"

#include <QTest>
#include <functional>
#include <memory>

using PageMaker = std::function<QWidget*()>;
// Lets a std::function travel in a QVariant, as the data column of page makers needs; it has to
// stand before the first addColumn<PageMaker>().
Q_DECLARE_METATYPE(PageMaker)

template<class Page>
PageMaker maker()
{
    // The page is made when the test calls the function, not when the row is added, so each row
    // gets its own page.
    return [] { return new Page(TarnApplicationFixture::pageServices()); };
}

class TestSetupPagesDemo : public QObject
{
    Q_OBJECT

private slots:
    // One connection serves the rows; if it fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(TarnApplication::instance()->connectToServer()); }
    void cleanupTestCase() { TarnApplication::instance()->disconnectFromServer(); }

    void pageShowsTheLiveImage_data()
    {
        QTest::addColumn<PageMaker>("make");
        QTest::newRow("brightness") << maker<TarnBrightnessPage>();
        QTest::newRow("crop") << maker<TarnCropPage>();
        QTest::newRow("edges") << maker<TarnEdgesPage>();
        QTest::newRow("calibration") << maker<TarnCalibrationPage>();
    }

    void pageShowsTheLiveImage()
    {
        QFETCH(PageMaker, make);
        std::unique_ptr<QWidget> page(make());
        page->resize(900, 600);
        page->show();
        JivImageViewport* viewport = page->findChild<JivImageDisplay*>()->imageViewport();
        // The size is empty until a first image arrives, so this waits for the engine for up to a
        // minute.
        QTRY_VERIFY_WITH_TIMEOUT(!viewport->imageSize().isEmpty(), 60000);
        // The calibration markers go onto the edges once the simulator has found them.
        if (page->metaObject()->indexOfSlot("readEdgeTrackers()") >= 0) {
            // The step is chosen by slot name because the page is held as a plain QWidget; pages
            // without the slot skip it.
            TarnAbstractObservationModel* model = TarnApplication::instance()->engineConnection()->model();
            QTRY_VERIFY_WITH_TIMEOUT(model->lastSideEdge(Tarn::invalidProductId).isValid(), 60000);
            // Runs within this call, as page and test share a thread, so the markers are placed
            // before the screenshot.
            QVERIFY(QMetaObject::invokeMethod(page.get(), "readEdgeTrackers"));
        }
        QCOMPARE(viewport->imageSize().width(),
                 TarnApplication::instance()->engineConnection()->engine()->property("frameRect").toRect().width());
        // An empty result from save() counts as a failure of the row.
        QVERIFY(!GuiScreenshot::save(page.get(), QStringLiteral("ui-%1").arg(QLatin1String(QTest::currentDataTag())))
                     .isEmpty());
    }
};

int main(int argc, char** argv)
{
    TarnApplicationFixture::Options options;
    options.configIni = "plugins=jivops jivemulator tarnbase qualon qualondemo\n";
    options.arguments = {"class://TarnPlasticDemoEngine"};
    TarnApplicationFixture fixture(argv[0], options);
    TestSetupPagesDemo test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_setuppagesdemo.moc"
