// The main() of the tests of the client's application object, on the GUI harness's
// application fixture (settings and base path in a temporary folder, a fixed locale).
#ifndef GUITESTMAIN_H
#define GUITESTMAIN_H

#include "gui/application/tarnapplication.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "tests/support/testclock.h"

#include <QtTest>

inline TarnApplication* app()
{
    return TarnApplication::instance();
}

// The application's connection: its engine, model, clock and geometry.
inline TarnEngineConnection* connection()
{
    return app()->engineConnection();
}

// The layer clock of a test that drives time: one test clock for the whole run, since
// currentDateTime() never goes back and one time line must serve every test. Made on
// the first call (call it before the application is made) and never replaced.
inline TestClock* testClock()
{
    static TestClock* theClock = new TestClock;
    return theClock;
}

using GuiTestSetup = TarnApplicationFixture::Options;

// The engine server of the application's remote tests (guitestserver.cpp), beside them.
inline QString guiTestServer()
{
    return qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/bin/guitestserver");
}

// TarnApplication made by the GUI harness's fixture with the setup's configuration file,
// command line and saved settings, then the test object run with the real command line.
template<class Test>
int guiTestMain(int argc, char** argv, const GuiTestSetup& setup)
{
    TarnApplicationFixture fixture(argv[0], setup);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

#endif // GUITESTMAIN_H
