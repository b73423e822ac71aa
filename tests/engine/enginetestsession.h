// Helpers of the engine's tests around one engine: creation by class name (as a host
// does), the test camera put in, settings under which the test frames give defects,
// frames fed while running, and the graph's wiring as text.
//
//     EngineTestEnvironment::setUp();
//     std::unique_ptr<TarnQualonEngine> engine = EngineTestSession::newEngine();
//     EngineTestDriver* camera = EngineTestSession::useTestCamera(engine.get());
//     EngineTestSession::detectTestSpots(engine.get());
//     EngineTestSession::start(engine.get());  camera->grab(12);  EngineTestSession::stop(engine.get());
//
// Everything runs in the test's thread; the graph processes in its own threads.
#ifndef ENGINETESTSESSION_H
#define ENGINETESTSESSION_H

#include "tests/engine/enginetestdriver.h"
#include "platform/keel/jivcameraoperation.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivoutputsocket.h"
#include "engine/tarnqualonengine.h"
#include "core/classification/tarnclassinfo.h"
#include "core/classification/tarnruleclassifier.h"

#include <QStringList>
#include <QTest>
#include <memory>

namespace EngineTestSession {

inline std::unique_ptr<TarnQualonEngine> newEngine()
{
    JivEngine* engine = JivKeel::createResource<JivEngine>("TarnQualonEngine");
    auto* qualon = qobject_cast<TarnQualonEngine*>(engine);
    if (!qualon)
        delete engine;
    return std::unique_ptr<TarnQualonEngine>(qualon);
}

// A rule classifier whose first rule gives one named class.
inline TarnRuleClassifier classifierOf(int classId, const QString& name)
{
    TarnRuleClassifier classifier;
    TarnClassInfo info;
    info.setName(name);
    info.setClassId(classId);
    classifier.setClassInfo(0, info);
    return classifier;
}

inline EngineTestDriver* testCamera(const JivOperationCompound* engine)
{
    auto* camera = qobject_cast<JivCameraOperation*>(engine->childOperation(QStringLiteral("imageSource")));
    return camera ? qobject_cast<EngineTestDriver*>(camera->driver()) : nullptr;
}

inline EngineTestDriver* useTestCamera(TarnQualonEngine* engine)
{
    engine->JivOperationCompound::setProperty("imageSource.driverName", QStringLiteral("EngineTestDriver"));
    return testCamera(engine);
}

// Fixed grey levels: the spots (10) are darker than 25, the web (60) and the background
// (200) are not; the material is darker than the background; edges are searched with
// windows narrow enough for the test frames.
inline void detectTestSpots(TarnQualonEngine* engine)
{
    engine->setProductBrightness(Tarn::DarkerThanBackground);
    engine->setThresholdingWindowSize(QSize(0, 0));
    engine->setLowThreshold(0.1);
    engine->setHighThreshold(1.0);
    engine->setEdgeWindowWidth(8);
}

inline bool start(TarnQualonEngine* engine)
{
    try {
        engine->execute();
    } catch (const JivException& e) {
        qWarning("execute: %s", qPrintable(e.message()));
        return false;
    }
    return engine->wait(JivOperation::Running, 5000);
}

// Stops and waits until everything fed has been processed (a stop drains the graph).
inline bool stop(TarnQualonEngine* engine)
{
    engine->stop();
    const bool stopped = engine->wait(JivOperation::Stopped, 10000);
    // Queued deliveries (the image probe, the sheet-mode probes) reach the engine's thread.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    return stopped;
}

// Every connection between the engine's children, as "from.output -> to.input", sorted.
inline QStringList connections(const JivOperationCompound* engine)
{
    QStringList links;
    for (const JivOperation* child : engine->childOperations()) {
        for (const JivOutputSocket* output : child->outputs()) {
            for (const JivOperationCompound::EndPoint& end : JivOperationCompound::buildEndPointList(output, engine)) {
                links.append(QStringLiteral("%1.%2 -> %3.%4")
                                 .arg(child->objectName(), child->socketName(output),
                                      end.first ? end.first->objectName() : QStringLiteral("<null>"), end.second));
            }
        }
    }
    links.sort();
    return links;
}

inline QStringList childNames(const JivOperationCompound* engine)
{
    QStringList names;
    for (const JivOperation* child : engine->childOperations())
        names.append(child->objectName());
    return names;
}

} // namespace EngineTestSession

#endif // ENGINETESTSESSION_H
