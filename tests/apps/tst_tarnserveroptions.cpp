// The engine server's command line: what it takes, in order, and what it refuses.
#include "apps/qualonserver/tarnserveroptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTarnServerOptions : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void settingsFiles_data();
    void settingsFiles();
};

using Settings = QList<QPair<QByteArray, QString>>;

void TestTarnServerOptions::accepted_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("plugins");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<double>("metres");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("quiet");

    const QStringList defaults = TarnServerOptions::defaultPlugins();
    QTest::newRow("engine only") << QStringList{"TarnPlasticDemoEngine"} << "TarnPlasticDemoEngine" << defaults
                                 << Settings{} << qint64(0) << 0.0 << 0.0 << false;
    QTest::newRow("settings in order, values with '='")
        << QStringList{"-s", "databaseUri=file:///tmp/a=b/", "--set", "imageSource.driver.gain=0.7", "E"} << "E"
        << defaults
        << Settings{{"databaseUri", "file:///tmp/a=b/"}, {"imageSource.driver.gain", "0.7"}} << qint64(0) << 0.0
        << 0.0 << false;
    QTest::newRow("empty value") << QStringList{"-s", "systemName=", "E"} << "E" << defaults
                                 << Settings{{"systemName", ""}} << qint64(0) << 0.0 << 0.0 << false;
    QTest::newRow("own plug-ins") << QStringList{"-p", "jivops", "--plugin", "/x/libqualon.so", "E"} << "E"
                                  << QStringList{"jivops", "/x/libqualon.so"} << Settings{} << qint64(0) << 0.0
                                  << 0.0 << false;
    QTest::newRow("most frames") << QStringList{"--frames", "2147483647", "E"} << "E" << defaults << Settings{}
                                 << qint64(2147483647) << 0.0 << 0.0 << false;
    QTest::newRow("stop conditions") << QStringList{"--frames", "12", "--length", "2.5", "--seconds", "30", "--quiet", "E"}
                                     << "E" << defaults << Settings{} << qint64(12) << 2.5 << 30.0 << true;
    QTest::newRow("engine file") << QStringList{"/tmp/line 3.jive"} << "/tmp/line 3.jive" << defaults << Settings{}
                                 << qint64(0) << 0.0 << 0.0 << false;
}

void TestTarnServerOptions::accepted()
{
    QFETCH(QStringList, args);
    QFETCH(QString, engine);
    QFETCH(QStringList, plugins);
    QFETCH(Settings, settings);
    QFETCH(qint64, frames);
    QFETCH(double, metres);
    QFETCH(double, seconds);
    QFETCH(bool, quiet);
    TarnServerOptions options;
    QVERIFY2(options.parse(QStringList{"qualonserver"} + args), qPrintable(options.errorText()));
    QCOMPARE(options.engine, engine);
    QCOMPARE(options.plugins, plugins);
    QCOMPARE(options.settings, settings);
    QCOMPARE(options.frames, frames);
    QCOMPARE(options.metres, metres);
    QCOMPARE(options.seconds, seconds);
    QCOMPARE(options.quiet, quiet);
}

void TestTarnServerOptions::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no engine") << QStringList{} << "No engine given.";
    QTest::newRow("two engines") << QStringList{"A", "B"} << "Give one engine only.";
    QTest::newRow("setting without '='") << QStringList{"-s", "databaseUri", "E"} << "name=value";
    QTest::newRow("setting without name") << QStringList{"-s", "=3", "E"} << "name=value";
    QTest::newRow("frames not a number") << QStringList{"--frames", "many", "E"} << "frame count";
    QTest::newRow("no frames") << QStringList{"--frames", "0", "E"} << "frame count";
    // Frames are counted in an int; a larger count must not wrap into another limit.
    QTest::newRow("frames beyond an int") << QStringList{"--frames", "2147483648", "E"} << "at most 2147483647";
    QTest::newRow("frames far beyond an int") << QStringList{"--frames", "1e300", "E"} << "at most 2147483647";
    QTest::newRow("negative length") << QStringList{"--length", "-5", "E"} << "length";
    QTest::newRow("infinite time") << QStringList{"--seconds", "inf", "E"} << "time";
    QTest::newRow("unknown option") << QStringList{"--bogus", "E"} << "bogus";
    QTest::newRow("missing settings file") << QStringList{"--settings", "/no/such/server.settings", "E"}
                                           << "Cannot read the settings file /no/such/server.settings";
}

void TestTarnServerOptions::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    TarnServerOptions options;
    QVERIFY(!options.parse(QStringList{"qualonserver"} + args));
    QVERIFY2(options.errorText().contains(message), qPrintable(options.errorText()));
}

// Settings files keep passwords off the command line: name=value lines, blank lines and
// "#" comments skipped, Windows line ends taken, values as written; their settings come
// before the --set ones. A line that is no setting is named by its number only.
void TestTarnServerOptions::settingsFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("more");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("error");
    QTest::newRow("lines, comments and blanks")
        << QByteArray("# where the results go\n\ndatabaseUri=psql://qualon:s3cret word@db.local/tarn\r\n"
                      "  imageSource.driver.gain =0.7\n   \n")
        << QStringList{}
        << Settings{{"databaseUri", "psql://qualon:s3cret word@db.local/tarn"}, {"imageSource.driver.gain", "0.7"}}
        << "";
    QTest::newRow("before the --set ones") << QByteArray("systemName=from the file") << QStringList{"-s", "systemName=B"}
                                           << Settings{{"systemName", "from the file"}, {"systemName", "B"}} << "";
    QTest::newRow("empty file") << QByteArray() << QStringList{} << Settings{} << "";
    QTest::newRow("line without '='") << QByteArray("systemName=A\npsql://qualon:s3cret@db/tarn\n") << QStringList{}
                                      << Settings{} << "line 2: a setting must read name=value.";
    QTest::newRow("line without name") << QByteArray(" =s3cret\n") << QStringList{} << Settings{}
                                       << "line 1: a setting must read name=value.";
}

void TestTarnServerOptions::settingsFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, more);
    QFETCH(Settings, settings);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString fileName = dir.filePath("server.settings");
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    TarnServerOptions options;
    const bool parsed = options.parse(QStringList{"qualonserver", "--settings", fileName} + more + QStringList{"E"});
    if (error.isEmpty()) {
        QVERIFY2(parsed, qPrintable(options.errorText()));
        QCOMPARE(options.settings, settings);
        return;
    }
    QVERIFY(!parsed);
    QCOMPARE(options.errorText(), fileName + ", " + error);
    QVERIFY(!options.errorText().contains("s3cret"));
}

QTEST_GUILESS_MAIN(TestTarnServerOptions)
#include "tst_tarnserveroptions.moc"
