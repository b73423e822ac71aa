// The engine server as a process storing in a real PostgreSQL server (PostgresTestServer):
// the summary and the exit code are decided once the database writer has stored what it
// queued or given up on it. A database stopped before the end of a run gives exit code 4
// and the loss in the summary; a slow one that keeps taking rows is waited for until all
// is stored; a database that cannot be used at the start is refused with that alone, and
// so is a store a remote client writes that the server could not use: one it cannot
// reach, and one it reaches that the writer cannot store in (another driver, a database
// without the result tables or with one of them short of a column). A store a client
// switches to keeps what the operator set for its kind (the image server), and the report
// folder the server serves follows the store.
#include "tests/support/nginxwebdavserver.h"
#include "tests/support/postgrestestserver.h"
#include "tests/platform/remote/remotetestclient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

QString serverProgram()
{
    return qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/bin/qualonserver");
}

QString lastLine(const QString& text)
{
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    return lines.isEmpty() ? QString() : lines.last();
}

// The port the engine server says it serves at, 0 when it does not say so within a minute.
quint16 servingPort(QProcess& process)
{
    static const QRegularExpression serving(QStringLiteral("Serving the engine at tcp://127\\.0\\.0\\.1:(\\d+)/tarn/"));
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
        const QRegularExpressionMatch match = serving.match(QString::fromUtf8(out));
        if (match.hasMatch())
            return quint16(match.captured(1).toUInt());
    }
    return 0;
}

// Writes the engine's databaseUri and waits for the answer as long as a stop and start
// of the line may take.
JivRemoteMessage writeStore(RemoteTestClient& client, const QString& uri)
{
    static quint32 id = 1000000;
    JivRemoteMessage request = RemoteTestClient::message(JivRemoteMessage::Set, ++id, "/tarn/", "databaseUri");
    request.values = {uri};
    client.send(request);
    return client.receive(60000);
}

} // namespace

class TestQualonServerDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void databaseStoppedBeforeTheEnd();
    void slowDatabaseIsWaitedFor();
    void unusableDatabaseIsRefusedAtOnce();
    void storeTheWriterCannotUseIsRefusedAtTheStart_data();
    void storeTheWriterCannotUseIsRefusedAtTheStart();
    void remoteStoreThatCannotBeUsedIsRefused();
    void remoteSwitchKeepsTheImageServerAndTheServedFolder();

private:
    // The plastic film simulator with defects in most frames, storing rows in the
    // test's database and their images on the test's image server.
    QStringList engineArguments(int drainTimeoutMs) const { return engineArguments(drainTimeoutMs, _database.uri(_name)); }
    QStringList engineArguments(int drainTimeoutMs, const QString& uri) const;
    // Databases the writer cannot store in: none of the result tables, one table or one
    // column less than the schema.
    QString emptyDatabase();
    QString databaseWithout(const QString& sql);
    // A database with the result tables and its folder on the image server.
    bool createResultDatabase(const QString& name);
    // A line in real time for ten minutes, storing in the test's database: the port it
    // serves at, 0 when it does not serve.
    quint16 startServingLine(QProcess& process);
    // Ends the line as a termination signal does: everything stored, exit code 0.
    void endLineCleanly(QProcess& process);
    int storedRows(const char* table) { return storedRows(_name, table); }
    int storedRows(const QString& database, const char* table);

    PostgresTestServer _database;
    NginxWebDavServer _images;
    QString _name;
    int _serial = 0;
};

void TestQualonServerDatabase::initTestCase()
{
    if (!PostgresTestServer::isAvailable())
        QSKIP("PostgreSQL 15 server binaries are not installed");
    QVERIFY2(_database.start(), qPrintable(_database.errorString()));
    if (NginxWebDavServer::executable().isEmpty())
        QSKIP("nginx with the DAV module is not installed");
    QVERIFY2(_images.start(), qPrintable(_images.errorString()));
}

void TestQualonServerDatabase::init()
{
    if (!_database.isRunning())
        QVERIFY2(_database.start(), qPrintable(_database.errorString()));
    _name = QStringLiteral("results%1").arg(++_serial);
    QVERIFY2(createResultDatabase(_name), qPrintable(_database.errorString()));
}

bool TestQualonServerDatabase::createResultDatabase(const QString& name)
{
    const QString script = qEnvironmentVariable("QUALON_SOURCE_DIR") + QStringLiteral("/scripts/create-result-database.sh");
    return _database.createDatabase(name) && _database.runClient(QStringLiteral("bash"), {script, _database.uri(name)})
           && QDir(_images.rootPath()).mkpath(name);
}

