// The engine server as a process: a bounded run of a demonstration engine that writes
// its reports into a folder it makes, one as fast as possible that stores every image, a
// run of an engine file and of one damaged in one value, a clean stop on SIGTERM, the
// libraries a running simulator maps, and the exit codes and messages of the runs that
// cannot start.
#include "tests/demo/demotestenvironment.h"

#include "platform/core/registry/jivclassregistry.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
QString serverProgram()
{
    return qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/bin/qualonserver");
}

// Runs the server to its end; returns the exit code, or -1 when it did not end.
int runServer(const QStringList& args, QString* out = nullptr, QString* err = nullptr)
{
    QProcess process;
    // Any free port: tests run side by side.
    process.start(serverProgram(), QStringList{"--listen", "127.0.0.1:0"} + args);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (out)
        *out = QString::fromLocal8Bit(process.readAllStandardOutput());
    if (err)
        *err = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString lastLine(const QString& text)
{
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    return lines.isEmpty() ? QString() : lines.last();
}

// The engine file of a demonstration engine with the given settings, in the folder; an
// empty name when the engine cannot be made or does not take a setting.
QString savedEngine(const QTemporaryDir& dir, const QString& className, const QList<QPair<QByteArray, QVariant>>& settings)
{
    DemoTestEnvironment::setUp();
    std::unique_ptr<JivEngine> engine(JivKeel::createResource<JivEngine>(className));
    if (!engine)
        return QString();
    for (const auto& setting : settings)
        if (!engine->setProperty(setting.first.constData(), setting.second))
            return QString();
    const QString file = dir.filePath(className + QStringLiteral(".jive"));
    engine->save(file, QVariantMap{});
    return file;
}

const QStringList fast{QStringLiteral("-s"), QStringLiteral("imageSource.driver.simulationMode=AsFastAsPossible"),
                       QStringLiteral("-s"), QStringLiteral("imageSource.driver.randomSeed=3")};
} // namespace

class TestQualonServer : public QObject
{
    Q_OBJECT

private slots:
    void boundedRunWritesReports();
    void lengthGivesFrames();
    void asFastAsPossibleStoresEveryImage();
    void defectStormLogsEachRefusalOncePerInterval();
    void farTimeLimitLeavesTheFrames();
    void runsAnEngineFile();
    void damagedEngineFileEndsWithAReason();
    void stopsCleanlyOnTermination();
    void mapsNoClientLibrary();
    void failures_data();
    void failures();
};

void TestQualonServer::boundedRunWritesReports()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/not/yet/there/");
    QString out, err;
    const int code = runServer(fast + QStringList{"--frames", "12", "-s", "imageSource.driver.defectProbability=0.002",
                                                  "-s", "databaseUri=file://" + folder, "TarnPlasticDemoEngine"},
                               &out, &err);
    QCOMPARE(code, 0);
    QVERIFY2(out.contains(QStringLiteral("Running TarnPlasticDemoEngine for 12 frames.")), qPrintable(out));
    // A line per defect with its class, progress lines and the summary naming the folder.
    QVERIFY(out.contains(QRegularExpression(QStringLiteral("defect 1: (Lump|Burnt|Wrinkle|Gel) at "))));
    QVERIFY(out.contains(QStringLiteral("frames 12, products finished 1, defects found")));
    const QString summary = lastLine(out);
    QVERIFY2(summary.startsWith(QStringLiteral("Inspected 2.5 m in 12 frames: ")), qPrintable(summary));
    QVERIFY(summary.endsWith(QStringLiteral("Report files and defect images are in ") + folder + QLatin1Char('.')));
    QVERIFY(QFile::exists(folder + QStringLiteral("index.txt")));
    QCOMPARE(QDir(folder).entryList(QStringList{QStringLiteral("*_defects.txt")}).size(), 1);
}

