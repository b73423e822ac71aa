// A setter's refusal reaches every writer's scope open in its thread, once logged, and
// no scope of another thread.
#include "platform/core/jivlog.h"
#include "platform/core/jivrefusal.h"

#include <QTest>
#include <thread>

class TestJivRefusal : public QObject
{
    Q_OBJECT

private slots:
    void nestedScopesHearTheFirstReason()
    {
        Jiv::LogCapture log;
        JivRefusal outer;
        {
            JivRefusal inner;
            JivRefusal::refuse("Test", QStringLiteral("too fast"));
            JivRefusal::refuse("Test", QStringLiteral("too slow"));
            QCOMPARE(inner.reason(), QStringLiteral("too fast"));
        }
        QVERIFY(outer.refused());
        QCOMPARE(outer.reason(), QStringLiteral("too fast"));
        QCOMPARE(log.count("Test", QtWarningMsg, QStringLiteral("too fast")), 1);
        QCOMPARE(log.count("Test", QtWarningMsg, QStringLiteral("too slow")), 1);
    }

    void aScopeHearsOnlyWhatFollowsIt()
    {
        Jiv::LogCapture log;
        JivRefusal::refuse("Test", QStringLiteral("before"));
        JivRefusal scope;
        QVERIFY(!scope.refused());
        QVERIFY(scope.reason().isNull());
        // An empty reason still counts as a refusal.
        JivRefusal::refuse("Test", QString());
        QVERIFY(scope.refused());
    }

    // A writer that keeps the record itself hears the reason, nested scopes too, and
    // nothing is logged for it; once it has closed, refusals are logged again.
    void aWriterThatRecordsTakesTheLine()
    {
        Jiv::LogCapture log;
        {
            JivRefusal writer(JivRefusal::WriterRecords);
            JivRefusal inner;
            JivRefusal::refuse("Test", QStringLiteral("too fast"));
            QCOMPARE(inner.reason(), QStringLiteral("too fast"));
            QCOMPARE(writer.reason(), QStringLiteral("too fast"));
        }
        QCOMPARE(log.count("Test"), 0);
        JivRefusal::refuse("Test", QStringLiteral("too slow"));
        QCOMPARE(log.count("Test", QtWarningMsg, QStringLiteral("too slow")), 1);
    }

    void anotherThreadIsNotHeard()
    {
        Jiv::LogCapture log;
        JivRefusal scope;
        std::thread([] { JivRefusal::refuse("Test", QStringLiteral("elsewhere")); }).join();
        QVERIFY(!scope.refused());
        QCOMPARE(log.count("Test", QtWarningMsg, QStringLiteral("elsewhere")), 1);
    }
};

QTEST_GUILESS_MAIN(TestJivRefusal)
#include "tst_jivrefusal.moc"