QString TestQualonServerDatabase::emptyDatabase()
{
    const QString name = _name + QStringLiteral("empty");
    return _database.createDatabase(name) ? _database.uri(name) : QString();
}

QString TestQualonServerDatabase::databaseWithout(const QString& sql)
{
    const QString name = _name + QStringLiteral("without%1").arg(++_serial);
    return createResultDatabase(name) && _database.runSql(name, sql) ? _database.uri(name) : QString();
}

QStringList TestQualonServerDatabase::engineArguments(int drainTimeoutMs, const QString& uri) const
{
    QStringList arguments{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--quiet")};
    for (const QString& setting : {QStringLiteral("imageSource.driver.randomSeed=3"),
                                   QStringLiteral("imageSource.driver.defectProbability=0.002"),
                                   QStringLiteral("databaseUri=") + uri,
                                   QStringLiteral("databaseWriter.imageServerPort=%1").arg(_images.port()),
                                   QStringLiteral("databaseWriter.drainTimeout=%1").arg(drainTimeoutMs)})
        arguments << QStringLiteral("-s") << setting;
    return arguments;
}

quint16 TestQualonServerDatabase::startServingLine(QProcess& process)
{
    process.start(serverProgram(), engineArguments(500) + QStringList{"--seconds", "600", "TarnPlasticDemoEngine"});
    return process.waitForStarted() ? servingPort(process) : 0;
}

void TestQualonServerDatabase::endLineCleanly(QProcess& process)
{
    process.terminate();
    QVERIFY(process.waitForFinished(60000));
    const QString rest = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(process.exitCode() == 0, qPrintable(rest + err));
    QVERIFY2(!lastLine(rest).contains(QStringLiteral("Not stored")), qPrintable(rest));
}

int TestQualonServerDatabase::storedRows(const QString& database, const char* table)
{
    QString count;
    if (!_database.runSql(database, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)), &count))
        return -1;
    return count.trimmed().toInt();
}

void TestQualonServerDatabase::databaseStoppedBeforeTheEnd()
{
    // In real time for 4 s; the database goes once the product has its row.
    QProcess process;
    process.start(serverProgram(), engineArguments(500)
                                       + QStringList{"--seconds", "4", "TarnPlasticDemoEngine"});
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(storedRows("product") > 0, 30000);
    QVERIFY2(_database.stop(), qPrintable(_database.errorString()));
    QVERIFY(process.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 4, qPrintable(out + err));

    // At least the product running at the end had no row to finish in.
    const QString summary = lastLine(out);
    const QRegularExpression notStored(QStringLiteral(" Not stored: (\\d+) defects, (\\d+) products, 0 images\\.$"));
    const QRegularExpressionMatch match = notStored.match(summary);
    QVERIFY2(match.hasMatch(), qPrintable(summary));
    QVERIFY2(match.captured(2).toInt() >= 1, qPrintable(summary));
    QVERIFY2(err.contains(QStringLiteral("Results were not stored: %1 defects, %2 products, 0 images.")
                              .arg(match.captured(1), match.captured(2))),
             qPrintable(err));
}

void TestQualonServerDatabase::slowDatabaseIsWaitedFor()
{
    // Every insert of defects takes 1.2 s, while most of the run's defects come in its
    // last two seconds (in real time, 4 frames a second): at the end of the run the
    // writer holds work for seconds, more than its drain timeout of 2 s, and the database
    // never stops taking it for that long.
    QVERIFY2(_database.runSql(_name, QStringLiteral(
                 "CREATE FUNCTION slow() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN PERFORM pg_sleep(1.2); RETURN NULL; "
                 "END$$; CREATE TRIGGER slow AFTER INSERT ON defect FOR EACH STATEMENT EXECUTE FUNCTION slow()")),
             qPrintable(_database.errorString()));
    QProcess process;
    process.start(serverProgram(), engineArguments(2000)
                                       + QStringList{"--frames", "40", "TarnPlasticDemoEngine"});
    QVERIFY(process.waitForStarted());
    QVERIFY(process.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 0, qPrintable(out + err));
    // It waited longer than the drain timeout, and every defect found is stored.
    QVERIFY2(out.contains(QStringLiteral("Storing the last results ...")), qPrintable(out));
    const QString summary = lastLine(out);
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("in 40 frames: (\\d+) defects")).match(summary);
    QVERIFY2(match.hasMatch(), qPrintable(summary));
    QVERIFY2(!summary.contains(QStringLiteral("Not stored")), qPrintable(summary));
    QCOMPARE(storedRows("defect"), match.captured(1).toInt());
}

