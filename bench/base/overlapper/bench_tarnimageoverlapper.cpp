// The image overlapper on camera frames of 4096 columns by 1024 rows (8-bit), run as in
// the graph: a frame arrives, three windows leave (four now and then: 1024 rows are not a
// multiple of three, so the carry comes round). The consumer holds the windows as the
// engine's downstream does: the argument is how many of the latest windows it keeps
// (queued for the edge detector and the detectors, or in their hands), 0 for a consumer
// that drops each at once. Frames come apart in memory (each its own matrix: every frame
// is copied once) or, as from a camera that writes into a frame ring, back to back (no
// pixel is copied but at each turn of the ring).
//
// The reference, measured first in the same run, is a bare memcpy of each frame into a
// ring of 64 MB (larger than the caches, as the overlapper's frame slots are): the least
// that putting two frames side by side in memory costs. "of memcpy" is the overlapper's
// rate over the reference's; "new blocks/frame" the work-buffer memory that came from
// the system rather than from recycled blocks. Both run on the calling thread alone and
// are timed by its processor time, so a busy machine shifts the ratio little.
#include "platform/core/jivframering.h"
#include "platform/core/jivmatrixblockpool.h"
#include "platform/keel/jivdefaultoperation.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivoperationcompound.h"
#include "platform/keel/jivoutputsocket.h"
#include "core/observation/tarnimageobservation.h"
#include "base/tarnimageoverlapper.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <ctime>
#include <deque>
#include <vector>

namespace {

constexpr int frameColumns = 4096;
constexpr int frameRows = 1024;
constexpr qint64 frameBytes = qint64(frameColumns) * frameRows;

double memcpyRate = 0; // frames per processor second of the reference

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

class Feeder : public JivDefaultOperation
{
public:
    Feeder() { addSocket(new JivOutputSocket(QStringLiteral("image"))); }
    void process() override {}
};

// Keeps the latest windows, as the operations downstream hold them.
class HoldingTap : public JivOutputSocket::Tap
{
public:
    explicit HoldingTap(std::size_t held) : _held(held) {}
    void tapped(const JivVariant& window) override
    {
        ++windows;
        if (_held == 0)
            return;
        _windows.push_back(window);
        if (_windows.size() > _held)
            _windows.pop_front();
    }
    void outputDeleted(JivOutputSocket*) override {}
    qint64 windows = 0;

private:
    std::size_t _held;
    std::deque<JivVariant> _windows;
};

JivVariant frame(int index)
{
    JivMatrix<uchar> pixels(frameRows, frameColumns);
    std::memset(pixels.data(), index & 0xff, size_t(frameBytes));
    TarnImageObservation observation;
    observation.setImage(JivVariant(pixels));
    observation.setY(unsigned(index * frameRows));
    return JivVariant::fromValue(observation, Tarn::ImageObservation);
}

void reportRate(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * frameBytes);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void memcpyReference(benchmark::State& state)
{
    const std::vector<uchar> frames[2] = {std::vector<uchar>(size_t(frameBytes), 1),
                                          std::vector<uchar>(size_t(frameBytes), 2)};
    constexpr int ringFrames = 16;
    std::vector<uchar> ring(size_t(frameBytes) * ringFrames, uchar(0));
    int slot = 0;
    const double started = threadSeconds();
    for (auto _ : state) {
        uchar* target = ring.data() + size_t(frameBytes) * size_t(slot);
        std::memcpy(target, frames[slot & 1].data(), size_t(frameBytes));
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
        slot = (slot + 1) % ringFrames;
    }
    memcpyRate = double(state.iterations()) / (threadSeconds() - started);
    reportRate(state);
}

void runOverlapper(benchmark::State& state, bool ring)
{
    HoldingTap tap{std::size_t(state.range(0))};
    const qint64 freshBefore = JivMatrixBlockPool::freshCount();
    double seconds = 0;
    {
        JivOperationCompound graph;
        graph.setExecutionMode(JivOperation::Direct);
        auto* feeder = new Feeder;
        auto* overlapper = new TarnImageOverlapper;
        graph.addOperation(feeder);
        graph.addOperation(overlapper);
        JivOperation::connectOutput(feeder->outputAt(0), overlapper->inputAt(0));
        overlapper->outputAt(0)->addTap(&tap);
        graph.execute();

        if (ring) {
            // The slots of a camera's frame ring, written once: the camera's work is not
            // the overlapper's.
            JivFrameRing frames;
            frames.setFormat(32, frameRows, frameColumns, 1);
            const auto next = [&frames](int index) {
                JivMatrix<uchar> slot = JivMatrix<uchar>::fromTypeless(frames.acquireNext());
                TarnImageObservation observation;
                observation.setImage(JivVariant(slot));
                observation.setY(unsigned(index * frameRows));
                return JivVariant::fromValue(observation, Tarn::ImageObservation);
            };
            for (int i = 0; i < frames.count(); ++i) {
                JivMatrix<uchar> slot = JivMatrix<uchar>::fromTypeless(frames.acquire());
                JivMatrix<uchar> canvas = slot.createReference(0, 0, -1, -1);
                canvas.fill(uchar(i));
            }
            feeder->outputAt(0)->emitObject(next(0));
            int index = 1;
            const double started = threadSeconds();
            for (auto _ : state)
                feeder->outputAt(0)->emitObject(next(index++));
            seconds = threadSeconds() - started;
        } else {
            // Two frames taking turns, each its own matrix.
            const JivVariant frames[2] = {frame(0), frame(1)};
            feeder->outputAt(0)->emitObject(frames[0]);
            int next = 1;
            const double started = threadSeconds();
            for (auto _ : state) {
                feeder->outputAt(0)->emitObject(frames[next]);
                next ^= 1;
            }
            seconds = threadSeconds() - started;
        }
        graph.stop();
        graph.wait(JivOperation::Stopped, 20000);
    }
    reportRate(state);
    const double frameCount = double(state.iterations());
    state.counters["windows/frame"] = double(tap.windows) / frameCount;
    state.counters["new blocks/frame"] = double(JivMatrixBlockPool::freshCount() - freshBefore) / frameCount;
    if (memcpyRate > 0 && seconds > 0)
        state.counters["of memcpy"] = frameCount / seconds / memcpyRate;
}

void overlapper(benchmark::State& state)
{
    runOverlapper(state, false);
}

void overlapperOnFrameRing(benchmark::State& state)
{
    runOverlapper(state, true);
}

} // namespace

BENCHMARK(memcpyReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(overlapper)->Arg(0)->Arg(12)->Arg(48)->Unit(benchmark::kMicrosecond);
BENCHMARK(overlapperOnFrameRing)->Arg(0)->Arg(12)->Arg(48)->Unit(benchmark::kMicrosecond);
