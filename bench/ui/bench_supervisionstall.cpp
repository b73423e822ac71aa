// How long the client's event loop stalls while a busy line streams in: the application
// connected to an engine, whose processing thread sends the plastic film line's worth of
// defects (10,000 a second, 32 x 32 pictures, four classes, ten side edges a second)
// into the live model, which takes its tick's share in once a second as it always does.
// The current product holds 100,000 defects when the measurement starts; halfway through
// it ends and the next one starts, so every view changes product once.
//
// BM_StallWithViews/view:-1: five supervision pages open side by side, one per view
// (product table, defect table, defect map, trend display, defect images), the panel
// locked on the newest product, as the operator leaves them; /view:N the page of view N
// alone, which tells whose the delays are. BM_StallReference, in the same run: the same
// stream and model with no view open. A timer that should fire every 10 ms records
// how late each shot comes; the figures are the longest delay and the 99th percentile.
#include "ui/pages/tarndisplaydefectspage.h"
#include "bench/support/runtimes.h"
#include "core/classification/tarnclassinfo.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnsideedgeobservation.h"
#include "gui/application/tarnapplication.h"
#include "gui/models/tarnobservationmodel.h"
#include "core/tarnproductid.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int defectRate = 10000;
constexpr int sideEdgeRate = 10;
constexpr int preloadedDefects = 100000;
constexpr int runSeconds = 20;
constexpr int probeIntervalMs = 10;
constexpr double productWidth = 2000.0;
// The line's speed: a product's length grows by this much a second.
constexpr double mmPerSecond = 800.0;

HarnessEngine* theEngine = nullptr;
Tarn::ProductId nextProductId = 1800000000000;

TarnObservationModel* model()
{
    return qobject_cast<TarnObservationModel*>(TarnApplication::instance()->engineConnection()->model());
}

JivVariant defect(Tarn::ProductId product, int index, double y)
{
    TarnImageObservation observation(JivVariant(JivMatrix<uchar>(32, 32)), 0, 0);
    observation.setProductId(product);
    observation.setIndex(index);
    observation.setMmX(50.0 + (index * 7919) % 1900);
    observation.setMmY(y);
    observation.setMmWidth(2.0 + index % 5);
    observation.setMmLength(2.0 + index % 3);
    observation.setTime(QDateTime::currentDateTimeUtc());
    observation.setData(Tarn::DefectAreaRole, JivVariant(1.5 + index % 7));
    observation.setData(Tarn::DefectDiameterRole, JivVariant(0.5 + index % 5));
    observation.setData(Tarn::ClassificationRole, JivVariant(JivMatrix<int>(1, 1, {1 + index % 4})));
    return JivVariant::fromValue(observation, Tarn::ImageObservation);
}

JivVariant sideEdge(Tarn::ProductId product, int index, double y)
{
    TarnSideEdgeObservation observation;
    observation.setProductId(product);
    observation.setIndex(index);
    observation.setMmY(y);
    observation.setMmLeft(0.0);
    observation.setMmRight(productWidth);
    return JivVariant::fromValue(observation, Tarn::SideEdgeObservation);
}

JivVariant productEnd(Tarn::ProductId product, double length)
{
    TarnEndEdgeObservation observation(TarnEndEdgeObservation::EdgeType(2), 0);
    observation.setProductId(product);
    observation.setIndex(0);
    observation.setMmY(length);
    observation.setTime(QDateTime::currentDateTimeUtc());
    return JivVariant::fromValue(observation, Tarn::EndEdgeObservation);
}

void setDefectClasses()
{
    const struct
    {
        int id;
        QColor colour;
        const char* name;
    } classes[] = {{1, QColor(0xcc, 0, 0), "Lump"}, {2, QColor(0xcc, 0xaa, 0), "Burnt"},
                   {3, QColor(0, 0x88, 0xcc), "Wrinkle"}, {4, QColor(0x44, 0xaa, 0x44), "Gel"}};
    QList<TarnClassInfo> infos;
    for (const auto& each : classes) {
        TarnClassInfo info;
        info.setClassId(each.id);
        info.setName(QString::fromLatin1(each.name));
        info.setColor(each.colour);
        infos.append(info);
    }
    TarnApplication::instance()->classCatalogue()->setClassInfos(QStringLiteral("defect"), infos);
}

