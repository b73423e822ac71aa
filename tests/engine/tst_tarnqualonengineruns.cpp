// The engine running on the test camera: results reach the clients and the stores in
// web and in sheet mode, with report files and with the database (a PostgreSQL server
// and a WebDAV image server of the test's own), storage and mode switched while it
// runs, and the signals to clients at their rates. Frames are fed by the test; time
// for the rates comes from a test clock installed before the engine is made (its
// stopwatches start with it).
#include "tests/engine/enginetestenvironment.h"
#include "tests/engine/enginetestsession.h"
#include "platform/core/jivapplicationpath.h"
#include "platform/core/jivmatrix.h"
#include "tests/support/testclock.h"
#include "tests/support/nginxwebdavserver.h"
#include "tests/support/postgrestestserver.h"
#include "core/classification/tarnclassinfo.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnimageobservation.h"
#include "core/tarnproductid.h"
#include "core/observation/tarnproductobservation.h"
#include "core/classification/tarnruleclassifier.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <mutex>

using namespace EngineTestSession;

namespace {

// What reached a client through observation(JivVariant), by kind, with the threads it
// came from.
class ObservationLog : public QObject
{
public:
    explicit ObservationLog(TarnQualonEngine* engine)
    {
        connect(engine, &TarnQualonEngine::observation, this, [this](JivVariant value) { add(value); }, Qt::DirectConnection);
    }

    void add(const JivVariant& value)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _values.append(value);
        _threads.append(QThread::currentThread());
    }
    QList<JivVariant> ofType(quint32 type) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        QList<JivVariant> list;
        for (const JivVariant& value : _values)
            if (value.type() == type)
                list.append(value);
        return list;
    }
    QList<int> edgeTypes() const
    {
        QList<int> types;
        for (const JivVariant& value : ofType(Tarn::EndEdgeObservation))
            types.append(int(value.value<TarnEndEdgeObservation>().edgeType()));
        return types;
    }
    QList<QThread*> threadsOf(quint32 type) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        QList<QThread*> list;
        for (qsizetype i = 0; i < _values.size(); ++i)
            if (_values.at(i).type() == type)
                list.append(_threads.at(i));
        return list;
    }

private:
    mutable std::mutex _mutex;
    QList<JivVariant> _values;
    QList<QThread*> _threads;
};

QStringList lines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing %1>").arg(fileName)};
    QStringList list = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return list;
}

// Data lines of the report index (the header left out).
QStringList indexLines(const QString& folder)
{
    QStringList list = lines(folder + QStringLiteral("/index.txt"));
    if (!list.isEmpty() && list.first().startsWith(QLatin1Char('#')))
        list.removeFirst();
    return list;
}

int countFiles(const QString& folder, const QString& pattern)
{
    int count = 0;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

// A result database with its tables on a server of the test's own, which is started.
bool startResultDatabase(PostgresTestServer& server, const QString& database)
{
    const QString script = qEnvironmentVariable("QUALON_SOURCE_DIR") + QStringLiteral("/scripts/create-result-database.sh");
    return server.start() && server.createDatabase(database)
           && server.runClient(QStringLiteral("bash"), {script, server.uri(database)});
}

// What a query gives, rows on lines and columns split by "|", or the error.
QString sqlOutput(PostgresTestServer& server, const QString& database, const QString& statement)
{
    QString output;
    if (!server.runSql(database, statement, &output))
        return server.errorString();
    return output.trimmed();
}

// "product|index" of every defect a client was sent, sorted as the query below sorts.
QString reportedDefects(const QList<JivVariant>& defects)
{
    QStringList keys;
    for (const JivVariant& defect : defects) {
        const TarnImageObservation observation = defect.value<TarnImageObservation>();
        keys.append(Tarn::toString(observation.productId()) + QLatin1Char('|') + QString::number(observation.index()));
    }
    keys.sort();
    return keys.join(QLatin1Char('\n'));
}

const char storedDefects[] =
    "SELECT to_char(product_id, 'YYYYMMDDHH24MISSMS') || '|' || index FROM defect ORDER BY 1";

bool hasImage(const JivVariant& value)
{
    return value.value<TarnImageObservation>().image().value<JivMatrix<uchar>>().rows() > 0;
}

} // namespace