void TestQualonServer::asFastAsPossibleStoresEveryImage()
{
    // Hundreds of defects as fast as the line can go: the line waits for the image writer
    // rather than drop pictures, so every defect line has its PNG, named by its index.
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QString out, err;
    const int code = runServer(fast + QStringList{"--quiet", "--frames", "200", "-s", "imageSource.driver.defectProbability=0.004",
                                                  "-s", "databaseUri=file://" + folder, "TarnPlasticDemoEngine"},
                               &out, &err);
    QVERIFY2(code == 0, qPrintable(out + err));
    QVERIFY2(!out.contains(QStringLiteral("Not stored")), qPrintable(lastLine(out)));
    QSet<QString> lines;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*_defects.txt")})) {
        QFile file(folder + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty() && !line.startsWith('#'))
                lines.insert(QString::fromLatin1(line.split('\t').value(1)));
    }
    QSet<QString> images;
    QDirIterator pictures(folder + QStringLiteral("images"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (pictures.hasNext())
        images.insert(QFileInfo(pictures.next()).completeBaseName());
    QVERIFY2(lines.size() > 100, qPrintable(QString::number(lines.size())));
    QCOMPARE(images, lines);
}

void TestQualonServer::defectStormLogsEachRefusalOncePerInterval()
{
    // Thresholds that make the material's whole texture a defect: the product's image
    // budget is spent after about 50 frames and every later image is refused. The log
    // says so once per 10 s, and its lines account for every image the summary counts.
    QTemporaryDir dir;
    QString out, err;
    QElapsedTimer ran;
    ran.start();
    const int code = runServer(fast + QStringList{"--quiet", "--frames", "70", "-s", "lowThreshold=1", "-s", "highThreshold=1",
                                                  "-s", "databaseUri=file://" + dir.path() + "/", "TarnPlasticDemoEngine"},
                               &out, &err);
    const qint64 seconds = ran.elapsed() / 1000;
    QVERIFY2(code == 4, qPrintable(out + err));
    const QRegularExpressionMatch summary =
        QRegularExpression(QStringLiteral("Not stored: 0 defects, 0 products, (\\d+) images\\.")).match(lastLine(out));
    QVERIFY2(summary.hasMatch(), qPrintable(lastLine(out)));
    const qint64 lost = summary.captured(1).toLongLong();
    QVERIFY2(lost >= 20, qPrintable(lastLine(out)));
    static const QRegularExpression refusal(
        QStringLiteral("^TarnBase: Too much image data for a product\\.(?: \\((\\d+) images refused since the last such line\\))?$"));
    int lines = 0;
    qint64 told = 0;
    for (const QString& line : err.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = refusal.match(line);
        if (!match.hasMatch())
            continue;
        ++lines;
        told += match.capturedLength(1) > 0 ? match.captured(1).toLongLong() : 1;
    }
    QVERIFY2(lines >= 1 && lines <= 2 + seconds / 10, qPrintable(err));
    QCOMPARE(told, lost);
}

void TestQualonServer::lengthGivesFrames()
{
    // 10 m of frames of 512 lines at 0.4 mm: 49 frames (48.8 rounded up).
    QString out;
    QCOMPARE(runServer(fast + QStringList{"--quiet", "--length", "10", "TarnNonWovenDemoEngine"}, &out), 0);
    QVERIFY2(lastLine(out).startsWith(QStringLiteral("Inspected 10.0 m in 49 frames")), qPrintable(lastLine(out)));
    QVERIFY(!out.contains(QStringLiteral("defect 1:")));
}

void TestQualonServer::farTimeLimitLeavesTheFrames()
{
    // A time limit beyond what milliseconds in 64 bits hold is no limit at all: the run
    // in real time ends after its frames, not at the first look.
    QString out;
    QCOMPARE(runServer(QStringList{"--quiet", "--frames", "3", "--seconds", "1e16", "-s", "imageSource.driver.randomSeed=3",
                                   "TarnPlasticDemoEngine"},
                       &out),
             0);
    QVERIFY2(lastLine(out).startsWith(QStringLiteral("Inspected 0.6 m in 3 frames")), qPrintable(lastLine(out)));
}

void TestQualonServer::runsAnEngineFile()
{
    QTemporaryDir dir;
    const QString file =
        savedEngine(dir, QStringLiteral("TarnGypsumDemoEngine"), {{"imageSource.driver.frameSize", QSize(1024, 256)}});
    QVERIFY(!file.isEmpty());
    QString out;
    QCOMPARE(runServer(fast + QStringList{"--quiet", "--frames", "5", file}, &out), 0);
    QVERIFY(out.contains(QStringLiteral("Running TarnGypsumDemoEngine for 5 frames.")));
    // The archived frame height: 5 frames of 256 lines.
    QVERIFY2(lastLine(out).startsWith(QStringLiteral("Inspected 0.5 m in 5 frames")), qPrintable(lastLine(out)));
}

void TestQualonServer::damagedEngineFileEndsWithAReason()
{
    // One value of the archive changed: the emulator's maximum width (2048) becomes the
    // largest int. The run must end as every failure does, with exit code 1 and a line
    // that says why, never with an abort.
    QTemporaryDir dir;
    const QString file = savedEngine(dir, QStringLiteral("TarnPlasticDemoEngine"), {});
    QVERIFY(!file.isEmpty());
    QFile archive(file);
    QVERIFY(archive.open(QIODevice::ReadWrite));
    QByteArray bytes = archive.readAll();
    // The property's name, its type word and the width, in little-endian words.
    const QByteArray name("maxResolution");
    const qsizetype at = bytes.indexOf(name) + name.size() + 4;
    QVERIFY2(at > name.size() && bytes.mid(at, 8) == QByteArray::fromHex("0008000000040000"),
             "the maximum resolution (2048, 1024) is not where it was stored");
    bytes.replace(at, 4, QByteArray::fromHex("ffffff7f"));
    QVERIFY(archive.seek(0));
    QCOMPARE(archive.write(bytes), bytes.size());
    archive.close();

    QString out;
    QString err;
    QCOMPARE(runServer(fast + QStringList{"--quiet", "--frames", "3", file}, &out, &err), 1);
    QVERIFY2(!err.contains(QStringLiteral("terminate called")), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("maxResolution")), qPrintable(err));
}