// A product of count defects taken in tick by tick before anything is measured.
Tarn::ProductId preloadProduct(int count)
{
    const Tarn::ProductId product = nextProductId;
    nextProductId += 3600000;
    TarnObservationModel* live = model();
    for (int i = 0; i < count; ++i) {
        live->addObservation(defect(product, i, double(i) * 4.0));
        if ((i + 1) % TarnObservationModel::maxBufferedObservations == 0 || i + 1 == count)
            live->addBufferedObservations();
    }
    return product;
}

// The engine's processing thread: defects and side edges at their rates through the
// engine's observation signal, which reaches the model's input directly, and a product
// change once switchAfterMs has passed.
class LineFeeder
{
public:
    LineFeeder(Tarn::ProductId product, int firstIndex, int switchAfterMs)
        : _thread(QThread::create([this, product, firstIndex, switchAfterMs] { run(product, firstIndex, switchAfterMs); }))
    {
        _thread->start();
    }
    ~LineFeeder()
    {
        _stop = true;
        _thread->wait();
    }
    qint64 sent() const { return _sent; }

private:
    void run(Tarn::ProductId product, int index, int switchAfterMs)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 defects = 0;
        qint64 edges = 0;
        int edgeIndex = 0;
        double y0 = double(index) * 4.0;
        bool switched = false;
        while (!_stop) {
            const qint64 ms = clock.elapsed();
            if (!switched && ms >= switchAfterMs) {
                theEngine->emitObservation(productEnd(product, y0 + mmPerSecond * double(ms) / 1000.0));
                product = nextProductId;
                nextProductId += 3600000;
                index = 0;
                edgeIndex = 0;
                y0 = -mmPerSecond * double(ms) / 1000.0;
                switched = true;
            }
            const double y = y0 + mmPerSecond * double(ms) / 1000.0;
            for (; defects < ms * defectRate / 1000; ++defects)
                theEngine->emitObservation(defect(product, index++, y));
            for (; edges < ms * sideEdgeRate / 1000; ++edges)
                theEngine->emitObservation(sideEdge(product, edgeIndex++, y));
            _sent = defects;
            QThread::usleep(500);
        }
    }

    std::unique_ptr<QThread> _thread;
    std::atomic<bool> _stop{false};
    std::atomic<qint64> _sent{0};
};

struct Delays
{
    double longestMs = 0.0;
    double p99Ms = 0.0;
    int shots = 0;
};

// Runs the event loop for the run's length while the line streams, and measures how late
// a 10 ms timer comes.
Delays streamAndProbe(Tarn::ProductId product, int firstIndex)
{
    std::vector<double> late;
    QElapsedTimer clock;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(probeIntervalMs);
    qint64 previous = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        late.push_back(std::max(0.0, double(now - previous) / 1e6 - probeIntervalMs));
        previous = now;
    });
    QEventLoop loop;
    QTimer::singleShot(runSeconds * 1000, &loop, &QEventLoop::quit);
    {
        LineFeeder feeder(product, firstIndex, runSeconds * 1000 / 2);
        clock.start();
        probe.start();
        loop.exec();
        probe.stop();
    }
    Delays delays;
    delays.shots = int(late.size());
    if (late.empty())
        return delays;
    std::sort(late.begin(), late.end());
    delays.longestMs = late.back();
    delays.p99Ms = late[std::min(late.size() - 1, size_t(double(late.size()) * 0.99))];
    return delays;
}

// Every repetition's delays by the view open, -1 for all of them.
std::map<int, std::vector<Delays>> withViews;
std::vector<Delays> reference;

