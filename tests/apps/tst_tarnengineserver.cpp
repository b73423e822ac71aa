// The engine server's end of a run, in this process: what the result writer could not
// store is counted in the summary and on stderr, and decides the exit code ahead of the
// errors reported during the run. The writer is a stand-in that reports chosen counts
// under the names the real writers use (lostDefects, lostProducts, lostImages).
#include "tests/demo/demotestenvironment.h"

#include "apps/qualonserver/tarnengineserver.h"
#include "platform/keel/jivdefaultoperation.h"
#include "platform/keel/jivengine.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextStream>

namespace {

class LossCountingWriter : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(qint64 lostDefects READ lostDefects)
    Q_PROPERTY(qint64 lostProducts READ lostProducts)
    Q_PROPERTY(qint64 lostImages READ lostImages)

public:
    qint64 lostDefects() const { return defects; }
    qint64 lostProducts() const { return products; }
    qint64 lostImages() const { return images; }
    void process() override {}

    qint64 defects = 0;
    qint64 products = 0;
    qint64 images = 0;
};

QString lastLine(const QString& text)
{
    return text.trimmed().split(QLatin1Char('\n')).last();
}

} // namespace

class TestTarnEngineServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DemoTestEnvironment::setUp(); }
    void endOfRun_data();
    void endOfRun();
};

void TestTarnEngineServer::endOfRun_data()
{
    QTest::addColumn<bool>("writer");
    QTest::addColumn<qint64>("defects");
    QTest::addColumn<qint64>("products");
    QTest::addColumn<qint64>("images");
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("lost");
    QTest::newRow("everything stored") << true << qint64(0) << qint64(0) << qint64(0) << false << 0 << "";
    QTest::newRow("a writer without counts") << false << qint64(0) << qint64(0) << qint64(0) << false << 0 << "";
    QTest::newRow("defects lost") << true << qint64(245) << qint64(0) << qint64(0) << false << 4
                                  << "245 defects, 0 products, 0 images.";
    QTest::newRow("a product lost") << true << qint64(0) << qint64(1) << qint64(0) << false << 4
                                    << "0 defects, 1 products, 0 images.";
    QTest::newRow("images lost") << true << qint64(0) << qint64(0) << qint64(189) << false << 4
                                 << "0 defects, 0 products, 189 images.";
    QTest::newRow("an error, nothing lost") << true << qint64(0) << qint64(0) << qint64(0) << true << 1 << "";
    QTest::newRow("an error and losses") << true << qint64(3) << qint64(1) << qint64(2) << true << 4
                                         << "3 defects, 1 products, 2 images.";
}

void TestTarnEngineServer::endOfRun()
{
    QFETCH(bool, writer);
    QFETCH(qint64, defects);
    QFETCH(qint64, products);
    QFETCH(qint64, images);
    QFETCH(bool, error);
    QFETCH(int, code);
    QFETCH(QString, lost);

    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    TarnEngineServer server(&out, &err);
    server.setQuiet(true);
    QVERIFY(server.createEngine(QStringLiteral("TarnPlasticDemoEngine")));
    QVERIFY(server.applySettings({{"imageSource.driver.simulationMode", QStringLiteral("AsFastAsPossible")}}));
    JivEngine* engine = server.engine();
    delete engine->childOperation(QStringLiteral("databaseWriter"));
    LossCountingWriter* counting = nullptr;
    if (writer) {
        counting = new LossCountingWriter;
        counting->setObjectName(QStringLiteral("databaseWriter"));
        counting->defects = defects;
        counting->products = products;
        counting->images = images;
        engine->addOperation(counting);
    }
    QSignalSpy finished(&server, &TarnEngineServer::finished);
    QVERIFY(server.start(2, 0, 0));
    if (error)
        emit counting->errorOccured(counting, QStringLiteral("The disk is on fire."));
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toInt(), code);

    const QString summary = lastLine(outText);
    QVERIFY2(summary.startsWith(QStringLiteral("Inspected 0.4 m in 2 frames: ")), qPrintable(summary));
    if (lost.isEmpty()) {
        QVERIFY2(summary.endsWith(QStringLiteral("products finished.")), qPrintable(summary));
        QVERIFY(!errText.contains(QStringLiteral("not stored")));
    } else {
        QVERIFY2(summary.endsWith(QStringLiteral(" Not stored: ") + lost), qPrintable(summary));
        QVERIFY2(errText.contains(QStringLiteral("Results were not stored: ") + lost), qPrintable(errText));
    }
    QCOMPARE(errText.contains(QStringLiteral("Error in databaseWriter: The disk is on fire.")), error);
}

QTEST_GUILESS_MAIN(TestTarnEngineServer)
#include "tst_tarnengineserver.moc"