class TestTarnQualonEngineRuns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void webModeWithReportFiles();
    void sheetMode();
    void webModeWithTheDatabase();
    void databaseKilledDuringARun();
    void stopWhileTheDatabaseHangs();
    void storageAndModeSwitchedWhileRunning();
    void periodicSignalsOnlyWhileRunning();
    void framesAtTheImageInterval();
    void thinnedFramesDoNotWaitForTheEngineThread();
    void defectImagesStrippedAboveTheBandwidth();
    void newRollOnCommand();
    void newRollOnTheDigitalInput();

private:
    void makeEngine();
    void run(int frames);

    std::unique_ptr<QTemporaryDir> _base;
    std::unique_ptr<TarnQualonEngine> _engine;
    EngineTestDriver* _camera = nullptr;
    QString _reports;
};

void TestTarnQualonEngineRuns::initTestCase()
{
    EngineTestEnvironment::setUp();
}

void TestTarnQualonEngineRuns::init()
{
    _base = std::make_unique<QTemporaryDir>();
    QVERIFY(_base->isValid());
    Jiv::setApplicationBasePath(_base->path());
    _reports = _base->path() + QStringLiteral("/data/reports");
    // An installation has its report folder; the writer does not make it.
    QVERIFY(QDir().mkpath(_reports));
}

void TestTarnQualonEngineRuns::cleanup()
{
    if (_engine) {
        _engine->stop();
        _engine->wait(JivOperation::Stopped, 10000);
    }
    _engine.reset();
    Jiv::setApplicationBasePath(QString());
}

void TestTarnQualonEngineRuns::makeEngine()
{
    _engine = newEngine();
    QVERIFY(_engine);
    _camera = useTestCamera(_engine.get());
    QVERIFY(_camera);
    detectTestSpots(_engine.get());
}

void TestTarnQualonEngineRuns::run(int frames)
{
    QVERIFY(start(_engine.get()));
    _camera->grab(frames);
    QVERIFY(stop(_engine.get()));
}

void TestTarnQualonEngineRuns::webModeWithReportFiles()
{
    makeEngine();
    ObservationLog log(_engine.get());
    // 12 frames, a spot on every 4th: 3 defects in one product (cut at start-up).
    run(12);

    const QList<JivVariant> defects = log.ofType(Tarn::ImageObservation);
    QCOMPARE(defects.size(), qsizetype(3));
    QCOMPARE(log.ofType(Tarn::ProductObservation).size(), qsizetype(1));
    QCOMPARE(log.edgeTypes(), QList<int>({1, 2}));
    const Tarn::ProductId product = log.ofType(Tarn::ProductObservation).first().value<TarnProductObservation>().productId();
    QVERIFY(product != Tarn::invalidProductId);
    QList<int> indexes;
    for (const JivVariant& defect : defects) {
        QCOMPARE(defect.value<TarnImageObservation>().productId(), product);
        indexes.append(defect.value<TarnImageObservation>().index());
        QVERIFY(hasImage(defect));
    }
    QCOMPARE(QSet<int>(indexes.begin(), indexes.end()).size(), 3);
    // The digital input has a single output: no trigger link was made at the start.
    QVERIFY(!connections(_engine.get()).contains(QStringLiteral("ioInputOperation.output0 -> rollChanger.trigger")));
    // Straight from the processing thread of the indexer, not queued.
    for (QThread* thread : log.threadsOf(Tarn::ImageObservation))
        QVERIFY(thread != QThread::currentThread());

    QCOMPARE(indexLines(_reports).size(), qsizetype(1));
    QVERIFY(indexLines(_reports).first().startsWith(Tarn::toString(product)));
    QCOMPARE(lines(_reports + QStringLiteral("/") + Tarn::toString(product) + QStringLiteral("_defects.txt")).size(), qsizetype(1 + 3));
    QCOMPARE(countFiles(_reports + QStringLiteral("/images"), QStringLiteral("*.png")), 3);
}

