// The log (sinks, capture, the Qt category per module) and exception locations.
#include "platform/core/jivexception.h"
#include "platform/core/jivlog.h"

#include <QtTest>
#include <thread>

namespace {
// What Qt's message handler receives for one message. The category is held as a QByteArray copy,
// because the context's pointers need not outlive the handler call.
struct QtRecord
{
    QtMsgType type;
    QByteArray category;
    QString text;
};
// Global because a Qt message handler is a plain function that can't capture a list. No lock
// guards it, so log from one thread only while qtHandler is installed.
QList<QtRecord> qtRecords;
void qtHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    qtRecords.append({type, QByteArray(context.category), text});
}
} // namespace

// Drives jivLog through three receivers: a LogCapture that lives for a scope, the default sink
// that hands lines to Qt, and a sink of the test's own. Sinks and handlers are process-wide state,
// so each test puts back what it replaced, either by scope or by hand. The last test leaves the
// log alone and checks what an exception reports about its text and origin.
class TestJivLog : public QObject
{
    Q_OBJECT

private slots:
    void captureRecordsModuleLevelAndText()
    {
        Jiv::LogCapture capture;
        jivLog("TarnCore", QtWarningMsg, "%s", "Disk full");
        jivLog("Orvo", QtCriticalMsg, "value %d of %s", 42, "x");
        QCOMPARE(capture.records().size(), 2);
        QCOMPARE(capture.records().at(0).module, QByteArray("TarnCore"));
        QCOMPARE(capture.records().at(0).level, QtWarningMsg);
        QCOMPARE(capture.records().at(1).text, QStringLiteral("value 42 of x"));
        QCOMPARE(capture.count("TarnCore"), 1);
        QCOMPARE(capture.count("TarnCore", QtCriticalMsg), 0);
        // The text argument matches a part of the line: "42" is found in "value 42 of x".
        QCOMPARE(capture.count("Orvo", QtCriticalMsg, QStringLiteral("42")), 1);
        // A null module counts the lines of every module.
        QCOMPARE(capture.count(nullptr), 2);
        capture.clear();
        QCOMPARE(capture.count(nullptr), 0);
    }

    void longAndUtf8Text()
    {
        Jiv::LogCapture capture;
        // Long enough to show a line cut off by a fixed formatting buffer.
        const QByteArray longText(5000, 'a');
        jivLog("Jiv", QtDebugMsg, "%s", longText.constData());
        jivLog("Jiv", QtDebugMsg, "%s", "Größe");
        QCOMPARE(capture.records().at(0).text.size(), 5000);
        QCOMPARE(capture.records().at(1).text, QStringLiteral("Größe"));
    }

    void nestedCapturesRestoreTheOuterOne()
    {
        Jiv::LogCapture outer;
        {
            Jiv::LogCapture inner;
            jivLog("TarnBase", QtWarningMsg, "%s", "inner");
            QCOMPARE(inner.count("TarnBase"), 1);
        }
        jivLog("TarnBase", QtWarningMsg, "%s", "outer");
        // The outer capture holds one line, not two, so the line logged while the inner one lived
        // didn't reach it.
        QCOMPARE(outer.count("TarnBase"), 1);
        // Level -1 stands for any level, which leaves the module and the text to decide.
        QCOMPARE(outer.count("TarnBase", -1, QStringLiteral("outer")), 1);
    }

    void concurrentLoggingLosesNothing()
    {
        Jiv::LogCapture capture;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < 250; ++i)
                    jivLog("TarnQualon", QtDebugMsg, "%d %d", t, i);
            });
        for (auto& t : threads)
            t.join();
        // Four threads with 250 lines each make 1000. The count is taken after the joins, when no
        // writer is left.
        QCOMPARE(capture.count("TarnQualon"), 1000);
    }

    void defaultSinkUsesACategoryPerModule()
    {
        qtRecords.clear();
        const QtMessageHandler previous = qInstallMessageHandler(&qtHandler);
        jivLog("TarnQualonDemo", QtWarningMsg, "%s", "to Qt");
        jivLog("TarnQualonDemo", QtCriticalMsg, "%s", "critical");
        QLoggingCategory::setFilterRules(QStringLiteral("Orvo.warning=false"));
        jivLog("Orvo", QtWarningMsg, "%s", "filtered out");
        QLoggingCategory::setFilterRules(QString());
        // The handler goes back before the first comparison, because a failing QCOMPARE returns
        // from the slot at once and would leave qtHandler installed for later tests.
        qInstallMessageHandler(previous);
        // Three lines were logged, but the rule for Orvo stops the third before it reaches the
        // handler.
        QCOMPARE(qtRecords.size(), 2);
        QCOMPARE(qtRecords.at(0).category, QByteArray("TarnQualonDemo"));
        QCOMPARE(qtRecords.at(0).type, QtWarningMsg);
        QCOMPARE(qtRecords.at(0).text, QStringLiteral("to Qt"));
        QCOMPARE(qtRecords.at(1).type, QtCriticalMsg);
    }

    void setLogSinkReturnsThePrevious()
    {
        QList<QString> seen;
        Jiv::LogSink previous = Jiv::setLogSink([&seen](const Jiv::LogRecord& r) { seen.append(r.text); });
        jivLog("Jiv", QtDebugMsg, "%s", "mine");
        // The sink holds a reference to the local list, so it must be replaced before the slot
        // returns, and before a comparison that could end it early.
        Jiv::LogSink mine = Jiv::setLogSink(previous);
        QVERIFY(bool(mine));
        QCOMPARE(seen, QList<QString>{QStringLiteral("mine")});
    }

    void exceptionLocations()
    {
        const JivSerializationException e(4, QStringLiteral("JivVariant"), "JivInputArchive", 343);
        QCOMPARE(e.location(), QStringLiteral("JivInputArchive:343"));
        QCOMPARE(e.code(), 4);
        QCOMPARE(e.line(), 343);
        QCOMPARE(e.sourceName(), QStringLiteral("JivInputArchive"));
        QCOMPARE(QByteArray(e.what()), QByteArray("JivVariant"));
        // Without a source name the location is empty, not ":0".
        QVERIFY(JivSerializationException(1, QString(), nullptr, 0).location().isEmpty());
        try {
            // Thrown as the derived type and caught as the base. The text must survive both as a
            // QString and as the UTF-8 bytes of what().
            throw JivExecutionException(QStringLiteral("Größe"), QString());
        } catch (const JivException& caught) {
            QCOMPARE(caught.message(), QStringLiteral("Größe"));
            QCOMPARE(QString::fromUtf8(caught.what()), QStringLiteral("Größe"));
            QVERIFY(caught.location().isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestJivLog)
#include "tst_jivlog.moc"
