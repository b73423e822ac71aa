// The engine server as a process storing in a real PostgreSQL server (PostgresTestServer):
// the summary and the exit code are decided once the database writer has stored what it
// queued or given up on it. A database stopped before the end of a run gives exit code 4
// and the loss in the summary; a slow one that keeps taking rows is waited for until all
// is stored; a database that cannot be used at the start is refused with that alone.
#include "tests/support/nginxwebdavserver.h"
#include "tests/support/postgrestestserver.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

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

private:
    // The plastic film simulator with defects in most frames, storing rows in the
    // test's database and their images on the test's image server.
    QStringList engineArguments(int drainTimeoutMs) const;
    int storedRows(const char* table);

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
    QVERIFY2(_database.createDatabase(_name), qPrintable(_database.errorString()));
    const QString script = qEnvironmentVariable("QUALON_SOURCE_DIR") + QStringLiteral("/scripts/create-result-database.sh");
    QVERIFY2(_database.runClient(QStringLiteral("bash"), {script, _database.uri(_name)}), qPrintable(_database.errorString()));
    QVERIFY(QDir(_images.rootPath()).mkpath(_name));
}

QStringList TestQualonServerDatabase::engineArguments(int drainTimeoutMs) const
{
    QStringList arguments{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--quiet")};
    for (const QString& setting : {QStringLiteral("imageSource.driver.randomSeed=3"),
                                   QStringLiteral("imageSource.driver.defectProbability=0.002"),
                                   QStringLiteral("databaseUri=") + _database.uri(_name),
                                   QStringLiteral("databaseWriter.imageServerPort=%1").arg(_images.port()),
                                   QStringLiteral("databaseWriter.drainTimeout=%1").arg(drainTimeoutMs)})
        arguments << QStringLiteral("-s") << setting;
    return arguments;
}

int TestQualonServerDatabase::storedRows(const char* table)
{
    QString count;
    if (!_database.runSql(_name, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)), &count))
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

QTEST_GUILESS_MAIN(TestQualonServerDatabase)
#include "tst_qualonserverdatabase.moc"
