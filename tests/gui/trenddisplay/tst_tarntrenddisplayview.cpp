// The trend display's view: products laid end to end from the live model, defects counted
// in bins of 5000 mm and summed over the measurement window, the cache built once and
// only extended (never counting a defect twice), growth of the newest product, scrolling
// by bar and to a product, removal of the oldest product, and the idle view.
#include "core/classification/tarnclassinfo.h"
#include "gui/trenddisplay/tarntrenddisplayview.h"
#include "gui/application/tarnapplication.h"
#include "gui/models/tarnobservationmodel.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/observationfeed.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using Defect = ObservationFeed::Placed;

namespace {

// One product of the given length with defects at the given positions along it (class
// 1 unless a class is given).
struct ProductSpec
{
    // Feeding the same id again changes that product instead of adding one; grow() relies on this.
    Tarn::ProductId id;
    double length;
    // Positions count from the start of the product, not of the whole strip. A defect at 0.0 in a
    // second product after one of 100000 mm therefore lies at 100000.
    QList<double> defects;
    // A negative value means that the defects are fed with an empty class list, and they then
    // count in the last row.
    int classId = 1;
};

// One row holds the counts of one class, in the order of the view's class list. A matrix without
// columns gives 0.
int rowSum(const JivMatrix<int>& matrix, int row)
{
    int sum = 0;
    for (int c = 0; c < matrix.columns(); ++c)
        sum += matrix.at(row, c);
    return sum;
}

// Sum over all classes. An idle view has a matrix without rows, which gives 0 as well.
int total(const JivMatrix<int>& matrix)
{
    int sum = 0;
    for (int r = 0; r < matrix.rows(); ++r)
        sum += rowSum(matrix, r);
    return sum;
}

} // namespace

