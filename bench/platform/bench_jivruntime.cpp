// Throughput of the operation runtime: objects per second through a chain of 10 trivial
// operations, threaded (each operation in its own thread, bounded queues between them)
// and direct (one thread, depth first), and the overhead per object and operation.
// The image variant sends a 1 MB frame: the runtime shares it, so the figures match the
// ones for a small value.
#include "platform/keel/jivdefaultoperation.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/core/jivmatrix.h"
#include "platform/keel/jivoperationcompound.h"
#include "platform/keel/jivoutputsocket.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <thread>

namespace {
constexpr int chainLength = 10;

// Has no work of its own: runChain() emits through its output socket from the benchmark thread.
class Source : public JivDefaultOperation
{
public:
    Source() { addSocket(new JivOutputSocket("out")); }
    void process() override {}
};

class Pass : public JivDefaultOperation
{
public:
    Pass()
    {
        addSocket(new JivInputSocket("in"));
        addSocket(new JivOutputSocket("out"));
    }
    void process() override { emitObject(readInput(0), 0); }
};

class Sink : public JivDefaultOperation
{
public:
    Sink() { addSocket(new JivInputSocket("in")); }
    // The release pairs with the acquire load in runChain(). The object itself is not read, only
    // counted.
    void process() override { received.fetch_add(1, std::memory_order_release); }
    std::atomic<long> received{0};
};

// Builds source, passes and sink in a row, connects them before execute(), and then pushes batches
// through the running graph. The graph is set up once, so its construction and start are not in
// the measured time.
void runChain(benchmark::State& state, JivOperation::ExecutionMode mode, const JivVariant& value)
{
    JivOperationCompound graph;
    graph.setExecutionMode(mode);
    auto* source = new Source;
    graph.addOperation(source);
    JivOutputSocket* last = source->outputAt(0);
    for (int i = 0; i < chainLength; ++i) {
        auto* pass = new Pass;
        graph.addOperation(pass);
        last->connectInput(pass->inputAt(0));
        last = pass->outputAt(0);
    }
    auto* sink = new Sink;
    graph.addOperation(sink);
    last->connectInput(sink->inputAt(0));
    graph.execute();

    const long batch = state.range(0);
    // Runs on over all iterations, as the sink's counter is never reset: with batches of 20000 the
    // second iteration waits for 40000.
    long sent = 0;
    double seconds = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        JivOutputSocket* out = source->outputAt(0);
        for (long i = 0; i < batch; ++i)
            out->emitObject(value);
        sent += batch;
        // Waits until the whole batch has arrived, so objects still queued in threaded mode are
        // part of the time and none spill into the next iteration.
        while (sink->received.load(std::memory_order_acquire) < sent)
            std::this_thread::yield();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    graph.stop();
    // Gives the operations up to 60 seconds to stop before the graph goes out of scope.
    graph.wait(JivOperation::Stopped, 60000);
    state.SetItemsProcessed(sent);
    // Example: 20000 objects in 0.2 s are 10 us each, so 1 us per operation. Only the ten passes
    // are divided by; the source's and sink's share is included in the figure.
    state.counters["us_per_object_and_operation"] = sent ? seconds * 1e6 / double(sent) / chainLength : 0.0;
}

void BM_ChainThreaded(benchmark::State& state)
{
    runChain(state, JivOperation::Threaded, JivVariant(42));
}

void BM_ChainDirect(benchmark::State& state)
{
    runChain(state, JivOperation::Direct, JivVariant(42));
}

// The 1024 x 1024 frame is made once, before timing, and the same value is emitted for each
// object.
void BM_ChainThreadedImage(benchmark::State& state)
{
    runChain(state, JivOperation::Threaded, JivVariant(JivMatrix<uchar>(1024, 1024)));
}

void BM_ChainDirectImage(benchmark::State& state)
{
    runChain(state, JivOperation::Direct, JivVariant(JivMatrix<uchar>(1024, 1024)));
}
} // namespace

// The argument is the batch size. Real time is needed since the threaded chain works outside the
// benchmark's own thread.
BENCHMARK(BM_ChainThreaded)->Arg(20000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainDirect)->Arg(20000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainThreadedImage)->Arg(20000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainDirectImage)->Arg(20000)->UseRealTime()->Unit(benchmark::kMillisecond);
