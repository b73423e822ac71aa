// A value the engine refuses never reads as taken: the detect-defects page writes a low
// threshold that the plastic film simulator refuses (not a number), in this process and
// behind the engine server. The page then shows the engine's threshold again, read back
// (another writer changed it meanwhile, so a remembered value would be wrong), the
// operator's message line names the engine's reason, and nothing is logged as critical:
// no exception went through Qt's event handling.
#include "gui/application/tarnapplication.h"
#include "gui/application/tarnengineinterface.h"
#include "tests/support/tarngui/engineserverprocess.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "ui/pages/tarndetectdefectspage.h"
#include "ui/widgets/tarnthresholdingwidget.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cmath>

namespace {

// Counts the critical (and fatal) messages while it lives; everything is passed on.
class CriticalCount
{
public:
    CriticalCount() { previous = qInstallMessageHandler(&CriticalCount::handle); }
    ~CriticalCount() { qInstallMessageHandler(previous); }
    CriticalCount(const CriticalCount&) = delete;
    CriticalCount& operator=(const CriticalCount&) = delete;

    int count() const { return counted.load(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            counted.fetch_add(1);
        previous(type, context, message);
    }

    static inline QtMessageHandler previous = nullptr;
    static inline std::atomic<int> counted{0};
};

} // namespace

class TestTarnRefusedPageWrite : public QObject
{
    Q_OBJECT

public:
    explicit TestTarnRefusedPageWrite(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    void cleanup() { _fixture.application().disconnectFromServer(); }

    void inThisProcess()
    {
        _fixture.application().engineConnection()->setAddress(QStringLiteral("TarnPlasticDemoEngine"));
        refusedThresholdShowsTheEnginesOwn();
    }

    void behindTheEngineServer()
    {
        QTemporaryDir reports;
        EngineServerProcess server;
        QVERIFY2(server.start(QStringLiteral("TarnPlasticDemoEngine"),
                              {QStringLiteral("--set"), QStringLiteral("databaseUri=file://%1/").arg(reports.path())}),
                 qPrintable(server.output()));
        _fixture.application().engineConnection()->setAddress(server.address());
        refusedThresholdShowsTheEnginesOwn();
        // Before the server goes, which the connection would report.
        _fixture.application().disconnectFromServer();
    }

private:
    void refusedThresholdShowsTheEnginesOwn()
    {
        TarnApplication& app = _fixture.application();
        QVERIFY(app.connectToServer());
        QObject* engine = app.engineConnection()->engine();
        TarnDetectDefectsPage page(TarnApplicationFixture::pageServices());
        auto* thresholds = page.findChild<TarnThresholdingWidget*>();
        QVERIFY(thresholds);
        QCOMPARE(thresholds->lowThreshold(), engine->property(TarnEngine::lowThreshold).toDouble());
        const double engineValue = thresholds->lowThreshold() == 0.7 ? 0.6 : 0.7;
        QVERIFY(TarnEngine::write(engine, TarnEngine::lowThreshold, engineValue));

        QSignalSpy messages(&app, &TarnApplication::textMessage);
        CriticalCount criticals;
        // No control of the page offers a value the engine refuses; the widget's change
        // announcement carries one to the page as a slider move would.
        emit thresholds->lowThresholdChanged(std::nan(""));
        QCOMPARE(engine->property(TarnEngine::lowThreshold).toDouble(), engineValue);
        QCOMPARE(thresholds->lowThreshold(), engineValue);
        QCOMPARE(messages.count(), 1);
        const QString message = messages.first().at(0).toString();
        QVERIFY2(message.contains(QLatin1String("lowThreshold")) && message.contains(QLatin1String("finite")),
                 qPrintable(message));
        QCOMPARE(messages.first().at(1).toInt(), TarnPageServices::refusalSeverity);
        QCOMPARE(criticals.count(), 0);

        // A value the engine takes is written as before, and told to nobody.
        emit thresholds->lowThresholdChanged(0.75);
        QCOMPARE(engine->property(TarnEngine::lowThreshold).toDouble(), 0.75);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(criticals.count(), 0);
    }

    TarnApplicationFixture& _fixture;
};

int main(int argc, char** argv)
{
    TarnApplicationFixture::Options options;
    options.simulator = true;
    TarnApplicationFixture fixture(argv[0], options);
    TestTarnRefusedPageWrite test(fixture);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarnrefusedpagewrite.moc"
