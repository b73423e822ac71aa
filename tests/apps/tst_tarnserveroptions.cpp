// The engine server's command line: what it takes, in order, and what it refuses.
#include "apps/qualonserver/tarnserveroptions.h"

#include <QTest>

class TestTarnServerOptions : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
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
}

void TestTarnServerOptions::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    TarnServerOptions options;
    QVERIFY(!options.parse(QStringList{"qualonserver"} + args));
    QVERIFY2(options.errorText().contains(message), qPrintable(options.errorText()));
}

QTEST_GUILESS_MAIN(TestTarnServerOptions)
#include "tst_tarnserveroptions.moc"