// Tests of the view alone, with a scroll bar of their own in place of the one in the display
// widget. Growth ticks are triggered by hand, so the results do not depend on a timer.
class TstTarnTrendDisplayView : public QObject
{
    Q_OBJECT

public:
    explicit TstTarnTrendDisplayView(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // The bar, the services and the model are all in place before a test calls start(). The view
    // is left idle, so each test can feed products and set the axis first.
    void init()
    {
        _engine = _fixture.connectHarnessEngine();
        QVERIFY(_engine);
        ObservationFeed::setDefectClasses({{1, Qt::red, {}}, {2, Qt::blue, {}}});
        _bar = std::make_unique<QScrollBar>(Qt::Horizontal);
        _view = std::make_unique<TarnTrendDisplayView>();
        // The view gets a plain pointer and the bar stays owned by this class, so the bar has to
        // outlive the view.
        _view->setScrollBar(_bar.get());
        _fixture.provide(_view.get());
        _view->setObservationModel(_fixture.application().engineConnection()->model());
        _view->resize(400, 200);
        // Defect numbering restarts with the new connection.
        _index = 0;
    }
    // Undoes init() in reverse: the view is stopped and destroyed before the bar it points to, and
    // the connection closes when no view uses its model any more.
    void cleanup()
    {
        _view->stop();
        _view.reset();
        _bar.reset();
        _fixture.application().disconnectFromServer();
    }

    void classListEndsWithTheRowOfDefectsWithoutAClass()
    {
        const QList<TarnTrendDisplayView::DefectClass> list = _view->classList();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).classId, 1);
        QCOMPARE(list.at(0).color, QColor(Qt::red));
        QCOMPARE(list.at(2).classId, -1);
        // The function gives a row and not a class id: class 2 is in row 1.
        QCOMPARE(_view->defectClassListIndex(2), 1);
        // A class made after construction counts with the defects without a class.
        QCOMPARE(_view->defectClassListIndex(7), 2);
    }

    void idleViewCountsNothing()
    {
        // The products are there before any setter is called, so the empty matrices below come
        // from the view being idle and not from missing data.
        feed({{1000, 300000, {1000.0, 2000.0}}});
        _view->setXAxisLength(100000);
        _view->setMeasurementWindow(50000);
        _bar->setValue(3);
        QCOMPARE(_view->graphMatrix().rows(), 0);
        QCOMPARE(_view->countCache().rows(), 0);
        // Taken before the first start and compared after stop(), to show that no graph is left on
        // the screen.
        const QImage idle = _view->grab().toImage();
        _view->start();
        // The view starts at 300000 - 100000 = 200000 and the cache reaches 500000 mm further
        // back, so both defects near the start are counted.
        QVERIFY(total(_view->countCache()) == 2);
        _view->stop();
        QCOMPARE(_view->graphMatrix().rows(), 0);
        // NaN marks the absence of a cache. It is unequal even to itself, so it has to be tested
        // with std::isnan and not by comparison.
        QVERIFY(std::isnan(_view->cacheStart()));
        QCOMPARE(_view->grab().toImage(), idle);
    }

    void shortProductsStandAtTheRightEdge()
    {
        feed({{1000, 30000, {}}, {2000, 20000, {}}});
        _view->start();
        QCOMPARE(_view->totalLength(), 50000.0);
        // The start position is negative when the products are shorter than the axis: 50000 -
        // 1000000 = -950000. The view's own default axis is 1000000 mm, ten times that of the
        // display widget.
        QCOMPARE(_view->startPosition(), 50000.0 - 1000000.0);
        // This position is measured from the newest end and not from the oldest: -950000 - 50000 =
        // -1000000.
        QCOMPARE(_view->horizontalStartPos(), -1000000.0);
        QCOMPARE(_view->productList().at(1).startLength, 30000.0);
        QCOMPARE(_view->currentProduct(), Tarn::ProductId(2000));
        // With everything in view there is nothing to scroll.
        QCOMPARE(_bar->maximum(), 0);
    }

    // A defect at 12345 mm counts in its own bin and in the 19 windows after it.
    void windowSumsTrailTheBins()
    {
        // The defect falls into bin 2, since 12345 / 5000 is 2.469. A window of 100000 mm has 20
        // bins, so it is seen in columns 2 to 21.
        feed({{1000, 250000, {12345.0}}});
        _view->setXAxisLength(200000);
        _view->setMeasurementWindow(100000);
        _view->start();
        // After start() the view is at the newest end, from 50000 mm. Going back to 0 makes column
        // numbers equal to bin numbers.
        _bar->setValue(0);
        QCOMPARE(_view->startPosition(), 0.0);
        const JivMatrix<int>& graph = _view->graphMatrix();
        QCOMPARE(graph.columns(), 40);
        for (int c = 0; c < 40; ++c)
            QCOMPARE(graph.at(0, c), c >= 2 && c <= 21 ? 1 : 0);
        QCOMPARE(rowSum(graph, 1), 0);
    }

    // Two lengths in feet that are no multiple of 5000, one exact multiple and one refused value.
    void windowAndAxisRoundDownToWholeBins_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("bins");
        QTest::newRow("150 ft") << 45720 << 9;
        // 914400 / 5000 is 182.88, so rounding to the nearest bin would give 183 and fail here.
        QTest::newRow("3000 ft") << 914400 << 182;
        QTest::newRow("50 m") << 50000 << 10;
        // 4999 would give a window of no bins. The call changes nothing, and the 20 bins of the
        // default remain.
        QTest::newRow("below one bin is refused") << 4999 << 20;
    }
    void windowAndAxisRoundDownToWholeBins()
    {
        QFETCH(int, window);
        QFETCH(int, bins);
        feed({{1000, 2000000, {}}});
        _view->start();
        _view->setMeasurementWindow(window);
        QCOMPARE(_view->windowBins(), bins);
        _view->setXAxisLength(91440);
        // 91440 / 5000 is 18.288, so 18 whole columns. The bar counts in bins too, which makes its
        // page step the same number.
        QCOMPARE(_view->graphMatrix().columns(), 18);
        QCOMPARE(_bar->pageStep(), 18);
        _view->setXAxisLength(0); // refused: it would divide by zero
        // The length is kept as it was given, 91440, and not rounded to the 90000 mm that the 18
        // columns cover.
        QCOMPARE(_view->xAxisLength(), 91440);
    }

    // Counting starts strictly after the cache start in the product that contains it; a
    // product that begins exactly at the cache start is counted from its first defect.
    // start() builds the cache 500000 mm before the view's left edge at the newest end.
    void cacheCountsFromItsStart_data()
    {
        // The length of the second product moves the newest end and with it the cache start, while
        // the defects stay in place.
        QTest::addColumn<double>("secondLength");
        QTest::addColumn<double>("cacheStart");
        QTest::addColumn<int>("counted");
        // Product 1: 0 to 500000 with defects at 100000, 100001 and 499999; product 2 from
        // 500000 with a defect at its start.
        QTest::newRow("inside product 1") << 200000.0 << 100000.0 << 3;
        // Total 1100000, view from 1000000, cache from 500000. That is also where product 2
        // begins, so its defect at 0.0 counts although it lies exactly on the cache start.
        QTest::newRow("at product 2's start") << 600000.0 << 500000.0 << 1;
    }
    void cacheCountsFromItsStart()
    {
        QFETCH(double, secondLength);
        QFETCH(double, cacheStart);
        QFETCH(int, counted);
        feed({{1000, 500000, {100000.0, 100001.0, 499999.0}}, {2000, secondLength, {0.0}}});
        // Set before start(), because the cache start is derived from the view's left edge and so
        // from the axis length.
        _view->setXAxisLength(100000);
        _view->start();
        QCOMPARE(_view->cacheStart(), cacheStart);
        QCOMPARE(total(_view->countCache()), counted);
        // Scrolling back builds a cache whose range ends at the view's right edge (105000 mm):
        // the defects at 100000 and 100001 mm are in it, the later ones are not.
        _bar->setValue(1);
        // Bar value 1 puts the left edge at 5000 and the right edge at 105000. The rebuilt cache
        // reaches back 15000000 mm from there, which is 3000 bins.
        QCOMPARE(_view->cacheStart(), 105000.0 - 15000000.0);
        QCOMPARE(total(_view->countCache()), 2);
        QCOMPARE(_view->cacheEnd(), std::numeric_limits<double>::infinity());
    }

    // The newest product's only defect lies at its very start; each growth tick resumes
    // after it and never counts the product again.
    void repeatedPassesNeverGrowTheCounts()
    {
        // The second defect lies exactly on the border between the products, at 100000. That is
        // the place where resuming from the last counted position could take it twice.
        feed({{1000, 100000, {50000.0}}, {2000, 10000, {0.0}}});
        _view->setXAxisLength(100000);
        _view->start();
        _view->setAutoScrollState(true);
        QCOMPARE(total(_view->countCache()), 2);
        for (int tick = 1; tick <= 3; ++tick) {
            grow(2000, 10000 + tick * 5000);
            // Called by name, so that a growth step happens at once and without waiting for a
            // tick. A wrong name would fail at run time and not when compiling, and the length
            // check below would then catch it.
            QMetaObject::invokeMethod(_view.get(), "increaseLength");
            QCOMPARE(_view->totalLength(), 110000.0 + tick * 5000);
            QCOMPARE(total(_view->countCache()), 2);
        }
        // Fed before the product has grown that far: it is 25000 mm long at this point. Numbering
        // from 100 keeps the new defect apart from the two fed earlier.
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(2000, {Defect{0.0, 26000.0, 1.0, 1.0, {2}}}, 100));
        grow(2000, 31000);
        QMetaObject::invokeMethod(_view.get(), "increaseLength");
        QCOMPARE(total(_view->countCache()), 3);
        // Row 1 is class 2, so the new defect was added to its own class and not just to the
        // total.
        QCOMPARE(rowSum(_view->countCache(), 1), 1);
    }

    void growthIsTakenOverInWholeBins()
    {
        feed({{1000, 2000000, {}}, {2000, 10000, {}}});
        _view->setXAxisLength(100000);
        _view->start();
        _view->setAutoScrollState(true);
        // Created after start(), so the signals sent by starting are not in it.
        QSignalSpy start(_view.get(), &TarnTrendDisplayView::horizontalStartPosChanged);
        // 4999 mm more than before is less than a bin: neither the length nor the start changes,
        // and no signal is sent.
        grow(2000, 14999);
        QMetaObject::invokeMethod(_view.get(), "increaseLength");
        QCOMPARE(_view->totalLength(), 2010000.0);
        QVERIFY(start.isEmpty());
        // One millimetre more completes the bin. Growth is measured from the last length taken
        // over, so the refused 4999 are not lost.
        grow(2000, 15000);
        QMetaObject::invokeMethod(_view.get(), "increaseLength");
        QCOMPARE(_view->totalLength(), 2015000.0);
        QCOMPARE(_view->startPosition(), 2015000.0 - 100000.0);
        QCOMPARE(_bar->value(), _bar->maximum());
        // Without auto scroll only the range widens.
        _view->setAutoScrollState(false);
        grow(2000, 25000);
        QMetaObject::invokeMethod(_view.get(), "increaseLength");
        QCOMPARE(_view->startPosition(), 2015000.0 - 100000.0);
        // The view stands still at 1915000 while the newest end moves to 2025000. The position
        // relative to that end changes from -100000 to -110000, so the ruler has to be told.
        QCOMPARE(start.last().first().toDouble(), 1915000.0 - 2025000.0);
    }

    void movingTheBarSelectsTheProductAtTheCentre()
    {
        feed({{1000, 400000, {}}, {2000, 400000, {}}, {3000, 400000, {}}});
        // The centre lies 50000 mm after the left edge, and one step of the bar is 5000 mm.
        _view->setXAxisLength(100000);
        _view->start();
        _view->setAutoScrollState(true);
        QSignalSpy autoScroll(_view.get(), &TarnTrendDisplayView::autoScrollStateChanged);
        QSignalSpy product(_view.get(), &TarnTrendDisplayView::productChanged);
        // The view was at product 3000 with auto scroll on, so this one move causes both signals.
        _bar->setValue(10); // centre at 100000: product 1
        QCOMPARE(autoScroll.size(), 1);
        QCOMPARE(autoScroll.first().first().toBool(), false);
        QCOMPARE(product.size(), 1);
        QCOMPARE(product.first().first().value<TarnProductIterator>()->productId(), Tarn::ProductId(1000));
        // The left edge is now at 100000 and the centre at 150000. The product is unchanged and
        // auto scroll is already off, so neither signal is repeated.
        _bar->setValue(20); // still product 1
        QCOMPARE(product.size(), 1);
        QCOMPARE(autoScroll.size(), 1);
        _bar->setValue(90); // centre at 500000: product 2
        QCOMPARE(product.size(), 2);
        QCOMPARE(_view->currentProduct(), Tarn::ProductId(2000));
    }

    // Which end is shown depends on the product's length against the axis and on whether it is
    // newer or older than the current one.
    void scrollToAProductCentresOrShowsAnEnd_data()
    {
        QTest::addColumn<int>("xAxis");
        QTest::addColumn<Tarn::ProductId>("current");
        QTest::addColumn<Tarn::ProductId>("target");
        QTest::addColumn<double>("start");
        // Products: 1000 from 0 (400000), 2000 from 400000 (300000), 3000 from 700000 (600000).
        QTest::newRow("shorter: centred") << 500000 << Tarn::ProductId(3000) << Tarn::ProductId(2000) << 300000.0;
        QTest::newRow("longer and newer: its start") << 200000 << Tarn::ProductId(1000) << Tarn::ProductId(3000)
                                                    << 700000.0;
        // Product 1000 ends at 400000, and 400000 - 200000 = 200000 puts that end at the right
        // edge.
        QTest::newRow("longer and older: its end") << 200000 << Tarn::ProductId(3000) << Tarn::ProductId(1000)
                                                  << 200000.0;
    }
    void scrollToAProductCentresOrShowsAnEnd()
    {
        QFETCH(int, xAxis);
        QFETCH(Tarn::ProductId, current);
        QFETCH(Tarn::ProductId, target);
        QFETCH(double, start);
        feed({{1000, 400000, {}}, {2000, 300000, {}}, {3000, 600000, {}}});
        _view->setXAxisLength(xAxis);
        _view->start();
        // Sets the product the scroll comes from. The spies are created after it, so they watch
        // the second scroll alone.
        _view->scrollTo(ObservationFeed::liveModel()->product(current));
        QSignalSpy product(_view.get(), &TarnTrendDisplayView::productChanged);
        QSignalSpy autoScroll(_view.get(), &TarnTrendDisplayView::autoScrollStateChanged);
        _view->scrollTo(ObservationFeed::liveModel()->product(target));
        QCOMPARE(_view->startPosition(), start);
        QCOMPARE(_view->currentProduct(), target);
        // The bar follows the call, 300000 / 5000 = 60, but without the signals that a move of the
        // bar itself would cause.
        QCOMPARE(_bar->value(), qRound(start / 5000.0));
        QVERIFY(product.isEmpty());
        QVERIFY(autoScroll.isEmpty());
    }

    // The model keeps 20 products; the 21st drops the oldest.
    void removingTheOldestProductKeepsTheView()
    {
        QList<ProductSpec> products;
        for (int i = 0; i < 20; ++i)
            products.append({1000 + i, 100000, {50000.0}});
        feed(products);
        _view->setXAxisLength(100000);
        _view->start(); // view from 1900000, cache from 1400000
        QCOMPARE(_view->cacheStart(), 1400000.0);
        // Each product has one defect in its middle, so those from 1450000 to 1950000 lie after
        // the cache start: six.
        QCOMPARE(total(_view->countCache()), 6);
        // The spy must exist before the feed that causes the removal. The wait below then allows
        // for a deletion that arrives later through the event loop.
        QSignalSpy deleted(ObservationFeed::liveModel(), &TarnAbstractObservationModel::productDeleted);
        feed({{2000, 100000, {}}});
        QTRY_COMPARE(deleted.size(), 1);
        QCOMPARE(_view->productList().first().id, Tarn::ProductId(1001));
        QCOMPARE(_view->productList().first().startLength, 0.0);
        // All positions shift down by the 100000 mm of the removed product, so the view keeps
        // showing the same stretch.
        QCOMPARE(_view->startPosition(), 1800000.0);
        QCOMPARE(_view->cacheStart(), 1300000.0);
        // The cache start moved by the same amount, and the same six defects remain. The new
        // product has none.
        QCOMPARE(total(_view->countCache()), 6);
        // 1800000 / 5000 = 360; the bar has to be moved along or it would point to another place.
        QCOMPARE(_bar->value(), 360);
    }

    void removingAProductInViewMovesToTheNewOldest()
    {
        QList<ProductSpec> products;
        for (int i = 0; i < 20; ++i)
            products.append({1000 + i, 100000, {50000.0}});
        feed(products);
        _view->setXAxisLength(100000);
        _view->start();
        _bar->setValue(10); // view from 50000: part of the first product
        QSignalSpy deleted(ObservationFeed::liveModel(), &TarnAbstractObservationModel::productDeleted);
        feed({{2000, 100000, {}}});
        QTRY_COMPARE(deleted.size(), 1);
        // Shifting by 100000 would give -50000, before the first product, so the view stops at 0.
        QCOMPARE(_view->startPosition(), 0.0);
        // The cache overlapped the removed product: it was cleared and rebuilt by the scroll.
        QCOMPARE(_view->cacheStart(), -500000.0);
        QCOMPARE(_view->countCache().rows(), 3);
        // One defect for each of the 19 remaining products. Counting the removed one as well, or
        // counting twice while rebuilding, would give more.
        QCOMPARE(total(_view->countCache()), 19);
    }

    void hiddenGraphsAreNotDrawn()
    {
        // The -1 feeds defects without a class, whose colour is not set by the test.
        feed({{1000, 200000, {10000.0, 20000.0, 30000.0}, -1}});
        _view->setXAxisLength(100000);
        // A low Y axis makes three counts tall enough to leave clearly coloured pixels.
        _view->setYAxisLength(10);
        _view->start();
        _bar->setValue(0);
        _view->show();
        QVERIFY(QTest::qWaitForWindowExposed(_view.get()));
        // Looks for an exact match, so blended pixels at the edge of a graph do not count. It
        // stops at the first pixel found.
        const auto hasGraphColour = [](const QImage& image, QColor colour) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) == colour)
                        return true;
            return false;
        };
        const QColor unclassified = _view->classList().last().color;
        QVERIFY(!GuiScreenshot::save(_view.get(), QStringLiteral("trenddisplayview")).isEmpty());
        // Checked before hiding, because the later check for a missing colour would also pass if
        // the graph had never been drawn.
        QVERIFY(hasGraphColour(_view->grab().toImage(), unclassified));
        // Takes the class id, not the row.
        _view->setGraphVisible(-1, false);
        QVERIFY(!hasGraphColour(_view->grab().toImage(), unclassified));
    }