void TestQualonServerDatabase::unusableDatabaseIsRefusedAtOnce()
{
    QVERIFY2(_database.stop(), qPrintable(_database.errorString()));
    // A writer that waited out its drain timeout for what it queued while being set up
    // would keep the process for a minute.
    QProcess process;
    process.start(serverProgram(), engineArguments(60000) + QStringList{"TarnPlasticDemoEngine"});
    QVERIFY(process.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 3);
    // The refusal, and nothing of results that were never there to store.
    QVERIFY2(err.contains(QStringLiteral("Cannot connect to the database ") + _database.uri(_name)), qPrintable(err));
    QVERIFY2(!err.contains(QStringLiteral("did not take")) && !err.contains(QStringLiteral("Not stored"))
                 && !err.contains(QStringLiteral("took nothing")),
             qPrintable(err));
}

void TestQualonServerDatabase::storeTheWriterCannotUseIsRefusedAtTheStart_data()
{
    QTest::addColumn<int>("store");
    QTest::addColumn<QString>("reason");
    // The store is made in the test function, where the database of the row exists.
    QTest::newRow("database without the result tables")
        << 0 << "lacks what the database writer stores in: the tables product, defect, defect_measurement, "
                "defect_class_defect, product_measurement, product_class_product, measurement_info, defect_class, "
                "product_class.";
    QTest::newRow("a result table missing") << 1 << "lacks what the database writer stores in: the table product_class.";
    QTest::newRow("a column missing") << 2 << "lacks what the database writer stores in: the column defect.detect_time.";
    QTest::newRow("another database driver")
        << 3 << "No database driver for the database URI sqlite://localhost/x.db. The database writer stores only in "
                "PostgreSQL (\"psql://\").";
    // The writer's scheme is "psql" as written; Qt's driver name would take this one too.
    QTest::newRow("the PostgreSQL scheme in capitals") << 4 << "No database driver for the database URI PSQL://";
}

