// The main() of the runtime tests. Under the thread sanitizer QtTest's watchdog thread is
// left out ("-callgrindchild" makes QtTest skip it): Qt is not instrumented, so the
// sanitizer cannot see the watchdog being joined and reports its teardown at exit.
#ifndef KEELTESTMAIN_H
#define KEELTESTMAIN_H

#include <QCoreApplication>
#include <QTest>
#include <vector>

#if defined(__SANITIZE_THREAD__)
#define KEEL_TEST_WITHOUT_WATCHDOG 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KEEL_TEST_WITHOUT_WATCHDOG 1
#endif
#endif

#define KEEL_TEST_MAIN(TestClass)                                        \
    int main(int argc, char** argv)                                      \
    {                                                                    \
        QCoreApplication app(argc, argv);                                \
        std::vector<char*> args(argv, argv + argc);                      \
        static char noWatchdog[] = "-callgrindchild";                    \
        if (KEEL_TEST_NO_WATCHDOG)                                       \
            args.push_back(noWatchdog);                                  \
        TestClass test;                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                       \
        return QTest::qExec(&test, int(args.size()), args.data());       \
    }

#if defined(KEEL_TEST_WITHOUT_WATCHDOG)
#define KEEL_TEST_NO_WATCHDOG true
#else
#define KEEL_TEST_NO_WATCHDOG false
#endif

#endif // KEELTESTMAIN_H