void TestTarnQualonEngineRuns::sheetMode()
{
    makeEngine();
    // The sheet detector takes the material's brightness from the edge detector.
    _engine->setDetectSheets(true);
    // Sheets of two frames after gaps of two: frames 2-3, 6-7, 10-11 and 14-15 of the 18,
    // spots on every frame.
    _camera->setSheetPeriod(4 * 64);
    _camera->setSheetLength(2 * 64);
    _camera->setSheetOffset(128);
    _camera->setSpotEvery(1);
    ObservationLog log(_engine.get());
    // Side edges pass once a second from the engine's creation on.
    QTest::qWait(1000);
    QVERIFY(start(_engine.get()));
    // Sheets come one after the other, as on a line: each sheet's product id is the time
    // it was found, in milliseconds.
    for (int frame = 0; frame < 18; ++frame) {
        _camera->grab(1);
        QTest::qWait(30);
    }
    QVERIFY(stop(_engine.get()));

    // The sheet detector's start and end edges reach the clients through the sheet-mode
    // probe (handed to the engine's thread).
    const QList<JivVariant> ends = log.ofType(Tarn::EndEdgeObservation);
    QSet<Tarn::ProductId> sheets;
    int closed = 0;
    for (const JivVariant& value : ends) {
        const TarnEndEdgeObservation edge = value.value<TarnEndEdgeObservation>();
        sheets.insert(edge.productId());
        if (edge.edgeType() == TarnEndEdgeObservation::EndEdge)
            ++closed;
    }
    // Four sheets start; the last may still be open when the frames end (the overlapper
    // needs the next frame to show its trailing edge).
    QCOMPARE(sheets.size(), 4);
    QVERIFY(closed >= 3);
    for (QThread* thread : log.threadsOf(Tarn::EndEdgeObservation))
        QCOMPARE(thread, QThread::currentThread());
    // Side edges of the edge detector, thinned to one a second.
    QVERIFY(!log.ofType(Tarn::SideEdgeObservation).isEmpty());
    QVERIFY(log.ofType(Tarn::SideEdgeObservation).size() <= 2);

    // A product per sheet, named by the sheet's product id (not by its running number),
    // and the defects of the sheets with them.
    const QList<JivVariant> products = log.ofType(Tarn::ProductObservation);
    QVERIFY(products.size() >= closed);
    for (const JivVariant& product : products)
        QVERIFY(sheets.contains(product.value<TarnProductObservation>().productId()));
    const QList<JivVariant> defects = log.ofType(Tarn::ImageObservation);
    QVERIFY(!defects.isEmpty());
    for (const JivVariant& defect : defects)
        QVERIFY(sheets.contains(defect.value<TarnImageObservation>().productId()));
    // The writer stored the sheets under the same ids.
    const QStringList stored = indexLines(_reports);
    QVERIFY(stored.size() >= closed);
    for (const QString& line : stored)
        QVERIFY2(sheets.contains(Tarn::toProductId(line.section(QLatin1Char('\t'), 0, 0))), qPrintable(line));
}

void TestTarnQualonEngineRuns::webModeWithTheDatabase()
{
    if (!PostgresTestServer::isAvailable())
        QSKIP("PostgreSQL 15 server binaries are not installed");
    PostgresTestServer server;
    const QString database = QStringLiteral("engine");
    QVERIFY2(startResultDatabase(server, database), qPrintable(server.errorString()));
    NginxWebDavServer images;
    const bool withImages = !NginxWebDavServer::executable().isEmpty() && images.start();
    // The image server has a folder per database; months and products are made below it.
    if (withImages)
        QVERIFY(QDir().mkpath(images.rootPath() + QStringLiteral("/") + database));

    makeEngine();
    // Classes set before the writer exists reach it when the address makes it.
    _engine->setProductRuleClassifier(classifierOf(3, QStringLiteral("Good")));
    _engine->setDatabaseUri(server.uri(database));
    QCOMPARE(_engine->databaseUri(), server.uri(database));
    if (withImages)
        QVERIFY(_engine->JivOperationCompound::setProperty("databaseWriter.imageServerPort", int(images.port())));
    _engine->setDefectRuleClassifier(classifierOf(7, QStringLiteral("Hole")));

    ObservationLog log(_engine.get());
    run(12);
    QCOMPARE(log.ofType(Tarn::ImageObservation).size(), qsizetype(3));
    const Tarn::ProductId product = log.ofType(Tarn::ProductObservation).first().value<TarnProductObservation>().productId();
    _engine->setProductCode(product, QStringLiteral("ROLL-42"));

    // The writer sends from its own thread: the rows come soon after the stop.
    auto sql = [&](const char* statement) { return sqlOutput(server, database, QLatin1String(statement)); };
    QTRY_COMPARE(sql("SELECT to_char(start_time, 'YYYYMMDDHH24MISSMS'), code, stop_time IS NOT NULL FROM product"),
                 Tarn::toString(product) + QStringLiteral("|ROLL-42|t"));
    QTRY_COMPARE(sql("SELECT count(*) FROM defect"), QStringLiteral("3"));
    QTRY_VERIFY(sql("SELECT id, name FROM defect_class ORDER BY id").contains(QStringLiteral("7|Hole")));
    QTRY_COMPARE(sql("SELECT id, name FROM product_class ORDER BY id"), QStringLiteral("3|Good"));
    if (withImages)
        QTRY_COMPARE_WITH_TIMEOUT(countFiles(images.rootPath(), QStringLiteral("*.png")), 3, 15000);
}

