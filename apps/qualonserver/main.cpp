// qualonserver: the engine server (see tarnengineserver.h and tarnserveroptions.h).
#include "apps/qualonserver/tarnengineserver.h"
#include "apps/qualonserver/tarnremoteservice.h"
#include "apps/qualonserver/tarnserveroptions.h"
#include "apps/qualonserver/tarnsignalwatcher.h"
#include "platform/keel/jivengine.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <malloc.h>

int main(int argc, char** argv)
{
    // Large pieces of memory go back to the system when they are freed. The C library
    // would otherwise raise this threshold to the largest piece freed so far and keep
    // pieces of that size in its heaps: a burst of large defects or a work buffer that
    // grew for one setting would hold the server's memory at its peak for good.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    TarnServerOptions options;
    if (!options.parse(app.arguments())) {
        err << options.errorText() << Qt::endl << Qt::endl << options.helpText();
        return TarnEngineServer::UsageError;
    }
    if (options.helpRequested()) {
        out << options.helpText();
        return 0;
    }

    TarnEngineServer server(&out, &err);
    server.setQuiet(options.quiet);
    if (!server.loadPlugins(options.plugins) || !server.createEngine(options.engine)
        || !server.applySettings(options.settings))
        return TarnEngineServer::Failure;
    if (!server.checkStorage())
        return TarnEngineServer::StorageUnusable;
    // Declared after the engine server: it goes first, once the engine has stopped.
    TarnRemoteService remote;
    QString remoteError;
    if (!remote.start(server.engine(), options.listenAddress, options.listenPort, &remoteError)) {
        err << remoteError << Qt::endl;
        return TarnEngineServer::Failure;
    }
    if (const QString warning = TarnRemoteService::exposureWarning(options.listenAddress); !warning.isEmpty())
        err << warning << Qt::endl;
    TarnSignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &TarnSignalWatcher::terminationRequested, &server, &TarnEngineServer::stop);
    QObject::connect(&server, &TarnEngineServer::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    if (!server.start(options.frames, options.metres, options.seconds))
        return TarnEngineServer::Failure;
    out << "Serving the engine at " << remote.address() << "/tarn/" << Qt::endl;
    return app.exec();
}
