// The process set-up of the engine's tests: the processing plug-in and the framework
// plug-in loaded by name from the build's plug-in folder (as a host loads them), and the
// test camera EngineTestDriver registered as a driver class. Every operation of the graph
// is the real one: a class that a plug-in fails to register makes engine creation fail.
//
//     EngineTestEnvironment::setUp();             // once, in initTestCase()
//
// Registrations made here live until the process ends.
#ifndef ENGINETESTENVIRONMENT_H
#define ENGINETESTENVIRONMENT_H

#include "tests/engine/enginetestdriver.h"
#include "platform/core/registry/jivregistrationtable.h"
#include "platform/keel/jivengine.h"

#include <QStringList>
#include <QtGlobal>

class EngineTestEnvironment
{
public:
    static void setUp()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        const QString plugins = qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/plugins/");
        JivEngine::loadPlugin(plugins + QStringLiteral("libtarnbase.so"));
        JivEngine::loadPlugin(plugins + QStringLiteral("libjivops.so"));
        registerClass<EngineTestDriver>("EngineTestDriver", "JivCameraDriver");
    }

    // Registers a test class of this process under className, archived as a version word
    // and its property list.
    template<typename T>
    static void registerClass(const char* className, const char* superClassName)
    {
        registrations().addPropertyClass<T>(className, superClassName, JivPropertyForm{1, "EngineTests"});
    }

private:
    static JivRegistrationTable& registrations()
    {
        static JivRegistrationTable table("EngineTests");
        return table;
    }
};

#endif // ENGINETESTENVIRONMENT_H