void TestTarnQualonEngineRuns::databaseKilledDuringARun()
{
    if (!PostgresTestServer::isAvailable())
        QSKIP("PostgreSQL 15 server binaries are not installed");
    PostgresTestServer server;
    const QString database = QStringLiteral("engine");
    QVERIFY2(startResultDatabase(server, database), qPrintable(server.errorString()));
    // The test server commits asynchronously; a crash would take the last commits with
    // it, as it would on any server set up so. This database commits as servers do by
    // default, and its tables are on disk before the crash.
    QVERIFY(server.runSql(database, QStringLiteral("ALTER DATABASE engine SET synchronous_commit = on")));
    QVERIFY(server.runSql(database, QStringLiteral("CHECKPOINT")));
    TestClock clock;
    makeEngine();
    _engine->setDatabaseUri(server.uri(database));
    ObservationLog log(_engine.get());
    auto newRoll = [&] {
        const qsizetype before = log.ofType(Tarn::ProductObservation).size();
        clock.advanceMilliseconds(1000);
        QVERIFY(QMetaObject::invokeMethod(_engine.get(), "changeRoll"));
        QTRY_VERIFY(log.ofType(Tarn::ProductObservation).size() > before);
    };

    QVERIFY(start(_engine.get()));
    _camera->grab(8);
    QVERIFY2(server.kill(), qPrintable(server.errorString()));
    _camera->grab(8);
    newRoll(); // the next product starts while the server is down
    _camera->grab(8);
    QTest::qWait(15000);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    _camera->grab(8);
    newRoll();
    _camera->grab(8);
    QVERIFY(stop(_engine.get()));

    // Every defect reported and every product, once each; the finished ones closed.
    QVERIFY(log.ofType(Tarn::ImageObservation).size() >= 8);
    QTRY_COMPARE_WITH_TIMEOUT(sqlOutput(server, database, QLatin1String(storedDefects)),
                              reportedDefects(log.ofType(Tarn::ImageObservation)), 30000);
    QSet<QString> products;
    for (const JivVariant& defect : log.ofType(Tarn::ImageObservation))
        products.insert(Tarn::toString(defect.value<TarnImageObservation>().productId()));
    QStringList finished;
    for (const JivVariant& product : log.ofType(Tarn::ProductObservation)) {
        finished.append(Tarn::toString(product.value<TarnProductObservation>().productId()));
        products.insert(finished.last());
    }
    QStringList stored = sqlOutput(server, database,
                                   QStringLiteral("SELECT to_char(start_time, 'YYYYMMDDHH24MISSMS') FROM product "
                                                  "ORDER BY 1")).split(QLatin1Char('\n'));
    QStringList expected(products.cbegin(), products.cend());
    expected.sort();
    // The product open at the stop has a row as well, made before any defect of it.
    QVERIFY2(stored.size() >= expected.size() && stored.size() <= expected.size() + 1, qPrintable(stored.join(' ')));
    for (const QString& product : expected)
        QCOMPARE(stored.count(product), qsizetype(1));
    const QStringList closed = sqlOutput(server, database,
                                         QStringLiteral("SELECT to_char(start_time, 'YYYYMMDDHH24MISSMS') FROM product "
                                                        "WHERE stop_time IS NOT NULL")).split(QLatin1Char('\n'));
    for (const QString& product : std::as_const(finished))
        QVERIFY2(closed.contains(product), qPrintable(product));
    QCOMPARE(_engine->JivOperationCompound::property("databaseWriter.lostDefects").toLongLong(), 0);
    QCOMPARE(_engine->JivOperationCompound::property("databaseWriter.lostProducts").toLongLong(), 0);
}