void TestQualonServerDatabase::storeTheWriterCannotUseIsRefusedAtTheStart()
{
    QFETCH(int, store);
    QFETCH(QString, reason);
    const std::function<QString()> uris[] = {
        [this] { return emptyDatabase(); },
        [this] { return databaseWithout(QStringLiteral("DROP TABLE product_class")); },
        [this] { return databaseWithout(QStringLiteral("ALTER TABLE defect DROP COLUMN detect_time")); },
        [] { return QStringLiteral("sqlite://localhost/x.db"); },
        [this] { return QStringLiteral("PSQL://postgres@127.0.0.1:%1/%2").arg(_database.port()).arg(_name); },
    };
    const QString uri = uris[store]();
    QVERIFY2(!uri.isEmpty(), qPrintable(_database.errorString()));
    // Refused before the run: a run would go ahead and store nothing (exit code 4).
    QProcess process;
    process.start(serverProgram(), engineArguments(60000, uri) + QStringList{"--frames", "20", "TarnPlasticDemoEngine"});
    QVERIFY(process.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(process.exitCode() == 3, qPrintable(out + err));
    QVERIFY2(err.contains(reason), qPrintable(err));
    QVERIFY2(!out.contains(QStringLiteral("Inspected")) && !err.contains(QStringLiteral("Not stored")), qPrintable(out + err));
}

void TestQualonServerDatabase::remoteStoreThatCannotBeUsedIsRefused()
{
    QProcess process;
    const quint16 port = startServingLine(process);
    QVERIFY(port > 0);
    RemoteTestClient client(port);
    const QString inUse = _database.uri(_name);
    QTRY_VERIFY_WITH_TIMEOUT(storedRows("product") > 0, 30000);

    const struct
    {
        QString uri;
        QString reason;
    } unusable[] = {
        {QStringLiteral("psql://postgres@[::1/tarn"), QStringLiteral("The database URI psql://postgres@[::1/tarn cannot be read.")},
        {QStringLiteral("qt://line/tarn"), QStringLiteral("names a connection of a host program")},
        {QStringLiteral("nosuch://postgres@127.0.0.1/tarn"), QStringLiteral("No database driver")},
        {QStringLiteral("psql://postgres:s3cret@127.0.0.1:%1/absent").arg(_database.port()),
         QStringLiteral("Cannot connect to the database psql://postgres@127.0.0.1:%1/absent: ").arg(_database.port())},
        {QStringLiteral("file://"), QStringLiteral("Cannot make the report folder .")},
        // Stores the server reaches but the writer cannot store in.
        {emptyDatabase(), QStringLiteral("lacks what the database writer stores in: the tables product, ")},
        {databaseWithout(QStringLiteral("ALTER TABLE product DROP COLUMN code")),
         QStringLiteral("lacks what the database writer stores in: the column product.code.")},
        {QStringLiteral("sqlite://localhost/x.db"),
         QStringLiteral("No database driver for the database URI sqlite://localhost/x.db. The database writer stores only "
                        "in PostgreSQL")},
    };
    for (const auto& store : unusable) {
        const JivRemoteMessage reply = writeStore(client, store.uri);
        QCOMPARE(reply.kind, JivRemoteMessage::Error);
        QVERIFY2(reply.text.contains(store.reason), qPrintable(reply.text));
        QVERIFY2(!reply.text.contains(QStringLiteral("s3cret")), qPrintable(reply.text));
        QCOMPARE(client.ask(JivRemoteMessage::Get, "/tarn/", "databaseUri").values.value(0).toString(), inUse);
    }
    // The line goes on storing where it did.
    const int defects = storedRows("defect");
    QTRY_VERIFY_WITH_TIMEOUT(storedRows("defect") > defects, 60000);

    // A store it can use is taken: report files in a folder that the check makes (a new
    // database writer would send its images to the image server's default port).
    QTemporaryDir reports;
    const QString folder = reports.path() + QStringLiteral("/line/");
    QCOMPARE(writeStore(client, QStringLiteral("file://") + folder).kind, JivRemoteMessage::Reply);
    QCOMPARE(client.ask(JivRemoteMessage::Get, "/tarn/", "databaseUri").values.value(0).toString(), "file://" + folder);
    const auto defectLines = [&folder] {
        qint64 bytes = 0;
        for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*_defects.txt")}, QDir::Files))
            bytes += file.size();
        return bytes;
    };
    QTRY_VERIFY_WITH_TIMEOUT(defectLines() > 0, 60000);

    endLineCleanly(process);
    // The stop ended the product in the new folder.
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("index.txt")));
}

void TestQualonServerDatabase::remoteSwitchKeepsTheImageServerAndTheServedFolder()
{
    // The server's image server is the test's, not the default port: a writer made for the
    // next database must send its pictures there too.
    const QString next = _name + QStringLiteral("next");
    QVERIFY2(createResultDatabase(next), qPrintable(_database.errorString()));
    QProcess process;
    const quint16 port = startServingLine(process);
    QVERIFY(port > 0);
    RemoteTestClient client(port);
    QTRY_VERIFY_WITH_TIMEOUT(storedRows("product") > 0, 30000);

    const auto pictures = [this](const QString& database) {
        QStringList found;
        QDirIterator it(_images.rootPath() + QLatin1Char('/') + database, {QStringLiteral("*.png")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found.size();
    };
    QCOMPARE(writeStore(client, _database.uri(next)).kind, JivRemoteMessage::Reply);
    QTRY_VERIFY_WITH_TIMEOUT(storedRows(next, "defect") > 0, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(pictures(next) > 0, 20000);
    // Nothing is served as report files while the store is a database.
    QCOMPARE(client.ask(JivRemoteMessage::FileExists, "/data/reports/index.txt").kind, JivRemoteMessage::Error);

    // Then report files: the server serves the new folder, once a product has ended there.
    QTemporaryDir reports;
    const QString folder = reports.path() + QStringLiteral("/line/");
    QCOMPARE(writeStore(client, QStringLiteral("file://") + folder).kind, JivRemoteMessage::Reply);
    const JivRemoteMessage none = client.ask(JivRemoteMessage::FileExists, "/data/reports/index.txt");
    QCOMPARE(none.kind, JivRemoteMessage::Reply);
    QCOMPARE(none.number, qint64(0));
    QVERIFY(QFile(folder + QStringLiteral("index.txt")).open(QIODevice::WriteOnly));
    QCOMPARE(client.ask(JivRemoteMessage::FileExists, "/data/reports/index.txt").number, qint64(1));

    endLineCleanly(process);
}

QTEST_GUILESS_MAIN(TestQualonServerDatabase)
#include "tst_qualonserverdatabase.moc"
