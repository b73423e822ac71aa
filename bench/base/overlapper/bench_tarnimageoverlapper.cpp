// The image overlapper on camera frames of 4096 columns by 1024 rows (8-bit), run as in
// the graph: a frame arrives, three windows leave (four now and then: 1024 rows are not a
// multiple of three, so the carry comes round). Windows are dropped at once, as a
// consumer that is done with them would, so the work buffer is reused. The reference is
// a memcpy of the bytes the overlapper moves per frame: both frames into the buffer,
// twice the frame size.
#include "platform/keel/jivdefaultoperation.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivoperationcompound.h"
#include "platform/keel/jivoutputsocket.h"
#include "core/observation/tarnimageobservation.h"
#include "base/tarnimageoverlapper.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

constexpr int frameColumns = 4096;
constexpr int frameRows = 1024;
constexpr qint64 frameBytes = qint64(frameColumns) * frameRows;

class Feeder : public JivDefaultOperation
{
public:
    Feeder() { addSocket(new JivOutputSocket(QStringLiteral("image"))); }
    void process() override {}
};

class CountingTap : public JivOutputSocket::Tap
{
public:
    void tapped(const JivVariant&) override { ++windows; }
    void outputDeleted(JivOutputSocket*) override {}
    qint64 windows = 0;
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

void overlapper(benchmark::State& state)
{
    CountingTap tap;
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

        // Two frames taking turns, as from a camera's ring of buffers.
        const JivVariant frames[2] = {frame(0), frame(1)};
        feeder->outputAt(0)->emitObject(frames[0]);
        int next = 1;
        for (auto _ : state) {
            feeder->outputAt(0)->emitObject(frames[next]);
            next ^= 1;
        }
        graph.stop();
        graph.wait(JivOperation::Stopped, 20000);
    }
    state.SetBytesProcessed(state.iterations() * 2 * frameBytes);
    state.counters["windows/frame"] = double(tap.windows) / double(state.iterations());
}

void memcpyReference(benchmark::State& state)
{
    std::vector<uchar> previous(size_t(frameBytes), 1), current(size_t(frameBytes), 2);
    std::vector<uchar> buffer(size_t(2 * frameBytes));
    for (auto _ : state) {
        std::memcpy(buffer.data(), previous.data(), size_t(frameBytes));
        std::memcpy(buffer.data() + frameBytes, current.data(), size_t(frameBytes));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        std::swap(previous, current);
    }
    state.SetBytesProcessed(state.iterations() * 2 * frameBytes);
}

} // namespace

BENCHMARK(overlapper)->Unit(benchmark::kMicrosecond);
BENCHMARK(memcpyReference)->Unit(benchmark::kMicrosecond);