void TestTarnQualonEngineRuns::stopWhileTheDatabaseHangs()
{
    if (!PostgresTestServer::isAvailable())
        QSKIP("PostgreSQL 15 server binaries are not installed");
    PostgresTestServer server;
    const QString database = QStringLiteral("engine");
    QVERIFY2(startResultDatabase(server, database), qPrintable(server.errorString()));
    TestClock clock;
    makeEngine();
    _engine->setDatabaseUri(server.uri(database));
    QVERIFY(_engine->JivOperationCompound::setProperty("databaseWriter.statementTimeout", 2));
    QVERIFY(_engine->JivOperationCompound::setProperty("databaseWriter.connectTimeout", 2));
    ObservationLog log(_engine.get());

    QVERIFY(start(_engine.get()));
    _camera->grab(8);
    // Stopped, not dead: its sockets stay open and nothing answers.
    QVERIFY2(server.pause(), qPrintable(server.errorString()));
    _camera->grab(8);
    clock.advanceMilliseconds(1000);
    QVERIFY(QMetaObject::invokeMethod(_engine.get(), "changeRoll"));
    QTRY_COMPARE(log.ofType(Tarn::ProductObservation).size(), qsizetype(1));
    _camera->grab(8);
    QElapsedTimer stopping;
    stopping.start();
    QVERIFY(stop(_engine.get()));
    // Within the engine's own stop wait: the stop never waits for the database.
    QVERIFY2(stopping.elapsed() < 5000, qPrintable(QString::number(stopping.elapsed())));
    QVERIFY(server.resume());

    QTRY_COMPARE_WITH_TIMEOUT(sqlOutput(server, database, QLatin1String(storedDefects)),
                              reportedDefects(log.ofType(Tarn::ImageObservation)), 30000);
    QCOMPARE(sqlOutput(server, database, QStringLiteral("SELECT count(DISTINCT start_time) = count(*) FROM product")),
             QStringLiteral("t"));
}

void TestTarnQualonEngineRuns::storageAndModeSwitchedWhileRunning()
{
    makeEngine();
    const QString first = _base->path() + QStringLiteral("/first");
    const QString second = _base->path() + QStringLiteral("/second");
    QVERIFY(QDir().mkpath(first) && QDir().mkpath(second));
    _engine->setDatabaseUri(QStringLiteral("file://") + first);
    QVERIFY(start(_engine.get()));
    _camera->grab(8);

    _engine->setDatabaseUri(QStringLiteral("file://") + second);
    QCOMPARE(_engine->state(), JivOperation::Running);
    _camera->grab(8);
    _engine->setDetectSheets(true);
    QCOMPARE(_engine->state(), JivOperation::Running);
    _camera->grab(8);
    _engine->setDetectSheets(false);
    QCOMPARE(_engine->state(), JivOperation::Running);
    _camera->grab(8);
    QVERIFY(stop(_engine.get()));

    QCOMPARE(indexLines(first).size(), qsizetype(1));
    // Before the sheet mode and after it: the writer follows the new combiner's products.
    const QStringList products = indexLines(second);
    QVERIFY2(products.size() >= 2, qPrintable(products.join(QLatin1Char('\n'))));
    QCOMPARE(countFiles(first + QStringLiteral("/images"), QStringLiteral("*.png")), 2);
}

