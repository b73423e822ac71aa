// The defect map's scene and items: markers built from live defects (placement, class
// colours, minimum size, acknowledgement fill as painted), the product's growth, its
// side-edge samples and outline, the lane lines and the grid of the layer.
#include "gui/defectmap/tarndefectmapdefectitem.h"
#include "gui/defectmap/tarndefectmaplayeritem.h"
#include "gui/defectmap/tarndefectmaplineitem.h"
#include "gui/defectmap/tarndefectmapproductitem.h"
#include "gui/defectmap/tarndefectmapscene.h"
#include "gui/defectmap/tarndefectmapview.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "gui/application/tarnapplication.h"
#include "gui/models/tarnobservationmodel.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/observationfeed.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include "core/classification/tarnclassinfo.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Defect = ObservationFeed::Placed;

class TstTarnDefectMapScene : public QObject
{
    Q_OBJECT

public:
    explicit TstTarnDefectMapScene(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    void init()
    {
        _engine = _fixture.connectHarnessEngine();
        QVERIFY(_engine);
        ObservationFeed::setDefectClasses({{1, Qt::blue, {}}, {2, Qt::green, {}}, {3, Qt::magenta, {}}});
        _view = std::make_unique<TarnDefectMapView>();
        _scene = std::make_unique<TarnDefectMapScene>();
        _view->setDefectMapScene(_scene.get());
        _scene->setView(_view.get());
    }
    void cleanup()
    {
        _view.reset();
        _scene.reset();
        _fixture.application().disconnectFromServer();
    }

    void markerTakesPlaceAndColoursFromTheDefect_data()
    {
        QTest::addColumn<QList<int>>("classes");
        QTest::addColumn<QColor>("pen");
        QTest::addColumn<int>("classColours");
        // An unclassified defect still carries the "Undefined" colour from the application.
        QTest::newRow("no class") << QList<int>{} << QColor(QStringLiteral("#777")) << 1;
        QTest::newRow("unknown class") << QList<int>{9} << QColor(QStringLiteral("#777")) << 1;
        QTest::newRow("three classes") << QList<int>{3, 1, 2} << QColor(Qt::magenta) << 3;
    }
    void markerTakesPlaceAndColoursFromTheDefect()
    {
        QFETCH(QList<int>, classes);
        QFETCH(QColor, pen);
        QFETCH(int, classColours);
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(5, {Defect{120.0, 40.0, 8.0, 3.0, classes}}));
        _scene->startProduct(1000);
        const int marker = _scene->addDefect(ObservationFeed::liveModel()->firstDefect(5));
        QCOMPARE(marker, 0);
        TarnDefectMapDefectItem* item = _scene->defectItem();
        QCOMPARE(item->parentItem(), _scene->currentProduct());
        QCOMPARE(item->type(), 65538);
        QCOMPARE(item->markerColor(marker), pen);
        QCOMPARE(item->classColors(marker).size(), classColours);
        QCOMPARE(item->markerPos(marker), QPointF(120.0, 40.0));
        QCOMPARE(item->markerRect(marker), QRectF(-0.5, -0.5, 9.0, 4.0));
        QCOMPARE(item->boundingRect(), item->markerRect(marker).translated(120.0, 40.0));
        QCOMPARE(item->defect(marker), ObservationFeed::liveModel()->firstDefect(5));
    }

