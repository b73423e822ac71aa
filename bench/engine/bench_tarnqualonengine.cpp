/*
 * The whole inspection engine, frames in to results out, on 4096 x 1024 8-bit frames.
 *
 * The test camera writes its frames into a ring of frame buffers, as a frame grabber
 * does (a dark web with a dark spot on every fourth frame; a buffer that shows the
 * picture already is not written again, so the camera costs next to nothing). One
 * iteration feeds 256 frames and waits until no operation has anything queued, so the
 * time is that of all frames through every operation (the last pass of each may still
 * run). Steady: the engine runs through all iterations, as in production, where it runs
 * for hours, after 32 frames of warm-up. Start/stop: every iteration starts the engine,
 * feeds its 256 frames and stops it again, start and stop timed too. Operations that can
 * run several passes at once get the argument's number of processing threads (1, 2, 4
 * and 8, or 0 = all cores), the others run one pass at a time in their own threads as
 * always. Storage: none, or the report files with their PNG images in a temporary
 * folder (the image writer's own thread may still be writing when an iteration ends).
 *
 * The references, measured first in the same run: a bare memcpy of the same frames into
 * a ring of 16 frames (larger than the caches, as the engine's frame memory is) on 1, 2,
 * 4, 8 and all threads at once, each thread copying its share of the frames: the least
 * any inspection that moved each frame once would cost, and the memory bandwidth of the
 * machine at that many threads.
 *
 * Reported: frames and gigapixels per second; "scaling", the rate over that of one
 * processing thread in the same run (steady or start/stop alike); "of memcpy", the rate
 * over that of the one-thread memcpy, and "of bandwidth", over the memcpy on as many
 * threads as the engine was given; the defects per frame that reached the clients (a
 * check that the frames were inspected); "new blocks/frame", the frame and work-buffer
 * memory taken from the system rather than recycled; and the busy share of the stages,
 * the time spent in their passes over the wall time and their threads ("busy
 * overlapper", "busy edges", "busy thresholding", "busy joiner", and the busiest of the
 * others).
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
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

using BenchTestEngine::frameColumns;
using BenchTestEngine::frameRows;
constexpr int framesPerIteration = 256;
constexpr double framePixels = double(frameRows) * frameColumns;

int threadsOf(const benchmark::State& state)
{
    return state.range(0) > 0 ? int(state.range(0)) : std::max(1, QThread::idealThreadCount());
}

// Rates of the references by thread count, and of one processing thread (steady and
// start/stop), for the ratios of later runs.
std::map<int, double> memcpyRates;
double oneThreadRate[2] = {0, 0};

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("QUALON_BUILD_DIR", QUALON_BUILD_DIR);
    EngineTestEnvironment::setUp();
}

// Frames per second, gigapixels per second and the shares of the references.
void reportRates(benchmark::State& state, double frames, double seconds, int threads)
{
    const double rate = seconds > 0 ? frames / seconds : 0;
    state.counters["frames/s"] = rate;
    state.counters["Gpx/s"] = rate * framePixels / 1e9;
    if (memcpyRates.count(1))
        state.counters["of memcpy"] = rate / memcpyRates[1];
    if (memcpyRates.count(threads))
        state.counters["of bandwidth"] = rate / memcpyRates[threads];
}

// The reference: the camera's two frames copied one by one, as bare memcpy, into a ring
// of 16 frames (64 MB, larger than the caches), the frames of an iteration shared out
// among the threads, each copying into a ring of its own.
void BM_MemcpyFrames(benchmark::State& state)
{
    const int threads = threadsOf(state);
    const std::vector<uchar> frames[2] = {std::vector<uchar>(std::size_t(framePixels), 60),
                                          std::vector<uchar>(std::size_t(framePixels), 200)};
    constexpr int ringFrames = 16;
    std::vector<std::vector<uchar>> rings(static_cast<std::size_t>(threads));
    for (auto& ring : rings)
        ring.assign(std::size_t(framePixels) * ringFrames, uchar(0));
    std::vector<int> nextSlots(static_cast<std::size_t>(threads), 0);
    const auto copyShare = [&](int t) {
        uchar* ring = rings[std::size_t(t)].data();
        int& slot = nextSlots[std::size_t(t)];
        for (int f = t; f < framesPerIteration; f += threads) {
            uchar* target = ring + std::size_t(framePixels) * std::size_t(slot);
            std::memcpy(target, frames[f & 1].data(), std::size_t(framePixels));
            benchmark::DoNotOptimize(target);
            benchmark::ClobberMemory();
            slot = (slot + 1) % ringFrames;
        }
    };
    double seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        if (threads == 1) {
            copyShare(0);
        } else {
            std::vector<std::thread> workers;
            for (int t = 0; t < threads; ++t)
                workers.emplace_back(copyShare, t);
            for (std::thread& worker : workers)
                worker.join();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    const double frameCount = double(state.iterations()) * framesPerIteration;
    memcpyRates[threads] = frameCount / seconds;
    reportRates(state, frameCount, seconds, threads);
    state.counters["threads"] = threads;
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

bool stopEngine(JivEngine* engine)
{
    engine->stop();
    const bool stopped = engine->wait(JivOperation::Stopped, 60000);
    QCoreApplication::processEvents();
    return stopped;
}

// The busy time of every default operation among the engine's children, by name.
std::map<QString, std::pair<qint64, int>> busyTimes(const JivOperationCompound* engine)
{
    std::map<QString, std::pair<qint64, int>> times;
    for (JivOperation* child : engine->childOperations())
        if (auto* operation = qobject_cast<const JivDefaultOperation*>(child))
            times[operation->objectName()] = {operation->busyNanoseconds(), operation->effectiveThreadCount()};
    return times;
}

// The busy share of each stage: its time in passes over the wall time and its threads.
void reportBusyShares(benchmark::State& state, const std::map<QString, std::pair<qint64, int>>& before,
                      const std::map<QString, std::pair<qint64, int>>& after, double seconds)
{
    const std::pair<const char*, const char*> named[] = {{"imageOverlapper", "busy overlapper"},
                                                          {"edgeDetector", "busy edges"},
                                                          {"thresholdingDetector", "busy thresholding"},
                                                          {"detectionJoiner", "busy joiner"}};
    double others = 0;
    for (const auto& [name, time] : after) {
        const auto earlier = before.find(name);
        const qint64 busy = time.first - (earlier != before.end() ? earlier->second.first : 0);
        const double share = seconds > 0 ? double(busy) / 1e9 / seconds / std::max(time.second, 1) : 0;
        bool reported = false;
        for (const auto& [operation, counter] : named) {
            if (name == QLatin1String(operation)) {
                state.counters[counter] = share;
                reported = true;
            }
        }
        if (!reported)
            others = std::max(others, share);
    }
    state.counters["busy others (max)"] = others;
}

void engineThroughput(benchmark::State& state, bool withReports, bool startStop)
{
    setUpOnce();
    const int threads = threadsOf(state);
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

    // The warm-up; a start/stop run begins every iteration with a stopped engine.
    engine->execute();
    camera->grab(32);
    waitUntilDrained(engine);
    if (startStop && !stopEngine(engine)) {
        state.SkipWithError("the engine did not stop");
        return;
    }
    defects = 0;
    const qint64 freshBefore = JivMatrixBlockPool::freshCount();
    const auto busyBefore = busyTimes(engine);
    double seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        if (startStop)
            engine->execute();
        camera->grab(framesPerIteration);
        waitUntilDrained(engine);
        if (startStop && !stopEngine(engine)) {
            state.SkipWithError("the engine did not stop");
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    const qint64 fresh = JivMatrixBlockPool::freshCount() - freshBefore;
    reportBusyShares(state, busyBefore, busyTimes(engine), seconds);
    if (!startStop && !stopEngine(engine)) {
        state.SkipWithError("the engine did not stop");
        return;
    }
    const double frames = double(state.iterations()) * framesPerIteration;
    reportRates(state, frames, seconds, threads);
    state.counters["threads"] = threads;
    state.counters["defects/frame"] = double(defects.load()) / frames;
    // Frame and work-buffer memory that had to come from the system (not recycled).
    state.counters["new blocks/frame"] = double(fresh) / frames;
    if (withReports)
        return;
    double& reference = oneThreadRate[startStop ? 1 : 0];
    if (threads == 1)
        reference = frames / seconds;
    if (reference > 0)
        state.counters["scaling"] = frames / seconds / reference;
}

void BM_EngineSteady(benchmark::State& state)
{
    engineThroughput(state, false, false);
}

void BM_EngineStartStop(benchmark::State& state)
{
    engineThroughput(state, false, true);
}

void BM_EngineWithReportFiles(benchmark::State& state)
{
    engineThroughput(state, true, false);
}

} // namespace

BENCHMARK(BM_MemcpyFrames)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineSteady)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineStartStop)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineWithReportFiles)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