void TestTarnQualonEngineRuns::periodicSignalsOnlyWhileRunning()
{
    TestClock clock;
    makeEngine();
    _camera->setTriggerMode(2);
    _camera->setExposurePeriod(100);
    _engine->setPixelSize(QSizeF(0.1, 0.1));
    QVERIFY(_engine->JivOperationCompound::setProperty("ioOutputOperation.channelConfigs",
                                                       QVariantList{QVariantMap{{"channelName", "latch"}, {"pulseWidth", 0}}}));
    QSignalSpy states(_engine.get(), SIGNAL(digitalOutputStates(QVariantList)));
    QSignalSpy speeds(_engine.get(), SIGNAL(currentSpeed(double)));

    // Stopped: the 100 ms timer does nothing.
    clock.advanceMilliseconds(5000);
    QTest::qWait(350);
    QCOMPARE(states.count(), 0);
    QCOMPARE(speeds.count(), 0);

    // Running: the first tick sends both, the intervals having passed meanwhile.
    QVERIFY(start(_engine.get()));
    QVERIFY(speeds.wait(3000));
    QTRY_COMPARE(states.count(), 1);
    QCOMPARE(speeds.count(), 1);
    QCOMPARE(speeds.first().first().toDouble(), 1.0);
    QCOMPARE(states.first().first().toList(), QVariantList({2}));

    // The clock stands still: no more, however many ticks pass.
    QTest::qWait(350);
    QCOMPARE(states.count(), 1);
    QCOMPARE(speeds.count(), 1);
    // Exactly the interval is not more than the interval.
    clock.advanceMilliseconds(500);
    QTest::qWait(350);
    QCOMPARE(states.count(), 1);
    clock.advanceMilliseconds(1);
    QTRY_COMPARE(states.count(), 2);
    QCOMPARE(speeds.count(), 1);
    clock.advanceMilliseconds(500);
    QTRY_COMPARE(speeds.count(), 2);

    // Paused: silent, so a remote client takes the engine as gone.
    _engine->pause();
    QVERIFY(_engine->wait(JivOperation::Paused, 5000));
    const int statesBefore = int(states.count());
    clock.advanceMilliseconds(3000);
    QTest::qWait(350);
    QCOMPARE(int(states.count()), statesBefore);
    QCOMPARE(speeds.count(), 2);
    QVERIFY(start(_engine.get()));
    QTRY_COMPARE(int(states.count()), statesBefore + 1);
    QTRY_COMPARE(speeds.count(), 3);

    // A slower setting applies at once.
    _engine->setIoUpdateInterval(2000);
    clock.advanceMilliseconds(1500);
    QTest::qWait(350);
    QCOMPARE(int(states.count()), statesBefore + 1);
}

void TestTarnQualonEngineRuns::framesAtTheImageInterval()
{
    TestClock clock;
    makeEngine();
    QSignalSpy images(_engine.get(), &TarnQualonEngine::image);
    QVERIFY(start(_engine.get()));

    // Less than the interval since the engine was made: no frame image.
    _camera->grab(4);
    QTest::qWait(100);
    QCoreApplication::processEvents();
    QCOMPARE(images.count(), 0);

    clock.advanceMilliseconds(1000);
    _camera->grab(4);
    QTRY_COMPARE(images.count(), 1);
    QTest::qWait(100);
    QCOMPARE(images.count(), 1);
    const JivVariant frame = images.first().first().value<JivVariant>();
    QCOMPARE(frame.type(), quint32(Tarn::ImageObservation));
    QCOMPARE(frame.value<TarnImageObservation>().image().value<JivMatrix<uchar>>().columns(), 256);

    // Interval 0: every frame image of the edge detector.
    _engine->setImageUpdateInterval(0);
    _camera->grab(6);
    QVERIFY(stop(_engine.get()));
    QVERIFY(images.count() >= 1 + 6);
}

