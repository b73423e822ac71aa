// The defect map and the trend display as the supervision page runs them, on the client's
// live model holding one product of 100,000 defects over 10 km and the next product just
// begun (the trend then shows the end of the first and counts its last 15 km).
//
// BM_MapFirstPaint: setProduct() of the product (scene, outline, one marker per defect)
// and the first paint of the map widget. BM_TrendFirstPaint: start() of the trend display
// (product list, counting into the bin cache) and its first paint. BM_MapNextProduct: the
// map showing the big product changes to the next one (100 defects) and paints it.
// BM_MapAddDefect: a live batch of 100 defects through addDefects(), each with its tooltip
// and minimum-size check, on the shown product (which they lengthen, so the whole view is
// refitted once the growth shows), and the return to the event loop that repaints the
// view, as after every tick; the time per defect is the batch's divided by 100 (add_us:
// the part in addDefects(), the rest is the repaint).
//
// References, in the same run. BM_ReferenceOneItem*: one QGraphicsItem painting every
// marker from arrays (rectangle and outline colour, read from the model through the same
// iterators, at least 30 pixels as the map keeps them) in a QGraphicsView of the same size,
// the least a map of these markers costs with Qt's graphics view; for the added defects,
// 100 more markers appended to that item in a view of the product's length after them
// (the item's bounds grow ahead, each marker repaints its own place), and the repaint,
// without tooltips. BM_Reference*:
// a plain QGraphicsScene given one QGraphicsRectItem per defect, and one more rectangle
// item per added defect, what Qt's own items cost.
#include "core/classification/tarnclassinfo.h"
#include "core/observation/tarnimageobservation.h"
#include "core/observation/tarnsideedgeobservation.h"
#include "gui/defectmap/tarndefectmap.h"
#include "gui/defectmap/tarndefectmapdefectitem.h"
#include "gui/application/tarnapplication.h"
#include "gui/models/tarnobservationmodel.h"
#include "gui/trenddisplay/tarntrenddisplay.h"
#include "bench/support/runtimes.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QVarLengthArray>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int productDefects = 100000;
constexpr double productLength = 10000000.0;
constexpr int batch = 100;
// Live defects follow the product's end 10 mm apart: a batch a second at 1 m/s.
constexpr double liveSpacing = 10.0;
const QSize widgetSize(800, 600);

TarnObservationModel* model()
{
    return qobject_cast<TarnObservationModel*>(TarnApplication::instance()->engineConnection()->model());
}

TarnImageObservation* newDefect(Tarn::ProductId product, int index, double y)
{
    auto* defect = new TarnImageObservation;
    defect->setProductId(product);
    defect->setIndex(index);
    defect->setMmX(20.0 + (index * 7919) % 1900);
    defect->setMmY(y);
    defect->setMmWidth(2.0 + index % 5);
    defect->setMmLength(3.0 + index % 7);
    JivMatrix<int> classes(1, 1);
    classes(0, 0) = 1 + index % 3;
    defect->setData(Tarn::ClassificationRole, JivVariant(classes));
    return defect;
}

TarnSideEdgeObservation* newEdge(Tarn::ProductId product, double y)
{
    auto* edge = new TarnSideEdgeObservation;
    edge->setProductId(product);
    edge->setIndex(0);
    edge->setMmY(y);
    edge->setMmLeft(20.0 + std::fmod(y, 7.0));
    edge->setMmRight(1980.0 - std::fmod(y, 5.0));
    return edge;
}

// Product 1: 100,000 defects and a side edge every metre over 10 km; product 2 just begun.
void fillModel()
{
    TarnObservationModel* m = model();
    m->setProperty("maxDefectsPerProduct", -1);
    m->setMaxBytesReserved(UINT_MAX);
    for (int i = 0; i < productDefects; ++i)
        m->addObservation(newDefect(1, i, productLength * (i + 0.5) / productDefects));
    for (double y = 0.0; y <= productLength; y += 1000.0)
        m->addObservation(newEdge(1, y));
    m->addObservation(newEdge(2, 0.0));
    for (int i = 0; i < 100; ++i)
        m->addObservation(newDefect(2, i, 100.0 * i));
    m->flushSignals();
    m->product(1)->setWidth(2000.0);
}

QImage paint(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    widget.render(&painter);
    return image;
}

