// The defect list as the supervision page shows it: a shown list of 900 x 300 pixels (one
// row of 7 tiles at the default zoom) follows the client's live model, which the engine
// feeds 100 defects per tick (32 x 32 pictures with a mask, classified, named and sized as
// TarnApplication decorates them). Every tick is the model's add tick, whose defectsAdded()
// reaches the list directly, then the event loop's turn that lays out and paints the new
// tiles (offscreen).
//
// BM_ListTicks: 100 ticks, 10,000 defects. Per iteration: the wall time of all ticks;
// counters: the mean and worst tick (tick_mean_ms, tick_worst_ms, goal under 10 ms), the
// tiles held at the end (tiles: bounded by the trimming) and the growth of the heap over the
// run with model and list still alive (heap_growth_MiB, the model's 10,000 defects included).
// BM_ListRebuild: the list given a model that holds 10,000 defects (its walk back to the 50
// newest tiles), then zoomed in and out through its range and back, as an operator browses
// the newest defects at other sizes; the list keeps no more than its grid to scroll.
//
// Reference, in the same run: BM_ModelTicks is the same 100 ticks into the same model
// without a view, so the printed ratio is what the list adds to the GUI thread's tick.
#include "gui/application/tarnapplication.h"
#include "gui/views/tarndefectlistwidget.h"
#include "gui/models/tarnobservationmodel.h"
#include "core/tarnproductid.h"
#include "bench/support/runtimes.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <memory>

