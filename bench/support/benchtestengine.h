/*
 * The inspection engine as the engine benchmarks run it: fed by the test camera of
 * tests/engine with 4096 x 1024 frames (a dark web with a dark spot on every fourth
 * frame), detection tuned to find those spots, every operation that can run several
 * passes at once given threads workers, and a camera ring of four frames per thread.
 * Header only: the benchmark links qualon and the test environment itself.
 */
#ifndef BENCHTESTENGINE_H
#define BENCHTESTENGINE_H

#include "engine/tarnqualonengine.h"
#include "platform/keel/jivcameraoperation.h"
#include "platform/keel/jivdefaultoperation.h"
#include "tests/engine/enginetestenvironment.h"

#include <algorithm>

namespace BenchTestEngine {

constexpr int frameRows = 1024;
constexpr int frameColumns = 4096;

// Configures the engine and returns its camera (grab(n) feeds n frames).
inline EngineTestDriver* configure(TarnQualonEngine* engine, const QString& databaseUri, int threads)
{
    engine->setDatabaseUri(databaseUri);
    engine->JivOperationCompound::setProperty("imageSource.driverName", QStringLiteral("EngineTestDriver"));
    auto* camera = qobject_cast<EngineTestDriver*>(
        qobject_cast<JivCameraOperation*>(engine->childOperation(QStringLiteral("imageSource")))->driver());
    camera->setFrameRect(QRect(0, 0, frameColumns, frameRows));
    // The ring bounds the frames in flight. Each detector pass holds the window it works
    // on, two frames, and the frames queued between the stages wait in it too: with too
    // few buffers the camera waits for one while the detectors idle, as a frame grabber
    // given too few would. Four per processing thread, at least the test camera's 16.
    camera->setFrameBufferCount(std::max(camera->frameBufferCount(), 4 * threads));
    engine->setProductBrightness(Tarn::DarkerThanBackground);
    engine->setLowThreshold(0.5);
    for (JivOperation* child : engine->childOperations()) {
        auto* operation = qobject_cast<JivDefaultOperation*>(child);
        if (operation && operation->threadingCapabilities() != 0)
            operation->setThreadCount(threads);
    }
    return camera;
}

} // namespace BenchTestEngine

#endif // BENCHTESTENGINE_H
