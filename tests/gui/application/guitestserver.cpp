// guitestserver: an engine server for the client's tests. It loads the plug-ins it is
// given, makes the engine of the named class (the harness engine with the application
// tests' presets is built in), starts it and
// serves it at "/tarn/" on a free loopback port, which it prints as the engine server
// does ("Serving the engine at tcp://127.0.0.1:N/tarn/"). The tests
// start it as a separate process and kill it to cut the connection. It ends by itself
// when its standard input closes, so a test that dies leaves no server behind.
//
//   guitestserver [--plugin PATH]... [--database-uri URI] CLASS
#include "tests/gui/application/guitestpresets.h"

#include "platform/core/registry/jivclassregistry.h"
#include "platform/remote/jivremoteserver.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    QString databaseUri;
    bool hasDatabaseUri = false;
    while (arguments.size() > 1) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("--plugin")) {
            JivEngine::loadPlugin(arguments.takeFirst());
        } else if (option == QLatin1String("--database-uri")) {
            databaseUri = arguments.takeFirst();
            hasDatabaseUri = true;
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(option));
            return 2;
        }
    }
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: guitestserver [--plugin PATH]... [--database-uri URI] CLASS\n");
        return 2;
    }
    HarnessEngine::registerByName();
    HarnessEngine::presets() = applicationTestPresets();
    JivEngine* engine = JivKeel::createResource<JivEngine>(arguments.first());
    if (!engine) {
        std::fprintf(stderr, "no engine class %s\n", qPrintable(arguments.first()));
        return 1;
    }
    if (hasDatabaseUri)
        engine->setProperty("databaseUri", databaseUri);
    engine->execute();
    JivRemoteServer server;
    server.serveObject("/tarn/", engine);
    server.listen(QHostAddress::LocalHost, 0);
    std::printf("Serving the engine at tcp://127.0.0.1:%u/tarn/\n", unsigned(server.serverPort()));
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0)
            application.quit();
    });
    const int result = application.exec();
    // The engine stops emitting before the server goes, and outlives it.
    engine->interrupt();
    engine->wait(JivOperation::Stopped, 5000);
    server.close();
    delete engine;
    return result;
}