namespace {

constexpr int ticks = 100;
constexpr int perTick = 100;

const Tarn::ProductId productId = Tarn::toProductId(QDateTime(QDate(2026, 6, 24), QTime(13, 0), Qt::UTC));

TarnImageObservation makeDefect(int index)
{
    JivMatrix<uchar> pixels(32, 32);
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
            pixels(r, c) = uchar(120 + ((r * 3 + c * 5 + index) % 60));
    TarnImageObservation defect(JivVariant(pixels), 20 + (index * 37) % 1960, unsigned(index) * 100);
    JivMatrix<uchar> mask(8, 8);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            mask(r, c) = uchar(1 + (c >= 4));
    defect.setRoi(12, 12, 8, 8);
    defect.setRoiMask(mask);
    defect.setProductId(productId);
    defect.setIndex(index);
    defect.setXResolution(0.25);
    defect.setYResolution(0.25);
    defect.setTime(QDateTime::currentDateTimeUtc());
    defect.setData(Tarn::ClassificationRole, JivVariant(JivMatrix<int>(1, 1, {3})));
    defect.setData(Tarn::DefectClassNamesRole, JivVariant(QStringList{QStringLiteral("Hole")}));
    defect.setData(Tarn::DefectClassColorsRole, JivVariant(QStringList{QStringLiteral("#d02020")}));
    defect.setData(Tarn::DefectDiameterRole, JivVariant(0.5 + (index % 40) * 0.25));
    return defect;
}

const QList<JivVariant>& defects()
{
    static const QList<JivVariant> all = [] {
        QList<JivVariant> list;
        for (int i = 0; i < ticks * perTick; ++i)
            list.append(JivVariant::fromValue(makeDefect(i), Tarn::ImageObservation));
        return list;
    }();
    return all;
}

std::unique_ptr<TarnObservationModel> newModel()
{
    auto model = std::make_unique<TarnObservationModel>();
    // Held whole, so that the view's work is measured and not the model's releases.
    model->setProperty("maxDefectsPerProduct", -1);
    model->setMaxBytesReserved(UINT_MAX);
    return model;
}

// Heap bytes in use (every arena); unlike the resident size it is not hidden by memory
// that an earlier run freed and this one reuses.
qint64 heapBytes()
{
    return qint64(mallinfo2().uordblks);
}

// Feeds the 100 ticks; returns the worst tick in nanoseconds, adds every tick to total.
qint64 runTicks(TarnObservationModel& model, qint64* total)
{
    qint64 worst = 0;
    const QList<JivVariant>& all = defects();
    for (int tick = 0; tick < ticks; ++tick) {
        // The engine's thread fills the model's buffer before the tick; not the GUI's time.
        for (int i = 0; i < perTick; ++i)
            model.addObservation(all.at(tick * perTick + i));
        QElapsedTimer clock;
        clock.start();
        model.addBufferedObservations();
        QCoreApplication::processEvents();
        const qint64 elapsed = clock.nsecsElapsed();
        worst = qMax(worst, elapsed);
        *total += elapsed;
    }
    return worst;
}

// The services the pages give the list: its acknowledgement checks and ages cost as live.
void provide(TarnDefectListWidget* list)
{
    TarnApplication* application = TarnApplication::instance();
    list->setOutputAcknowledgement(application->outputAcknowledgement());
    list->setEngineConnection(application->engineConnection());
}

void measureTicks(benchmark::State& state, bool withList)
{
    qint64 worst = 0;
    qint64 total = 0;
    int runs = 0;
    int tiles = 0;
    double growthMiB = 0;
    for (auto _ : state) {
        auto model = newModel();
        std::unique_ptr<TarnDefectListWidget> list;
        if (withList) {
            list = std::make_unique<TarnDefectListWidget>();
            provide(list.get());
            list->resize(900, 300);
            list->setObservationModel(model.get());
            list->show();
            QCoreApplication::processEvents();
        }
        const qint64 before = heapBytes();
        qint64 spent = 0;
        worst = qMax(worst, runTicks(*model, &spent));
        total += spent;
        ++runs;
        state.SetIterationTime(double(spent) / 1e9);
        growthMiB = qMax(growthMiB, double(heapBytes() - before) / 1048576.0);
        if (model->defectCount(productId) != ticks * perTick) {
            state.SkipWithError("the model did not take every defect");
            return;
        }
        if (list)
            tiles = int(list->tiles().size());
    }
    state.counters["tick_mean_ms"] = double(total) / 1e6 / (double(runs) * ticks);
    state.counters["tick_worst_ms"] = double(worst) / 1e6;
    state.counters["heap_growth_MiB"] = growthMiB;
    if (withList)
        state.counters["tiles"] = tiles;
}

void BM_ListTicks(benchmark::State& state)
{
    measureTicks(state, true);
}

void BM_ModelTicks(benchmark::State& state)
{
    measureTicks(state, false);
}

void BM_ListRebuild(benchmark::State& state)
{
    auto model = newModel();
    // In the ticks of 100 that the model's buffer takes.
    const QList<JivVariant>& all = defects();
    for (int i = 0; i < all.size(); ++i) {
        model->addObservation(all.at(i));
        if ((i + 1) % perTick == 0)
            model->addBufferedObservations();
    }
    TarnDefectListWidget list;
    provide(&list);
    list.resize(900, 300);
    list.show();
    for (auto _ : state) {
        list.setObservationModel(model.get());
        QCoreApplication::processEvents();
        for (int step = 0; step < 12; ++step) {
            list.zoomIn();
            QCoreApplication::processEvents();
        }
        for (int step = 0; step < 30; ++step) {
            list.zoomOut();
            QCoreApplication::processEvents();
        }
        list.fitToView();
        QCoreApplication::processEvents();
        // The tiles of a model change go later; let them go inside the measure.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["tiles"] = double(list.tiles().size());
}

BENCHMARK(BM_ModelTicks)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListTicks)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListRebuild)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The client's application object with its settings in a temporary folder (the list
    // reads and writes its zoom there), as in the view tests.
    TarnApplicationFixture fixture(argv[0]);
    benchmark::Initialize(&argc, argv);
    // The engine's observations exist before any run measures memory.
    defects();
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    const double list = times.seconds("BM_ListTicks/iterations:3/manual_time");
    const double model = times.seconds("BM_ModelTicks/iterations:3/manual_time");
    if (list > 0.0 && model > 0.0)
        std::printf("a tick of 100 defects with the list: %.2f ms on average (goal 10 ms), %.1f times the model's "
                    "tick alone; the worst tick: the counter tick_worst_ms; what the list holds after 10,000 "
                    "defects: heap_growth_MiB of BM_ListTicks less that of BM_ModelTicks\n",
                    list * 1000.0 / ticks, list / model);
    benchmark::Shutdown();
    return 0;
}
