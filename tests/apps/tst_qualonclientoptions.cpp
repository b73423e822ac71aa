// The client program refuses what it cannot use before it opens a window: a configuration
// that is missing, a folder, not text, not INI or names nothing, and "-l" without a
// language. Each ends with exit code 2 and says why on standard error.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

class TestQualonClientOptions : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _folder;

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = _folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(bytes);
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(_folder.isValid()); }

    void unusableStartsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QByteArray noise(4096, '\0');
        QRandomGenerator generator(17);
        for (char& byte : noise)
            byte = char(generator.bounded(256));
        const QString random = writeFile(QStringLiteral("random.ini"), noise);
        const QString nothing = writeFile(QStringLiteral("nothing.ini"), "; only a comment\ncolour=blue\n");
        QTest::newRow("missing file") << QStringList{"--config", _folder.filePath("none.ini")} << "there is no file";
        QTest::newRow("a folder") << QStringList{"--config", _folder.path()} << "is not a file";
        QTest::newRow("random bytes") << QStringList{"--config", random} << "not a configuration file";
        QTest::newRow("names nothing") << QStringList{"--config", nothing} << "names no plug-ins";
        QTest::newRow("-l last") << QStringList{"-l"} << "-l needs a language";
        QTest::newRow("-l last after an address") << QStringList{"127.0.0.1", "-l"} << "-l needs a language";
    }
    void unusableStartsAreRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Should the program go on after all, it must not need a display to show it.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _folder.filePath(QStringLiteral("settings")));
        client.setProcessEnvironment(environment);
        client.start(qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/bin/qualonclient"), arguments);
        QVERIFY(client.waitForStarted(10000));
        if (!client.waitForFinished(20000)) {
            client.kill();
            client.waitForFinished();
            QFAIL("the client started instead of refusing");
        }
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        const QString error = QString::fromLocal8Bit(client.readAllStandardError());
        QVERIFY2(error.contains(said), qPrintable(error));
        QCOMPARE(client.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TestQualonClientOptions)
#include "tst_qualonclientoptions.moc"