void TestQualonServer::stopsCleanlyOnTermination()
{
    QTemporaryDir dir;
    QProcess process;
    process.start(serverProgram(), QStringList{"--listen", "127.0.0.1:0", "--quiet", "-s", "databaseUri=file://" + dir.path() + "/", "TarnPlasticDemoEngine"});
    QVERIFY(process.waitForStarted());
    QByteArray output;
    // Running in real time, once the first progress line is out.
    QTRY_VERIFY_WITH_TIMEOUT((output += process.readAllStandardOutput()).contains("\nframes "), 60000);
    QVERIFY(output.startsWith("Running TarnPlasticDemoEngine.\n"));
    process.terminate();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(output + process.readAllStandardOutput());
    QVERIFY2(lastLine(out).startsWith(QStringLiteral("Inspected ")), qPrintable(out));
    // The product running at the stop is finished and listed.
    QVERIFY2(out.contains(QStringLiteral("products finished 1")), qPrintable(out));
    QFile index(dir.filePath(QStringLiteral("index.txt")));
    QVERIFY(index.open(QIODevice::ReadOnly));
    QCOMPARE(index.readAll().count('\n'), 2);
}

void TestQualonServer::mapsNoClientLibrary()
{
    // The simulator running, every plug-in the server loads is in: none of them may have
    // brought the client's libraries along.
    QTemporaryDir dir;
    QProcess process;
    process.start(serverProgram(), QStringList{"--listen", "127.0.0.1:0", "--quiet", "-s",
                                               "databaseUri=file://" + dir.path() + "/", "TarnPlasticDemoEngine"});
    QVERIFY(process.waitForStarted());
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += process.readAllStandardOutput()).contains("\nframes "), 60000);
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    process.terminate();
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(mapped.contains("libqualondemo.so"), "the simulator's plug-in is not mapped");
    for (const char* library : {"libQt6Widgets.so", "libQt6PrintSupport.so", "libtarngui.so", "libcups.so"})
        QVERIFY2(!mapped.contains(library), library);
}