// The median of the repetitions' figures, each figure on its own.
Delays median(std::vector<Delays> runs)
{
    Delays middle;
    if (runs.empty())
        return middle;
    const size_t half = runs.size() / 2;
    const auto at = [&](auto field) {
        std::nth_element(runs.begin(), runs.begin() + half, runs.end(),
                         [&](const Delays& a, const Delays& b) { return a.*field < b.*field; });
        return runs[half].*field;
    };
    middle.longestMs = at(&Delays::longestMs);
    middle.p99Ms = at(&Delays::p99Ms);
    middle.shots = at(&Delays::shots);
    return middle;
}
const char* const viewNames[] = {"product table", "defect table", "defect map", "trend display", "defect images"};

void report(benchmark::State& state, const Delays& delays)
{
    state.counters["longest_delay_ms"] = delays.longestMs;
    state.counters["p99_delay_ms"] = delays.p99Ms;
    state.counters["shots"] = delays.shots;
}

void BM_StallWithViews(benchmark::State& state)
{
    const int only = int(state.range(0));
    for (auto _ : state) {
        const Tarn::ProductId product = preloadProduct(preloadedDefects);
        std::vector<std::unique_ptr<TarnDisplayDefectsPage>> pages;
        for (int view : {TarnDisplayDefectsPage::ProductList, TarnDisplayDefectsPage::DefectInfoList,
                         TarnDisplayDefectsPage::DefectMap, TarnDisplayDefectsPage::TrendDisplay,
                         TarnDisplayDefectsPage::DefectList}) {
            if (only >= 0 && view != only)
                continue;
            auto page = std::make_unique<TarnDisplayDefectsPage>(TarnApplicationFixture::pageServices());
            // The page's view buttons call this slot.
            QMetaObject::invokeMethod(page.get(), "setView", Q_ARG(int, view));
            page->resize(1280, 800);
            page->show();
            pages.push_back(std::move(page));
        }
        // The views' first paint of the product is a figure of its own: let them settle.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        withViews[only].push_back(streamAndProbe(product, preloadedDefects));
    }
    report(state, withViews[only].back());
}

void BM_StallReference(benchmark::State& state)
{
    for (auto _ : state) {
        const Tarn::ProductId product = preloadProduct(preloadedDefects);
        QCoreApplication::processEvents();
        reference.push_back(streamAndProbe(product, preloadedDefects));
    }
    report(state, reference.back());
}

BENCHMARK(BM_StallWithViews)->ArgName("view")->DenseRange(-1, 4)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StallReference)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TarnApplicationFixture fixture(argv[0]);
    theEngine = fixture.connectHarnessEngine();
    if (!theEngine)
        return 1;
    setDefectClasses();
    // The model keeps the whole product: the limits are raised above what is fed.
    model()->setProperty("maxDefectsPerProduct", 4 * preloadedDefects);
    model()->setProperty("maxBytesReserved", 2000000000u);
    // Products get the width an engine's frame would give them.
    QObject::connect(model(), &TarnAbstractObservationModel::productStarted, [] {
        if (TarnProductInfo* product = model()->lastProduct().operator->())
            product->setWidth(productWidth);
    });
    benchmark::Initialize(&argc, argv);
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    // With --benchmark_repetitions the figures are the medians of the repetitions.
    const Delays none = median(reference);
    if (none.shots > 0) {
        std::printf("event loop while %d defects/s stream in, with no view open: longest delay %.1f ms, 99th "
                    "percentile %.1f ms (median of %d runs)\n",
                    defectRate, none.longestMs, none.p99Ms, int(reference.size()));
        for (const auto& [view, runs] : withViews) {
            const Delays delays = median(runs);
            std::printf("  %s open: longest delay %.1f ms (goal 50 ms), %.2f times the reference; 99th percentile "
                        "%.1f ms\n",
                        view < 0 ? "every view" : viewNames[view], delays.longestMs,
                        none.longestMs > 0.0 ? delays.longestMs / none.longestMs : 0.0, delays.p99Ms);
        }
    }
    benchmark::Shutdown();
    return 0;
}
