// libFuzzer target of engine-file loading, with the real operations: the plug-ins are
// loaded by name as the engine server loads them, and every input is a whole engine file
// read by JivEngine::load from disk (header, mapping, configuration map, the engine).
//
// A load may give an operation or end in a JivSerializationException; anything else
// (another exception, a crash, a sanitizer report, a leak, a hang, memory beyond the
// limit) is a finding. What loads is saved again, which reads every stored property
// back, and then deleted; it is never started, so no setting read from the input
// touches files, the network or a camera.
//
// Seeds: with QUALON_FUZZ_SEEDS set to a folder, the initialiser first saves there the
// engines a host makes by name (the inspection engine and the demonstration engines), so
// the corpus always holds the engines of this build.

#include "platform/core/jivexception.h"
#include "platform/core/jivlog.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivoutputarchive.h"
#include "platform/keel/jivengine.h"
#include "platform/keel/jivoperation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const char* const plugins[] = {"jivops", "jivemulator", "tarnbase", "qualon", "qualondemo"};
const char* const seedEngines[] = {"TarnQualonEngine", "TarnPlasticDemoEngine", "TarnGypsumDemoEngine",
                                   "TarnNonWovenDemoEngine"};

QTemporaryDir* scratch = nullptr;
QString inputFile;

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
    }
    return 0;
}
