// Frames per second of the demonstration engines' emulated camera alone (rendering the
// web into 2048 x 512 frames, handed to a listener that drops them) and of the whole
// engine (camera, inspection graph and classification, as fast as the graph takes the
// frames). The camera must outrun the engine for a real-time run to lose no frames:
// the plastic line needs 3.9 frames a second (2000 lines a second).
#include "platform/keel/jivcameradriver.h"
#include "platform/keel/jivcameraoperation.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/keel/jivengine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
// Times three engines chosen by an index from 0 to 2, which the benchmarks receive as their
// argument and makeEngine() turns into a new engine. emulatedFrames() takes the camera driver out
// of an engine that is never executed and asks it for frames one by one. engineFrames() executes
// the engine and polls the camera's frame count instead. main() creates the application object and
// loads the plugins before either of them runs, as both need the engine classes.
const char* const engines[] = {"TarnPlasticDemoEngine", "TarnGypsumDemoEngine", "TarnNonWovenDemoEngine"};

class DroppingListener : public JivCameraDriver::Listener
{
public:
    void frameDelivered(const JivVariant&, int, qint64) override { ++frames; }
    void framesMissed(int, int) override {}
    int frames = 0;
};

std::unique_ptr<JivEngine> makeEngine(int index)
{
    return std::unique_ptr<JivEngine>(JivKeel::createResource<JivEngine>(engines[index]));
}

void emulatedFrames(benchmark::State& state)
{
    std::unique_ptr<JivEngine> engine = makeEngine(int(state.range(0)));
    auto* source = qobject_cast<JivCameraOperation*>(engine->childOperation(QStringLiteral("imageSource")));
    JivCameraDriver* driver = source ? source->driver() : nullptr;
    if (!driver) {
        state.SkipWithError("no emulated camera");
        return;
    }
    state.SetLabel(engines[state.range(0)]);
    DroppingListener listener;
    driver->setListener(&listener);
    driver->setProperty("simulationMode", QStringLiteral("Manual"));
    driver->setProperty("randomSeed", 1);
    driver->startCapture(true);
    // The direct connection runs grab inside the call, on this thread, so its time falls within
    // the iteration.
    for (auto _ : state)
        QMetaObject::invokeMethod(driver, "grab", Qt::DirectConnection, Q_ARG(int, 1));
    driver->stopCapture();
    // The listener is destroyed before the engine that owns the driver, so it is detached first.
    driver->setListener(nullptr);
    state.counters["frames_per_second"] = benchmark::Counter(double(listener.frames), benchmark::Counter::kIsRate);
}

void engineFrames(benchmark::State& state)
{
    constexpr int frames = 100;
    state.SetLabel(engines[state.range(0)]);
    double processed = 0;
    for (auto _ : state) {
        // A new engine for each iteration; creating and configuring it stays outside the measured
        // time, as the clock starts later.
        std::unique_ptr<JivEngine> engine = makeEngine(int(state.range(0)));
        engine->setProperty("imageSource.driver.simulationMode", QStringLiteral("AsFastAsPossible"));
        engine->setProperty("imageSource.driver.randomSeed", 1);
        engine->setProperty("imageSource.driver.frameLimit", frames);
        QElapsedTimer clock;
        clock.start();
        engine->execute();
        while (engine->property("imageSource.driver.frameCount").toInt() < frames) {
            // This thread owns the engine, so calls queued to it run only when events are
            // processed here.
            QCoreApplication::processEvents();
            QThread::usleep(200);
        }
        engine->stop();
        // The clock runs on until the engine reports Stopped, so starting and stopping count
        // towards the 100 frames.
        while (engine->state() != JivOperation::Stopped) {
            QCoreApplication::processEvents();
            QThread::usleep(200);
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        processed += frames;
    }
    // Divided by the summed manual times: three iterations give 300 frames, which in 10 seconds
    // would be 30 a second.
    state.counters["frames_per_second"] = benchmark::Counter(processed, benchmark::Counter::kIsRate);
}
} // namespace

// Both ranges must stay within the engines array.
BENCHMARK(emulatedFrames)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(engineFrames)->DenseRange(0, 2)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = QStringLiteral(QUALON_PLUGIN_DIR "/");
    for (const char* name : {"libjivops.so", "libjivemulator.so", "libtarnbase.so", "libqualon.so", "libqualondemo.so"})
        JivEngine::loadPlugin(folder + QLatin1String(name));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