    // Markers stay at least 30 x 30 pixels; an enlarged one sits its height above the defect.
    void minimumSizeKeepsMarkersVisible_data()
    {
        QTest::addColumn<Defect>("defect");
        QTest::addColumn<double>("xScale");
        QTest::addColumn<double>("yScale");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("pos");
        QTest::newRow("tiny at 1 px/mm") << Defect{10.0, 100.0} << 1.0 << 1.0 << QRectF(-0.5, -0.5, 30.0, 30.0)
                                         << QPointF(10.0, 70.0);
        QTest::newRow("near the start") << Defect{10.0, 5.0} << 1.0 << 1.0 << QRectF(-0.5, -0.5, 30.0, 30.0)
                                        << QPointF(10.0, 2.0);
        QTest::newRow("only y too small") << Defect{10.0, 100.0, 99.0, 1.0} << 1.0 << 0.5
                                          << QRectF(-0.5, -0.5, 100.0, 60.0) << QPointF(10.0, 40.0);
        QTest::newRow("large enough") << Defect{10.0, 100.0, 49.0, 49.0} << 1.0 << 1.0
                                      << QRectF(-0.5, -0.5, 50.0, 50.0) << QPointF(10.0, 100.0);
    }
    void minimumSizeKeepsMarkersVisible()
    {
        QFETCH(Defect, defect);
        QFETCH(double, xScale);
        QFETCH(double, yScale);
        QFETCH(QRectF, rect);
        QFETCH(QPointF, pos);
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(5, {defect}));
        _scene->startProduct(1000);
        const int marker = _scene->addDefect(ObservationFeed::liveModel()->firstDefect(5));
        TarnDefectMapDefectItem* item = _scene->defectItem();
        item->checkMinimumSize(marker, xScale, yScale);
        QCOMPARE(item->markerRect(marker), rect);
        QCOMPARE(item->markerPos(marker), pos);
        // A second pass at the same scales changes nothing, also not the place.
        item->checkMinimumSize(marker, xScale, yScale);
        QCOMPARE(item->markerRect(marker), rect);
        QCOMPARE(item->markerPos(marker), pos);
        // The pass over all markers does the same.
        item->checkMinimumSizes(xScale, yScale);
        QCOMPARE(item->markerRect(marker), rect);
        QCOMPARE(item->markerPos(marker), pos);
        QVERIFY(item->boundingRect().contains(rect.translated(pos)));
    }

    // The fill follows the acknowledgement state; the outline stays the class colour.
    void acknowledgementFillsTheMarker_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QColor>("fill"); // invalid: the background shows through
        QTest::newRow("waits") << int(Tarn::NotAcknowledged) << TarnGui::needsAcknowledgementColor();
        QTest::newRow("acknowledged") << int(Tarn::Acknowledged) << TarnGui::acknowledgedColor();
        QTest::newRow("not required") << int(Tarn::AcknowledgementNotRequired) << QColor();
    }
    void acknowledgementFillsTheMarker()
    {
        QFETCH(int, state);
        QFETCH(QColor, fill);
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(5, {Defect{0.0, 0.0, 99.0, 99.0, {1}}}));
        _scene->startProduct(100);
        const int marker = _scene->addDefect(ObservationFeed::liveModel()->firstDefect(5));
        TarnDefectMapDefectItem* item = _scene->defectItem();
        // Through another state first, so that every row is a change.
        item->setAcknowledgementState(marker,
                                      state == Tarn::Acknowledged ? Tarn::NotAcknowledged : Tarn::Acknowledged);
        item->setAcknowledgementState(marker, Tarn::AcknowledgementState(state));
        QCOMPARE(int(item->acknowledgementState(marker)), state);
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        item->paint(&painter, nullptr, nullptr);
        painter.end();
        QColor expected = Qt::white;
        if (fill.isValid()) {
            const double a = fill.alphaF();
            expected = QColor::fromRgbF(float(fill.redF() * a + (1 - a)), float(fill.greenF() * a + (1 - a)),
                                        float(fill.blueF() * a + (1 - a)));
        }
        const QColor inside = image.pixelColor(50, 50);
        QVERIFY2(qAbs(inside.red() - expected.red()) <= 2 && qAbs(inside.green() - expected.green()) <= 2
                     && qAbs(inside.blue() - expected.blue()) <= 2,
                 qPrintable(inside.name()));
        QCOMPARE(image.pixelColor(0, 50), QColor(Qt::blue)); // the outline at x = -0.5 + 1
    }

    // Markers of further classes: one box per class after the first, in their colours.
    void classBoxesAlongTheTop()
    {
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(5, {Defect{0.0, 0.0, 199.0, 199.0, {1, 2, 3}}}));
        _scene->startProduct(200);
        _scene->addDefect(ObservationFeed::liveModel()->firstDefect(5));
        TarnDefectMapDefectItem* item = _scene->defectItem();
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        item->paint(&painter, nullptr, nullptr);
        painter.end();
        // r = (0.5, 0.5, 198, 198): a = 19.8, b = 19.8, c = min(52.8, 31.68) = 31.68, d = 39.6.
        QCOMPARE(image.pixelColor(35, 39), QColor(Qt::green));   // box 1 from x 19, y 19, 31 x 39
        QCOMPARE(image.pixelColor(90, 39), QColor(Qt::magenta)); // box 2 from x 70
        QCOMPARE(image.pixelColor(35, 100), QColor(Qt::white));
    }

    // A new scale after a complete picture is drawn a few markers per paint; until the new
    // picture is complete the last one stands in, never a half-drawn one, and the finished
    // picture is the one drawn in one go.
    void aNewScaleIsDrawnInSlicesBehindTheLastPicture()
    {
        QList<Defect> defects;
        for (int i = 0; i < 12; ++i)
            defects.append(Defect{10.0 + 14.0 * i, 20.0 + 13.0 * i, 9.0, 9.0, {1 + i % 3, 1 + (i + 1) % 3}});
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(5, defects));
        const auto fill = [](TarnDefectMapScene& scene) {
            scene.startProduct(200);
            for (TarnDefectIterator it = ObservationFeed::liveModel()->firstDefect(5); it.isValid(); ++it)
                scene.addDefect(it);
            return scene.defectItem();
        };
        const auto paint = [](TarnDefectMapDefectItem* item, double scale) {
            QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setTransform(QTransform::fromScale(scale, scale));
            item->paint(&painter, nullptr, nullptr);
            return image;
        };
        TarnDefectMapDefectItem* item = fill(*_scene);
        item->setMarkersPerPaint(5);
        // The first picture has nothing to stand in for it: drawn whole.
        const QImage first = paint(item, 1.0);
        TarnDefectMapScene reference;
        TarnDefectMapDefectItem* whole = fill(reference);
        whole->setMarkersPerPaint(0);
        QCOMPARE(first, paint(whole, 1.0));

        const QImage standIn = paint(item, 0.5);
        QVERIFY(standIn != first);
        QCOMPARE(paint(item, 0.5), standIn); // 10 of 12 drawn: still the stand-in
        const QImage finished = paint(item, 0.5);
        QCOMPARE(finished, paint(whole, 0.5));
        QVERIFY(finished != standIn);
        QCOMPARE(paint(item, 0.5), finished);

        // The slices after a paint's own are drawn from the event loop, not by paints: once
        // the waiting events have run, the next paint shows the finished picture.
        const QImage quarter = paint(whole, 0.25);
        QVERIFY(paint(item, 0.25) != quarter);
        QTest::qWait(100);
        QCOMPARE(paint(item, 0.25), quarter);
    }

    // A marker finds its defect by its distance from the newest marker's, which the model
    // keeps when it deletes defects from the product's front, gaps in the indices or not.
    void markersFollowTheModelsDeletions()
    {
        TarnObservationModel* model = ObservationFeed::liveModel();
        model->setProperty("maxDefectsPerProduct", 258); // beyond 258 the newest 2 stay
        QList<JivVariant> observations;
        for (int i = 0; i < 258; ++i)
            observations.append(ObservationFeed::placedDefect(5, i < 3 ? i * 3 : i + 10, Defect{10.0 + i, 100.0 + i}));
        ObservationFeed::feed(_engine, observations);
        _scene->startProduct(1000);
        for (TarnDefectIterator it = model->firstDefect(5); it.isValid(); ++it)
            _scene->addDefect(it);
        TarnDefectMapDefectItem* item = _scene->defectItem();
        QCOMPARE(item->count(), 258);
        QCOMPARE(item->defect(2)->index(), 6);
        QCOMPARE(item->defect(257)->index(), 267);
        // The pass over all markers hands each its own defect, or none once released.
        const auto byIndex = [](const TarnDefectIterator& defect) {
            if (!defect.isValid())
                return Tarn::AcknowledgementNotRequired;
            return defect->index() % 2 ? Tarn::NotAcknowledged : Tarn::Acknowledged;
        };
        item->setAcknowledgementStates(byIndex);
        QCOMPARE(item->acknowledgementState(1), Tarn::NotAcknowledged); // index 3
        QCOMPARE(item->acknowledgementState(2), Tarn::Acknowledged);    // index 6
        QCOMPARE(item->acknowledgementState(3), Tarn::NotAcknowledged); // index 13
        ObservationFeed::feed(_engine, {ObservationFeed::placedDefect(5, 300, Defect{500.0, 500.0})});
        QCOMPARE(model->defectCount(5), 2);
        for (int marker = 0; marker < 257; ++marker)
            QVERIFY(!item->defect(marker).isValid());
        QCOMPARE(item->defect(257)->index(), 267);
        item->setAcknowledgementStates(byIndex);
        QCOMPARE(item->acknowledgementState(1), Tarn::AcknowledgementNotRequired);
        QCOMPARE(item->acknowledgementState(257), Tarn::NotAcknowledged);
        QCOMPARE(item->removeReleased(), 257);
        QCOMPARE(item->count(), 1);
        QCOMPARE(item->markerPos(0), QPointF(267.0, 357.0));
        QCOMPARE(_scene->addDefect(model->lastDefect(5)), 1);
        QCOMPARE(item->defect(0)->index(), 267);
        QCOMPARE(item->defect(1)->index(), 300);
        QCOMPARE(item->removeReleased(), 0);
    }

    void defectsLengthenTheProductButNeverShortenIt()
    {
        ObservationFeed::feed(_engine,
                          ObservationFeed::placedDefects(5, {Defect{0.0, 230.0, 1.0, 4.9}, Defect{0.0, 10.0, 1.0, 1.0}}));
        QCOMPARE(_scene->addDefect(ObservationFeed::liveModel()->firstDefect(5)), -1); // no product shown yet
        _scene->startProduct(500);
        QSignalSpy grown(_scene.get(), &QGraphicsScene::sceneRectChanged);
        _scene->updateLength(100);
        _scene->addDefect(ObservationFeed::liveModel()->firstDefect(5));
        QCOMPARE(_scene->sceneRect(), QRectF(0.0, 0.0, 500.0, 234.0));
        QCOMPARE(_scene->currentProduct()->boundingRect().height(), 234.0);
        _scene->addDefect(ObservationFeed::liveModel()->firstDefect(5) + 1);
        _scene->updateLength(50);
        _scene->updateEdges(120, 0, -1);
        QCOMPARE(_scene->sceneRect().height(), 234.0);
        QCOMPARE(grown.size(), 2);
        _scene->clear();
        QVERIFY(!_scene->currentProduct());
        QVERIFY(_scene->items().isEmpty());
        _scene->updateLength(1000); // nothing without a product
        QCOMPARE(_scene->sceneRect(), QRectF());
    }

    void edgeSamplesAndStaticEdges()
    {
        _scene->startProduct(800);
        TarnDefectMapProductItem* product = _scene->productItem();
        using Edge = TarnDefectMapProductItem::Edge;
        _scene->updateEdges(100, 20, -1);
        QCOMPARE(product->edges(), (QVector<Edge>{{0, 20, 800}, {100, 20, 800}}));
        _scene->updateEdges(300, 25, 790);
        QCOMPARE(product->meanEdgeSpacing(), 100.0);
        QCOMPARE(product->itemRect().height(), 300.0);
        _scene->initStaticEdges(30, 770);
        QCOMPARE(product->edges(), (QVector<Edge>{{0, 30, 770}, {300, 30, 770}}));
        _scene->startProduct(800);
        _scene->initStaticEdges(30, 770);
        QCOMPARE(_scene->productItem()->edges(), (QVector<Edge>{{0, 30, 770}, {0, 30, 770}}));
        _scene->productItem()->rebuildOutline(QRectF(0.0, 0.0, 800.0, 0.0));
        const QVector<QPoint> outline = _scene->productItem()->outline();
        QVERIFY(!outline.isEmpty());
        for (const QPoint& point : outline)
            QCOMPARE(point.y(), 0);
    }

    // However many samples, the outline over a stretch has about 20 vertices per side, and
    // covers the stretch from the sample before it to the first one after it.
    void outlineAveragesSamplesOverThePaintedStretch()
    {
        _scene->startProduct(1000);
        for (int y = 10; y <= 10000; y += 10)
            _scene->updateEdges(y, (y / 10) % 2 ? 100 : 110, 900);
        TarnDefectMapProductItem* product = _scene->productItem();
        product->rebuildOutline(QRectF(0.0, 2000.0, 1000.0, 4000.0));
        const QVector<QPoint> outline = product->outline();
        QVERIFY2(outline.size() >= 40 && outline.size() <= 48, qPrintable(QString::number(outline.size())));
        QCOMPARE(outline.first().y(), 1990);
        QCOMPARE(outline.at(outline.size() / 2 - 1).y(), 6010);
        for (int i = 0; i < outline.size() / 2; ++i) {
            QVERIFY(outline.at(i).x() >= 100 && outline.at(i).x() <= 110);
            QCOMPARE(outline.at(outline.size() - 1 - i).x(), 900);
        }
        // A stretch past every sample has no outline.
        product->rebuildOutline(QRectF(0.0, 20000.0, 1000.0, 100.0));
        QVERIFY(product->outline().isEmpty());
    }

    void laneLinesFollowTheCoordinates()
    {
        _scene->setLaneCoordinates({1.0, 2.0}); // nothing without a layer
        _scene->startProduct(1000);
        TarnDefectMapLayerItem* layer = _scene->layerItem();
        QCOMPARE(layer->parentItem(), _scene->currentProduct());
        QCOMPARE(_scene->currentProduct()->childItems().first(), layer);
        _scene->setLaneCoordinates({100.0, 200.0, 300.0, 400.0, 500.0});
        QList<QPointer<TarnDefectMapLineItem>> lines;
        for (TarnDefectMapLineItem* line : layer->laneLines())
            lines.append(line);
        _scene->setLaneCoordinates({50.0, 250.0, 450.0});
        QCOMPARE(layer->laneLines().size(), 3);
        QVERIFY(!lines.at(3) && !lines.at(4));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(layer->laneLines().at(i), lines.at(i).data());
            QCOMPARE(lines.at(i)->pos(), QPointF(50.0 + 200.0 * i, 0.0));
            QCOMPARE(lines.at(i)->type(), 65540);
            QCOMPARE(lines.at(i)->parentItem(), layer);
        }
        _scene->setLaneCoordinates({});
        QVERIFY(layer->laneLines().isEmpty());
        QVERIFY(!lines.at(0));
    }

    // At 1 pixel per mm the grid stands 100 mm apart; at 20 pixels per mm it would be 1 mm
    // apart, and then there is none in that direction.
    void gridStepsFollowTheScales()
    {
        _scene->startProduct(1000);
        _scene->updateLength(2000);
        _view->resize(1004, 404);
        _view->setViewMode(0);
        _view->show();
        QVERIFY(QTest::qWaitForWindowExposed(_view.get()));
        QCOMPARE(_view->xScale(), 1.0);
        QCOMPARE(_view->yScale(), 0.2);
        QImage image(_view->viewport()->size(), QImage::Format_ARGB32);
        QPainter painter(&image);
        _view->render(&painter, QRectF(), _view->viewport()->rect());
        painter.end();
        TarnDefectMapLayerItem* layer = _scene->layerItem();
        QCOMPARE(layer->verticalSpacing(), 100.0);
        QCOMPARE(layer->horizontalSpacing(), 1000.0);
        _scene->startProduct(40);
        _scene->updateLength(8);
        _view->setViewMode(0);
        QCOMPARE(_view->yScale(), 50.0);
        image.fill(Qt::white);
        painter.begin(&image);
        _view->render(&painter, QRectF(), _view->viewport()->rect());
        painter.end();
        QCOMPARE(_scene->layerItem()->horizontalSpacing(), 1.0);
        // No dotted grey line anywhere along the middle column, though 1 mm steps would be 50 px apart.
        for (int y = 10; y < image.height() - 10; ++y)
            QVERIFY2(image.pixelColor(image.width() / 2 + 3, y) != QColor(130, 130, 130), qPrintable(QString::number(y)));
    }

private:
    TarnApplicationFixture& _fixture;
    HarnessEngine* _engine = nullptr;
    std::unique_ptr<TarnDefectMapView> _view;
    std::unique_ptr<TarnDefectMapScene> _scene;
};

int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnDefectMapScene test(fixture);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarndefectmapscene.moc"
