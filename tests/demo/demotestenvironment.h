// The process set-up of the demonstration tests: the plug-ins loaded by name from the
// build's plug-in folder, as a host loads them (framework operations, emulator,
// processing operations, engine, demonstration), once per process.
#ifndef DEMOTESTENVIRONMENT_H
#define DEMOTESTENVIRONMENT_H

#include "platform/keel/jivengine.h"

#include <QStringList>
#include <QtGlobal>

class DemoTestEnvironment
{
public:
    // The demonstration plug-in as the loader reported it.
    static const JivPlugin& setUp()
    {
        static const JivPlugin demo = [] {
            const QString folder = qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/plugins/");
            for (const char* name : {"libjivops.so", "libjivemulator.so", "libtarnbase.so", "libqualon.so"})
                JivEngine::loadPlugin(folder + QLatin1String(name));
            return JivEngine::loadPlugin(folder + QStringLiteral("libqualondemo.so"));
        }();
        return demo;
    }
};

#endif // DEMOTESTENVIRONMENT_H