void BM_MapFirstPaint(benchmark::State& state)
{
    TarnDefectMap map;
    map.setObservationModel(model());
    map.resize(widgetSize);
    map.show();
    double shown = 0.0;
    for (auto _ : state) {
        map.setProduct(TarnProductIterator(), true);
        QElapsedTimer timer;
        timer.start();
        map.setProduct(model()->product(1), true);
        shown += double(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(paint(map).bits());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["markers"] = double(map.defectItem()->count());
    state.counters["set_product_ms"] = shown / double(state.iterations());
}

void BM_MapNextProduct(benchmark::State& state)
{
    TarnDefectMap map;
    map.setObservationModel(model());
    map.resize(widgetSize);
    map.show();
    for (auto _ : state) {
        state.PauseTiming();
        map.setProduct(model()->product(1), true);
        benchmark::DoNotOptimize(paint(map).bits());
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        map.setProduct(model()->product(2), true);
        benchmark::DoNotOptimize(paint(map).bits());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["markers"] = double(map.defectItem()->count());
}

void BM_TrendFirstPaint(benchmark::State& state)
{
    TarnTrendDisplay trend;
    trend.setClassCatalogue(TarnApplication::instance()->classCatalogue());
    trend.setObservationModel(model());
    trend.resize(widgetSize);
    for (auto _ : state) {
        trend.clear();
        QElapsedTimer timer;
        timer.start();
        trend.start(true);
        benchmark::DoNotOptimize(paint(trend).bits());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    trend.clear();
}

void BM_MapAddDefect(benchmark::State& state)
{
    TarnDefectMap map;
    map.setObservationModel(model());
    map.resize(widgetSize);
    map.show();
    map.setProduct(model()->product(1), true);
    QCoreApplication::processEvents();
    TarnObservationModel* m = model();
    // Repetitions go on lengthening the product.
    static int next = productDefects;
    const auto nextBatch = [m] {
        const int first = next;
        for (int i = 0; i < batch; ++i, ++next)
            m->addObservation(newDefect(1, next, productLength + liveSpacing * (next - productDefects + 1)));
        return m->firstDefect(1) + first;
    };
    // One batch ahead of the timing, as for the reference: its tooltips stand open.
    map.addDefects(nextBatch());
    QCoreApplication::processEvents();
    double added = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        TarnDefectIterator it = nextBatch();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        map.addDefects(it);
        added += double(timer.nsecsElapsed()) / 1e3 / batch;
        // Back in the event loop, as after every tick: the view repaints.
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9 / batch);
    }
    state.counters["tooltips"] = double(map.tooltips().size());
    state.counters["add_us"] = added / double(state.iterations());
}

// An expert's least map: one item painting every marker from arrays, the pen set once per
// run of markers of one colour.
class MarkerArrayItem : public QGraphicsItem
{
public:
    MarkerArrayItem() { setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, true); }

    QRectF boundingRect() const override { return _bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override
    {
        QVarLengthArray<QRectF, 512> run;
        int colour = -1;
        const auto flush = [&] {
            painter->drawRects(run.constData(), int(run.size()));
            run.clear();
        };
        for (qsizetype i = 0; i < _rects.size(); ++i) {
            if (!option->exposedRect.intersects(_rects.at(i)))
                continue;
            if (_colours.at(i) != colour) {
                flush();
                colour = _colours.at(i);
                painter->setPen(QPen(_palette.at(colour), 0));
            }
            run.append(_rects.at(i));
        }
        flush();
    }

    void append(const TarnImageObservation& defect, double y, double xScale, double yScale)
    {
        const JivVariant names = defect.data(Tarn::DefectClassColorsRole);
        const QStringList list = names.type() == JivVariant::StringList ? names.value<QStringList>() : QStringList();
        const QString name = list.isEmpty() ? QStringLiteral("#777") : list.first();
        auto id = _ids.constFind(name);
        if (id == _ids.constEnd()) {
            _palette.append(QColor::fromString(name));
            id = _ids.insert(name, int(_palette.size() - 1));
        }
        // An enlarged marker stands its own height above the defect, as the map places it.
        const double height = std::max(defect.mmLength() + 1.0, 30.0 / yScale);
        const QRectF rect(defect.mmX() - 0.5, height > defect.mmLength() + 1.0 ? y - height : y - 0.5,
                          std::max(defect.mmWidth() + 1.0, 30.0 / xScale), height);
        // The bounds grow ahead of the markers, so that a growing product seldom repaints
        // the whole item; otherwise a new marker repaints its own place only.
        if (!_bounds.contains(rect)) {
            prepareGeometryChange();
            const bool longer = rect.bottom() > _bounds.bottom();
            _bounds |= rect;
            if (longer)
                _bounds.setBottom(_bounds.bottom() + _bounds.height() / 8.0);
        } else {
            update(rect);
        }
        _rects.append(rect);
        _colours.append(*id);
    }

private:
    QList<QRectF> _rects;
    QList<int> _colours;
    QList<QColor> _palette;
    QHash<QString, int> _ids;
    QRectF _bounds;
};

// The one-item map of the product, shown whole in the view.
MarkerArrayItem* fillOneItem(QGraphicsScene& scene, QGraphicsView& view)
{
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    scene.setSceneRect(0.0, 0.0, 2000.0, productLength);
    view.resize(widgetSize);
    view.show();
    view.fitInView(scene.sceneRect(), Qt::IgnoreAspectRatio);
    auto* item = new MarkerArrayItem;
    const double xScale = view.transform().m11();
    const double yScale = view.transform().m22();
    for (TarnDefectIterator it = model()->firstDefect(1); it.isValid(); ++it) {
        if (it->index() < productDefects)
            item->append(*it.operator->(), it->mmY(), xScale, yScale);
    }
    scene.addItem(item);
    return item;
}

void BM_ReferenceOneItemFirstPaint(benchmark::State& state)
{
    double filled = 0.0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QGraphicsScene scene;
        QGraphicsView view(&scene);
        fillOneItem(scene, view);
        filled += double(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(paint(view).bits());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["fill_ms"] = filled / double(state.iterations());
}

void BM_ReferenceOneItemAddDefect(benchmark::State& state)
{
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    MarkerArrayItem* item = fillOneItem(scene, view);
    double y = productLength;
    // The whole product as the added defects lengthen it, shown from the start.
    scene.setSceneRect(0.0, 0.0, 2000.0, y + liveSpacing * double(state.max_iterations + 1) * batch);
    view.fitInView(scene.sceneRect(), Qt::IgnoreAspectRatio);
    QCoreApplication::processEvents();
    const TarnImageObservation last = model()->lastDefect(1).value();
    const double xScale = view.transform().m11();
    const double yScale = view.transform().m22();
    // One batch ahead of the timing: the item grows its bounds ahead of the product.
    for (int i = 0; i < batch; ++i)
        item->append(last, y += liveSpacing, xScale, yScale);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < batch; ++i)
            item->append(last, y += liveSpacing, xScale, yScale);
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9 / batch);
    }
}

