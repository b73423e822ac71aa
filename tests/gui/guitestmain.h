// The main() of the tests that need the client's application object: the settings go to
// a temporary folder (XDG_CONFIG_HOME), the application base path (where "config.ini"
// is read) to another, and TarnApplication is made with the command line the test asks
// for, before Qt Test runs the test object with the real command line.
#ifndef GUITESTMAIN_H
#define GUITESTMAIN_H

#include "gui/tarnapplication.h"
#include "platform/core/jivapplicationpath.h"
#include "tests/support/testclock.h"

#include <QFile>
#include <QSettings>
#include <QVariantMap>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

inline TarnApplication* app()
{
    return TarnApplication::instance();
}

// The layer clock of a test that drives time: one test clock for the whole run, since
// currentDateTime() never goes back and one time line must serve every test. Made on
// the first call (call it before the application is made) and never replaced.
inline TestClock* testClock()
{
    static TestClock* theClock = new TestClock;
    return theClock;
}

struct GuiTestSetup
{
    QByteArray configIni;              // written as "config.ini" unless empty
    QList<QByteArray> arguments;       // the application's command line after the program
    QVariantMap settings;              // saved in the client's settings before it starts
};

template<class Test>
int guiTestMain(int argc, char** argv, const GuiTestSetup& setup)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path() + QStringLiteral("/settings")));
    Jiv::setApplicationBasePath(folder.path());
    if (!setup.configIni.isEmpty()) {
        QFile config(folder.path() + QStringLiteral("/config.ini"));
        if (!config.open(QIODevice::WriteOnly))
            return 2;
        config.write(setup.configIni);
    }
    {
        QSettings settings(QStringLiteral("Sarvik"), QStringLiteral("Qualon"));
        for (auto entry = setup.settings.cbegin(); entry != setup.settings.cend(); ++entry)
            settings.setValue(entry.key(), entry.value());
    }
    QList<QByteArray> arguments = setup.arguments;
    std::vector<char*> appArgv{argv[0]};
    for (QByteArray& argument : arguments)
        appArgv.push_back(argument.data());
    int appArgc = int(appArgv.size());
    TarnApplication app(appArgc, appArgv.data());
    Test test;
    return QTest::qExec(&test, argc, argv);
}

// The plug-ins of an inspection engine and the demonstration, by their paths in the build.
inline QByteArray demoPluginsLine()
{
    const QByteArray folder = qgetenv("QUALON_BUILD_DIR") + "/plugins/";
    QByteArray line = "plugins=";
    for (const char* name : {"libjivops.so", "libjivemulator.so", "libtarnbase.so", "libqualon.so", "libqualondemo.so"})
        line += folder + name + ' ';
    line.chop(1);
    return line + '\n';
}

#endif // GUITESTMAIN_H
