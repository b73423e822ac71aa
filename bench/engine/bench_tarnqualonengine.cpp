/*
 * The whole inspection engine, frames in to results out, on 4096 x 1024 8-bit frames.
 *
 * One iteration starts the engine, feeds 32 frames of the test camera (a dark web with
 * a dark spot on every fourth frame) and stops it, which drains the graph: the time is
 * that of all 32 frames through every operation, start and stop included. Operations
 * that can run several passes at once get as many worker threads as the machine has
 * cores (the argument; 0 = all cores), the others run one pass at a time in their own
 * threads as always. Storage: none, or the report files with their PNG images in a
 * temporary folder. Reported: frames per second, megapixels per second, and the defects
 * per frame that reached the clients (a check that the frames were inspected).
 */
#include "tests/engine/enginetestenvironment.h"
#include "platform/core/jivapplicationpath.h"
#include "platform/keel/jivcameraoperation.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/keel/jivdefaultoperation.h"
#include "engine/tarnqualonengine.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <atomic>
#include <memory>

namespace {

constexpr int frameRows = 1024;
constexpr int frameColumns = 4096;
constexpr int framesPerIteration = 32;

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("QUALON_BUILD_DIR", QUALON_BUILD_DIR);
    EngineTestEnvironment::setUp();
}

void engineThroughput(benchmark::State& state, bool withReports)
{
    setUpOnce();
    const int threads = state.range(0) > 0 ? int(state.range(0)) : std::max(1, QThread::idealThreadCount());
    QTemporaryDir folder;
    std::unique_ptr<JivEngine> created(JivKeel::createResource<JivEngine>("TarnQualonEngine"));
    auto* engine = qobject_cast<TarnQualonEngine*>(created.get());
    if (!engine) {
        state.SkipWithError("TarnQualonEngine cannot be created");
        return;
    }
    engine->setDatabaseUri(withReports ? QStringLiteral("file://") + folder.path() : QString());
    engine->JivOperationCompound::setProperty("imageSource.driverName", QStringLiteral("EngineTestDriver"));
    auto* camera = qobject_cast<EngineTestDriver*>(
        qobject_cast<JivCameraOperation*>(engine->childOperation(QStringLiteral("imageSource")))->driver());
    camera->setFrameRect(QRect(0, 0, frameColumns, frameRows));
    engine->setProductBrightness(Tarn::DarkerThanBackground);
    engine->setLowThreshold(0.5);
    for (JivOperation* child : engine->childOperations()) {
        auto* operation = qobject_cast<JivDefaultOperation*>(child);
        if (operation && operation->threadingCapabilities() != 0)
            operation->setThreadCount(threads);
    }

    std::atomic<qint64> defects{0};
    QObject::connect(engine, &TarnQualonEngine::observation, engine, [&defects](JivVariant value) {
        if (value.type() == Tarn::ImageObservation)
            ++defects;
    }, Qt::DirectConnection);

    for (auto _ : state) {
        engine->execute();
        camera->grab(framesPerIteration);
        engine->stop();
        if (!engine->wait(JivOperation::Stopped, 60000)) {
            state.SkipWithError("the engine did not stop");
            return;
        }
        QCoreApplication::processEvents();
    }
    const double frames = double(state.iterations()) * framesPerIteration;
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["MP/s"] = benchmark::Counter(frames * frameRows * frameColumns / 1e6, benchmark::Counter::kIsRate);
    state.counters["threads"] = threads;
    state.counters["defects/frame"] = double(defects.load()) / frames;
}

void BM_EngineWithoutStorage(benchmark::State& state)
{
    engineThroughput(state, false);
}

void BM_EngineWithReportFiles(benchmark::State& state)
{
    engineThroughput(state, true);
}

} // namespace

BENCHMARK(BM_EngineWithoutStorage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineWithReportFiles)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