private:
    // Sends one batch per product, with its length ahead of its defects. Products lie end to end
    // in the order given here.
    void feed(const QList<ProductSpec>& products)
    {
        for (const ProductSpec& product : products) {
            QList<Defect> defects;
            for (double y : product.defects)
                defects.append(Defect{0.0, y, 1.0, 1.0, product.classId < 0 ? QList<int>{} : QList<int>{product.classId}});
            QList<JivVariant> observations = {ObservationFeed::sideEdge(product.id, product.length, 10.0, 990.0)};
            observations += ObservationFeed::placedDefects(product.id, defects, _index);
            // Carries the numbering on to the next product and to later calls in the same test, so
            // that no two defects fed here get the same index.
            _index += int(defects.size());
            ObservationFeed::feed(_engine, observations);
        }
    }
    // Sends a new length for an existing product and nothing else. In the tests the view takes it
    // over when increaseLength runs.
    void grow(Tarn::ProductId id, double length)
    {
        ObservationFeed::feed(_engine, {ObservationFeed::sideEdge(id, length, 10.0, 990.0)});
    }

    TarnApplicationFixture& _fixture;
    HarnessEngine* _engine = nullptr;
    // Declared before the view, since members are destroyed in reverse order and the view must go
    // before the bar it points to.
    std::unique_ptr<QScrollBar> _bar;
    std::unique_ptr<TarnTrendDisplayView> _view;
    int _index = 0;
};

// Passes the fixture to the test, so Qt Test's ready-made main macros, which build the test object
// without arguments, cannot be used.
int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnTrendDisplayView test(fixture);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarntrenddisplayview.moc"