// One plain rectangle item per defect of the product, shown whole in the view.
void fillReference(QGraphicsScene& scene, QGraphicsView& view)
{
    for (TarnDefectIterator it = model()->firstDefect(1); it.isValid(); ++it)
        scene.addRect(QRectF(it->mmX(), it->mmY(), it->mmWidth(), it->mmLength()), QPen(Qt::blue, 0));
    view.resize(widgetSize);
    view.show();
    view.fitInView(scene.sceneRect(), Qt::IgnoreAspectRatio);
}

void BM_ReferenceFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QGraphicsScene scene;
        QGraphicsView view(&scene);
        fillReference(scene, view);
        benchmark::DoNotOptimize(paint(view).bits());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void BM_ReferenceAddDefect(benchmark::State& state)
{
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    fillReference(scene, view);
    QCoreApplication::processEvents();
    TarnDefectIterator last = model()->lastDefect(1);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < batch; ++i)
            scene.addRect(QRectF(last->mmX(), last->mmY() + i, last->mmWidth(), last->mmLength()), QPen(Qt::blue, 0));
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9 / batch);
    }
}

BENCHMARK(BM_ReferenceOneItemFirstPaint)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceFirstPaint)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapFirstPaint)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapNextProduct)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendFirstPaint)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceOneItemAddDefect)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceAddDefect)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapAddDefect)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TarnApplicationFixture fixture(argv[0]);
    if (!fixture.connectHarnessEngine())
        return 1;
    QList<TarnClassInfo> classes;
    for (int id = 1; id <= 3; ++id) {
        TarnClassInfo info;
        info.setClassId(id);
        info.setName(QStringLiteral("Class %1").arg(id));
        info.setColor(QColor::fromHsv(id * 100, 200, 220));
        classes.append(info);
    }
    fixture.application().classCatalogue()->setClassInfos(QStringLiteral("defect"), classes);
    fillModel();
    benchmark::Initialize(&argc, argv);
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    const double oneItem = times.seconds("BM_ReferenceOneItemFirstPaint/iterations:3/manual_time");
    const double reference = times.seconds("BM_ReferenceFirstPaint/iterations:3/manual_time");
    const double map = times.seconds("BM_MapFirstPaint/iterations:3/manual_time");
    const double next = times.seconds("BM_MapNextProduct/iterations:3/manual_time");
    const double trend = times.seconds("BM_TrendFirstPaint/iterations:3/manual_time");
    const double oneItemAdd = times.seconds("BM_ReferenceOneItemAddDefect/iterations:20/manual_time");
    const double referenceAdd = times.seconds("BM_ReferenceAddDefect/iterations:20/manual_time");
    const double add = times.seconds("BM_MapAddDefect/iterations:20/manual_time");
    if (oneItem > 0.0 && reference > 0.0) {
        std::printf("map first paint of 100,000 defects: %.1f ms (goal 200 ms), %.2f times one item (goal 2), "
                    "%.2f times the plain scene\n",
                    map * 1e3, map / oneItem, map / reference);
        std::printf("trend first paint of 100,000 defects: %.1f ms (goal 200 ms), %.2f times the plain scene\n",
                    trend * 1e3, trend / reference);
    }
    if (next > 0.0)
        std::printf("map changing to the next product: %.1f ms (goal 100 ms)\n", next * 1e3);
    if (oneItemAdd > 0.0 && referenceAdd > 0.0)
        std::printf("each added defect: %.1f us, %.2f times one item (goal 2), %.2f times a plain rectangle item\n",
                    add * 1e6, add / oneItemAdd, add / referenceAdd);
    benchmark::Shutdown();
    return 0;
}
