// libFuzzer target of engine-file loading, with the real operations: the plug-ins are
// loaded by name as the engine server loads them, and every input is a whole engine file
// read by JivEngine::load from disk (header, mapping, configuration map, the engine).
//
// A load may give an operation or end in a JivSerializationException; anything else
// (another exception, a crash, a sanitizer report, a leak, a hang, memory beyond the
// limit) is a finding. What loads is saved again, which reads every stored property
// back. An engine with the emulated camera then runs for a few frames, so that values
// which only a running engine reads (the camera's sizes, the detectors' thresholds and
// windows, the joiner's distance) are reached too: its start may be refused
// (JivExecutionException, a setting that cannot work), and anything it reports while
// running is its own affair, but nothing may escape, crash or hang. So that no setting
// read from the input touches files, the network or a camera, the run stores nothing,
// reads textures and defect pictures from the build's resources only, and makes frames of
// at most maximumFramePixels (a bounded time per input).
//
// Seeds: with QUALON_FUZZ_SEEDS set to a folder, the initialiser first saves there the
// engines a host makes by name (the inspection engine and the demonstration engines), so
// the corpus always holds the engines of this build, and the damaged files that once
// brought the engine server down (the plastic film simulator whose camera is the largest
// int wide).

#include "platform/core/jivexception.h"
#include "platform/core/jivlog.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivoutputarchive.h"
#include "platform/keel/jivcameraoperation.h"
#include "platform/keel/jivengine.h"
#include "platform/keel/jivoperation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

const char* const plugins[] = {"jivops", "jivemulator", "tarnbase", "qualon", "qualondemo"};
const char* const seedEngines[] = {"TarnQualonEngine", "TarnPlasticDemoEngine", "TarnGypsumDemoEngine",
                                   "TarnNonWovenDemoEngine"};

QTemporaryDir* scratch = nullptr;
QString inputFile;

constexpr int runFrames = 3;
constexpr qint64 maximumFramePixels = qint64(1) << 20;
constexpr int runMilliseconds = 3000;

void ignoreQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

void writeSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    for (const char* name : seedEngines) {
        std::unique_ptr<JivEngine> engine(JivKeel::createResource<JivEngine>(QLatin1String(name)));
        if (!engine) {
            std::fprintf(stderr, "fuzz_engine_file: cannot create %s for the seeds\n", name);
            std::abort();
        }
        engine->save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".jive"), QVariantMap{});
    }
    // A file damaged in one value once aborted the server at its start: the emulated
    // camera's maximum width as the largest int.
    std::unique_ptr<JivEngine> widest(JivKeel::createResource<JivEngine>(QStringLiteral("TarnPlasticDemoEngine")));
    if (!widest || !widest->setProperty("imageSource.driver.maxResolution", QSize(std::numeric_limits<int>::max(), 1024))) {
        std::fprintf(stderr, "fuzz_engine_file: cannot make the seed of the widest camera\n");
        std::abort();
    }
    widest->save(folder + QStringLiteral("/TarnPlasticDemoEngine-widest.jive"), QVariantMap{});
}

// A path the input names: kept when it is one of the build's resources, else emptied.
void keepResourcesOnly(JivOperation* camera, const char* key)
{
    if (!camera->property(key).toString().startsWith(QLatin1String(":/")))
        camera->setProperty(key, QString());
}

// Runs an engine with the emulated camera for a few frames and stops it again.
void runForAFewFrames(JivEngine* engine)
{
    auto* camera = qobject_cast<JivCameraOperation*>(engine->childOperation(QStringLiteral("imageSource")));
    if (!camera || camera->property("driverName").toString() != QLatin1String("JivLineScanEmulator"))
        return;
    engine->setProperty("databaseUri", QString());
    keepResourcesOnly(camera, "driver.textureGenerator.tileFileName");
    keepResourcesOnly(camera, "driver.defectImagePattern");
    const QSize frame = camera->property("driver.frameSize").toSize();
    if (qint64(frame.width()) * frame.height() > maximumFramePixels)
        camera->setProperty("driver.frameSize",
                            QSize(std::min(frame.width(), 1024), int(maximumFramePixels / std::min(frame.width(), 1024))));
    camera->setProperty("driver.simulationMode", QStringLiteral("AsFastAsPossible"));
    camera->setProperty("driver.frameLimit", runFrames);
    try {
        engine->execute();
    } catch (const JivExecutionException&) {
        return;
    }
    for (int waited = 0; waited < runMilliseconds; waited += 10) {
        if (camera->property("driver.frameCount").toInt() >= runFrames || engine->state() != JivOperation::Running)
            break;
        QThread::msleep(10);
    }
    engine->stop();
    if (!engine->wait(JivOperation::Stopped, 10000)) {
        std::fprintf(stderr, "fuzz_engine_file: the engine did not stop\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    // The graph runs nowhere, so no operation needs threads of its own.
    JivOperation::setDefaultExecutionMode(JivOperation::Direct);
    for (const char* name : plugins) {
        try {
            JivEngine::loadPlugin(QLatin1String(name));
        } catch (const JivException& e) {
            std::fprintf(stderr, "fuzz_engine_file: cannot load %s: %s\n", name, qPrintable(e.message()));
            std::abort();
        }
    }
    const QString seeds = qEnvironmentVariable("QUALON_FUZZ_SEEDS");
    if (!seeds.isEmpty())
        writeSeeds(seeds);
    // Warnings about what damaged files hold are expected by the thousand.
    Jiv::setLogSink([](const Jiv::LogRecord&) {});
    qInstallMessageHandler(ignoreQtMessages);
    scratch = new QTemporaryDir;
    inputFile = scratch->filePath(QStringLiteral("input.jive"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile file(inputFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    std::unique_ptr<JivOperation> loaded;
    try {
        QVariantMap config;
        loaded.reset(JivEngine::load(inputFile, &config));
    } catch (const JivSerializationException&) {
        return 0;
    }
    if (loaded) {
        QByteArray saved;
        JivGenericOutputArchive archive(&saved, 1);
        try {
            JivOutputArchive<JivGenericOutputArchive>::saveTrackedPointer<JivOperation>(archive, loaded.get());
        } catch (const JivSerializationException&) {
            // An operation of a class without a saver (a plain one made by name) is
            // refused by the saver; that is a saving matter, not a loading one.
        }
        if (auto* engine = qobject_cast<JivEngine*>(loaded.get()))
            runForAFewFrames(engine);
    }
    return 0;
}
