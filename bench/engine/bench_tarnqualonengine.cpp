/*
 * The whole inspection engine, frames in to results out, on 4096 x 1024 8-bit frames.
 *
 * The engine runs through all iterations, as in production, where it runs for hours:
 * one iteration feeds 256 frames of the test camera (a dark web with a dark spot on
 * every fourth frame) and waits until no operation has anything queued, so the time is
 * that of all frames through every operation (the last pass of each may still run).
 * 32 frames before the first iteration warm the engine up. Operations that
 * can run several passes at once get the argument's number of processing threads (1, 2,
 * 4 and 8, or 0 = all cores), the others run one pass at a time in their own threads as
 * always. Storage: none, or the report files with their PNG images in a temporary
 * folder (the image writer's own thread may still be writing when an iteration ends).
 *
 * Reported: frames and gigapixels per second; "scaling", the rate over that of one
 * processing thread in the same run; "of memcpy", the rate over that of the reference,
 * a bare memcpy of the same frames into a buffer, measured first in the same run; and
 * the defects per frame that reached the clients (a check that the frames were
 * inspected); "new blocks/frame", the frame and work-buffer memory taken from the
 * system rather than recycled.
 */
#include "bench/support/benchtestengine.h"
#include "tests/engine/enginetestenvironment.h"
#include "platform/core/jivapplicationpath.h"
#include "platform/core/jivmatrixblockpool.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/keel/jivdefaultoperation.h"
#include "platform/keel/jivoperationcompound.h"
#include "engine/tarnqualonengine.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using BenchTestEngine::frameColumns;
using BenchTestEngine::frameRows;
constexpr int framesPerIteration = 256;
constexpr double framePixels = double(frameRows) * frameColumns;

// Rates of the reference and of one processing thread, for the ratios of later runs.
double memcpyRate = 0;
double oneThreadRate = 0;

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("QUALON_BUILD_DIR", QUALON_BUILD_DIR);
    EngineTestEnvironment::setUp();
}

// Frames per second, gigapixels per second and the share of the memcpy reference.
void reportRates(benchmark::State& state, double frames, double seconds)
{
    const double rate = seconds > 0 ? frames / seconds : 0;
    state.counters["frames/s"] = rate;
    state.counters["Gpx/s"] = rate * framePixels / 1e9;
    if (memcpyRate > 0)
        state.counters["of memcpy"] = rate / memcpyRate;
}

// The reference: the same frames (the camera's two) copied one by one, as bare memcpy,
// into a ring of 16 frames (64 MB, larger than the caches, as the engine's frame
// memory is): the least any inspection must do is to move each frame once.
void BM_MemcpyFrames(benchmark::State& state)
{
    const std::vector<uchar> frames[2] = {std::vector<uchar>(std::size_t(framePixels), 60),
                                          std::vector<uchar>(std::size_t(framePixels), 200)};
    constexpr int ringFrames = 16;
    std::vector<uchar> ring(std::size_t(framePixels) * ringFrames, uchar(0));
    double seconds = 0;
    int slot = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        for (int f = 0; f < framesPerIteration; ++f) {
            uchar* target = ring.data() + std::size_t(framePixels) * std::size_t(slot);
            std::memcpy(target, frames[f & 1].data(), std::size_t(framePixels));
            benchmark::DoNotOptimize(target);
            benchmark::ClobberMemory();
            slot = (slot + 1) % ringFrames;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    const double frameCount = double(state.iterations()) * framesPerIteration;
    memcpyRate = frameCount / seconds;
    reportRates(state, frameCount, seconds);
}

// Objects queued anywhere in the graph, compounds included.
int queuedObjects(const JivOperationCompound* compound)
{
    int queued = 0;
    for (JivOperation* child : compound->childOperations()) {
        if (auto* inner = qobject_cast<const JivOperationCompound*>(child))
            queued += queuedObjects(inner);
        else if (auto* operation = qobject_cast<const JivDefaultOperation*>(child))
            queued += operation->queuedObjects();
    }
    return queued;
}

// Waits as a host's event loop does: the engine delivers to its owner thread through
// queued calls (timers, client observations), which hold their objects until run.
void waitUntilDrained(const JivOperationCompound* engine)
{
    while (queuedObjects(engine) > 0) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    QCoreApplication::processEvents();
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
    EngineTestDriver* camera = BenchTestEngine::configure(
        engine, withReports ? QStringLiteral("file://") + folder.path() : QString(), threads);

    std::atomic<qint64> defects{0};
    QObject::connect(engine, &TarnQualonEngine::observation, engine, [&defects](JivVariant value) {
        if (value.type() == Tarn::ImageObservation)
            ++defects;
    }, Qt::DirectConnection);

    engine->execute();
    camera->grab(32);
    waitUntilDrained(engine);
    defects = 0;
    const qint64 freshBefore = JivMatrixBlockPool::freshCount();
    double seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        camera->grab(framesPerIteration);
        waitUntilDrained(engine);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    const qint64 fresh = JivMatrixBlockPool::freshCount() - freshBefore;
    engine->stop();
    if (!engine->wait(JivOperation::Stopped, 60000)) {
        state.SkipWithError("the engine did not stop");
        return;
    }
    QCoreApplication::processEvents();
    const double frames = double(state.iterations()) * framesPerIteration;
    reportRates(state, frames, seconds);
    state.counters["threads"] = threads;
    state.counters["defects/frame"] = double(defects.load()) / frames;
    // Frame and work-buffer memory that had to come from the system (not recycled).
    state.counters["new blocks/frame"] = double(fresh) / frames;
    if (!withReports && threads == 1)
        oneThreadRate = frames / seconds;
    if (!withReports && oneThreadRate > 0)
        state.counters["scaling"] = frames / seconds / oneThreadRate;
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

BENCHMARK(BM_MemcpyFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineWithoutStorage)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineWithReportFiles)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