void TestQualonServer::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("no engine") << QStringList{} << 2 << "No engine given.";
    QTest::newRow("unknown engine") << QStringList{"NoSuchEngine"} << 1 << "Cannot create an instance of NoSuchEngine.";
    QTest::newRow("not an engine") << QStringList{"TarnEdgeDetector"} << 1 << "Cannot create an instance of TarnEdgeDetector.";
    QTest::newRow("missing plug-in") << QStringList{"-p", "nosuchplugin", "TarnPlasticDemoEngine"} << 1
                                     << "Cannot load the plug-in nosuchplugin";
    QTest::newRow("refused setting") << QStringList{"-s", "noSuchProperty=1", "TarnPlasticDemoEngine"} << 1
                                     << "The engine does not take the setting noSuchProperty.";
    // 10^9 km of film at 0.4 mm a line, 512 lines a frame: more frames than the camera counts.
    QTest::newRow("length beyond the frame count") << QStringList{"--length", "1e12", "TarnPlasticDemoEngine"} << 1
                                                   << "The length is too long";
    // Storage that cannot work refuses the start (3), with the URI shown without its
    // password.
    QTest::newRow("database refuses connections")
        << QStringList{"-s", "databaseUri=psql://qualon:s3cret@127.0.0.1:1/tarn", "TarnPlasticDemoEngine"} << 3
        << "Cannot connect to the database psql://qualon@127.0.0.1:1/tarn: ";
    QTest::newRow("database URI that cannot be read")
        << QStringList{"-s", "databaseUri=psql://qualon:s3cret@[::1/tarn", "TarnPlasticDemoEngine"} << 3
        << "The database URI psql://qualon@[::1/tarn cannot be read.";
    QTest::newRow("connection of a host program") << QStringList{"-s", "databaseUri=qt://results/tarn", "TarnPlasticDemoEngine"}
                                                  << 3 << "names a connection of a host program";
    QTest::newRow("no database driver") << QStringList{"-s", "databaseUri=nosuchsql://u@h/tarn", "TarnPlasticDemoEngine"}
                                        << 3 << "No database driver for the database URI nosuchsql://u@h/tarn.";
    // Not even root can make a folder below a file, or write a file into /proc.
    QTest::newRow("report folder below a file")
        << QStringList{"-s", "databaseUri=file://" + qEnvironmentVariable("QUALON_SOURCE_DIR") + "/README.md/reports/",
                       "TarnPlasticDemoEngine"}
        << 3 << "Cannot make the report folder";
    QTest::newRow("report folder that takes no files") << QStringList{"-s", "databaseUri=file:///proc/", "TarnPlasticDemoEngine"}
                                                       << 3 << "Cannot write in the report folder /proc/";
    // Camera settings with which no frame would come are refused by the start check.
    QTest::newRow("no frame buffer") << QStringList{"-s", "imageSource.driver.frameBufferCount=0", "TarnPlasticDemoEngine"}
                                     << 1 << "Cannot start the engine: frameBufferCount is 0";
    QTest::newRow("one frame buffer") << QStringList{"-s", "imageSource.driver.frameBufferCount=1", "TarnPlasticDemoEngine"}
                                      << 1 << "the camera needs at least 2 frame buffers.";
    QTest::newRow("no trigger rate") << QStringList{"--frames", "3", "-s", "imageSource.driver.triggerRate=0", "TarnPlasticDemoEngine"}
                                     << 1 << "Cannot start the engine: triggerRate is 0";
    QTest::newRow("missing settings file") << QStringList{"--settings", "/no/such/server.settings", "TarnPlasticDemoEngine"}
                                           << 2 << "Cannot read the settings file /no/such/server.settings";
    QTest::newRow("damaged engine file") << QStringList{qEnvironmentVariable("QUALON_SOURCE_DIR") + QStringLiteral("/tests/apps/tst_qualonserver.cpp")} << 1 << "Cannot load the engine file";
}

void TestQualonServer::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    QString err;
    QCOMPARE(runServer(args, nullptr, &err), code);
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY(!err.contains("s3cret"));
}

QTEST_GUILESS_MAIN(TestQualonServer)
#include "tst_qualonserver.moc"