// A frame image that the interval thins out is dropped in the processing thread, and the
// one that passes waits for the engine's thread as a copy: while that thread is busy the
// camera's buffers come back as the graph goes on, and the client's image is its own.
void TestTarnQualonEngineRuns::thinnedFramesDoNotWaitForTheEngineThread()
{
    TestClock clock;
    makeEngine();
    _camera->setFrameBufferCount(4);
    QSignalSpy images(_engine.get(), &TarnQualonEngine::image);
    clock.advanceMilliseconds(1000);
    QVERIFY(start(_engine.get()));
    // No event of this thread runs from here to the stop.
    _camera->grab(20);
    _engine->stop();
    QVERIFY(_engine->wait(JivOperation::Stopped, 10000));
    // Only the overlapper (and the image source) hold a frame: the last one.
    QCOMPARE(_camera->heldFrameBuffers(), 1);
    QCOMPARE(images.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(images.count(), 1);
    const JivMatrix<uchar> shown =
        images.first().first().value<JivVariant>().value<TarnImageObservation>().image().value<JivMatrix<uchar>>();
    QCOMPARE(shown.rows(), 64);
    QVERIFY(!shown.isReference()); // a matrix of its own, no view of the frames
}

void TestTarnQualonEngineRuns::defectImagesStrippedAboveTheBandwidth()
{
    TestClock clock;
    makeEngine();
    _engine->setDefectBandwidth(0);
    ObservationLog log(_engine.get());
    clock.advanceMilliseconds(2000);
    run(12);
    // The first defect finds no bytes counted yet; the others are over a bandwidth of 0.
    const QList<JivVariant> defects = log.ofType(Tarn::ImageObservation);
    QCOMPARE(defects.size(), qsizetype(3));
    QList<bool> images;
    for (const JivVariant& defect : defects)
        images.append(hasImage(defect));
    QCOMPARE(images, QList<bool>({true, false, false}));
    // Stripped for the clients only: the stores get every picture.
    QTRY_COMPARE(countFiles(_reports + QStringLiteral("/images"), QStringLiteral("*.png")), 3);
}

void TestTarnQualonEngineRuns::newRollOnCommand()
{
    TestClock clock;
    makeEngine();
    ObservationLog log(_engine.get());
    // Stopped: nothing to cut.
    _engine->changeRoll();
    QCoreApplication::processEvents();

    QVERIFY(start(_engine.get()));
    _camera->grab(8);
    // One change per second at most: the command comes a second after the start-up cut.
    clock.advanceMilliseconds(1000);
    QVERIFY(QMetaObject::invokeMethod(_engine.get(), "changeRoll"));
    QTRY_COMPARE(log.ofType(Tarn::ProductObservation).size(), qsizetype(1));
    _camera->grab(8);
    QVERIFY(stop(_engine.get()));
    QCOMPARE(log.ofType(Tarn::ProductObservation).size(), qsizetype(2));
    QCOMPARE(indexLines(_reports).size(), qsizetype(2));
}

void TestTarnQualonEngineRuns::newRollOnTheDigitalInput()
{
    TestClock clock;
    makeEngine();
    const QString trigger = QStringLiteral("ioInputOperation.output0 -> rollChanger.trigger");
    // One input: the roll changes only on schedule or command, never on the input.
    QVERIFY(_engine->JivOperationCompound::setProperty("ioInputOperation.ioDriver", QStringLiteral("JivEmulatorIoDriver")));
    QObject* inputs = _engine->childOperation("ioInputOperation")->findChild<QObject*>();
    QVERIFY(inputs);
    QCOMPARE(QLatin1String(inputs->metaObject()->className()), QLatin1String("JivEmulatorIoDriver"));
    run(2);
    QVERIFY(!connections(_engine.get()).contains(trigger));

    // Two inputs: the first one cuts the web from the next start on.
    QVERIFY(inputs->setProperty("inputCount", 2));
    run(2);
    ObservationLog log(_engine.get());
    QVERIFY(start(_engine.get()));
    QVERIFY(connections(_engine.get()).contains(trigger));
    _camera->grab(4);
    clock.advanceMilliseconds(1000);
    QVERIFY(QMetaObject::invokeMethod(inputs, "trigger", Qt::DirectConnection, Q_ARG(int, 0)));
    QTRY_COMPARE(log.ofType(Tarn::ProductObservation).size(), qsizetype(1));
    _camera->grab(4);
    QVERIFY(stop(_engine.get()));
    QCOMPARE(log.ofType(Tarn::ProductObservation).size(), qsizetype(2));
}

QTEST_MAIN(TestTarnQualonEngineRuns)
#include "tst_tarnqualonengineruns.moc"
