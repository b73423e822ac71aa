// The engine server's memory under settings that ask for much of it: the plastic film
// simulator in its own process, its address space limited to 1 GiB beyond what it maps
// once it runs (prlimit), driven by a
// remote client through a scripted mix of writes that restart the engine, joining
// distances that join everything, thresholds that mark every frame and windows of every
// size. The server must live through all of it, come back near the memory it started
// with once the sound values return, and end its run with a summary.
//
// QUALON_MEMORY_SECONDS (default 60) sets how long the mix runs, for longer runs by hand,
// QUALON_MEMORY_STEPS which of its steps run.
#include "platform/core/jivexception.h"
#include "platform/remote/jivremoteqobject.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr qint64 addressSpaceLimit = qint64(1) << 30;

// A size of a process's status in /proc ("VmRSS:", "VmSize:"), -1 when it cannot be read.
qint64 statusBytes(qint64 pid, const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

qint64 residentBytes(qint64 pid)
{
    return statusBytes(pid, "VmRSS:");
}

qint64 mappedBytes(qint64 pid)
{
    return statusBytes(pid, "VmSize:");
}

// One step of the mix: engine settings written together, then a restart.
struct Step
{
    const char* what;
    QList<QPair<QByteArray, QVariant>> settings;
};

} // namespace

class TestQualonServerMemory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void boundedWhateverTheSettings();

private:
    // Writes a setting (one the engine refuses is no failure: a value refused is memory
    // not asked for).
    void write(const QByteArray& name, const QVariant& value);
    void restart();
    qint64 settledResidentBytes();

    QTemporaryDir _reports;
    QProcess _server;
    std::unique_ptr<JivRemoteQObject<QObject>> _engine;
    QSize _frameSize;
};

void TestQualonServerMemory::initTestCase()
{
    QVERIFY(_reports.isValid());
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("The sanitizers' shadow memory needs more address space than the limit leaves.");
#endif
    _server.setProcessChannelMode(QProcess::SeparateChannels);
    _server.start(qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/bin/qualonserver"),
                  {"--listen", "127.0.0.1:0", "--quiet", "--seconds", "900", "-s",
                   "databaseUri=file://" + _reports.path() + "/",
                   // A defect every 500 lines: fragments enough to join across frames.
                   "-s", "imageSource.driver.defectProbability=0.002", "TarnPlasticDemoEngine"});
    QVERIFY(_server.waitForStarted());
    static const QRegularExpression serving(QStringLiteral("Serving the engine at (tcp://127\\.0\\.0\\.1:\\d+)/tarn/"));
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT(serving.match(QString::fromUtf8(output += _server.readAllStandardOutput())).hasMatch(), 60000);
    // Running: from now on it may map at most 1 GiB more than it has (its threads have
    // reserved their stacks and allocator arenas by now).
    const qint64 mapped = mappedBytes(_server.processId());
    QVERIFY(mapped > 0);
    QCOMPARE(QProcess::execute(QStringLiteral("prlimit"), {QStringLiteral("--pid"), QString::number(_server.processId()),
                                                           QStringLiteral("--as=%1").arg(mapped + addressSpaceLimit)}),
             0);
    _engine = std::make_unique<JivRemoteQObject<QObject>>(serving.match(QString::fromUtf8(output)).captured(1) + "/tarn/");
    _engine->setMaxFailureCount(0);
    _frameSize = _engine->property("frameSize").toSize();
    QVERIFY(_frameSize.isValid());
}

void TestQualonServerMemory::cleanupTestCase()
{
    _engine.reset();
    if (_server.state() != QProcess::NotRunning) {
        _server.kill();
        _server.waitForFinished();
    }
}

void TestQualonServerMemory::write(const QByteArray& name, const QVariant& value)
{
    QVERIFY2(_server.state() == QProcess::Running, qPrintable(QString::fromLocal8Bit(_server.readAllStandardError())));
    try {
        _engine->setProperty(name.constData(), value);
    } catch (const JivException&) {
        // Refused with its reason: the setting stays as it was.
    }
}

void TestQualonServerMemory::restart()
{
    // The frame size written with its own value: the engine stops and starts again.
    write("frameSize", _frameSize);
}

qint64 TestQualonServerMemory::settledResidentBytes()
{
    // The lowest of a few samples: a frame in flight is no memory kept.
    qint64 lowest = -1;
    for (int i = 0; i < 6; ++i) {
        QTest::qWait(500);
        const qint64 now = residentBytes(_server.processId());
        lowest = lowest < 0 ? now : qMin(lowest, now);
    }
    return lowest;
}

void TestQualonServerMemory::boundedWhateverTheSettings()
{
    const QList<QPair<QByteArray, QVariant>> sound{{"joiningDistance", 10.0},
                                                   {"thresholdingWindowSize", QSize(5, -1)},
                                                   {"lowThreshold", 0.9},
                                                   {"highThreshold", 5.0}};
    for (const auto& setting : sound)
        QCOMPARE(_engine->property(setting.first.constData()), setting.second);
    // Warmed up: a few restarts with the sound values.
    for (int i = 0; i < 3; ++i) {
        restart();
        QTest::qWait(1000);
    }
    const qint64 start = settledResidentBytes();

    const std::vector<Step> steps{
        {"everything joined", {{"joiningDistance", 1e300}}},
        {"everything joined at an operator's distance", {{"joiningDistance", 10000.0}}},
        {"fixed levels", {{"thresholdingWindowSize", QSize(0, 0)}}},
        {"a defect in every frame, dark", {{"lowThreshold", 1e300}}},
        {"a defect in every frame, bright", {{"lowThreshold", 0.9}, {"highThreshold", -1e300}}},
        {"the smallest window", {{"thresholdingWindowSize", QSize(1, 1)}, {"highThreshold", 1.0}}},
        {"a window as large as the camera's image", {{"thresholdingWindowSize", QSize(2048, 1024)}}},
        {"a window larger than the camera's image (refused)", {{"thresholdingWindowSize", QSize(1 << 30, 1 << 30)}}},
        {"everything joined, every frame marked",
         {{"joiningDistance", 1e300}, {"thresholdingWindowSize", QSize(0, 0)}, {"lowThreshold", 1e300}}},
    };
    const int seconds = qEnvironmentVariableIsSet("QUALON_MEMORY_SECONDS")
                            ? qEnvironmentVariableIntValue("QUALON_MEMORY_SECONDS")
                            : 60;
    // QUALON_MEMORY_STEPS (indices, "0,3") runs only some of the steps, for runs by hand.
    std::vector<Step> chosen;
    for (const QString& index : qEnvironmentVariable("QUALON_MEMORY_STEPS").split(QLatin1Char(','), Qt::SkipEmptyParts))
        chosen.push_back(steps.at(size_t(index.toInt()) % steps.size()));
    if (chosen.empty())
        chosen = steps;
    qint64 highest = start;
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; clock.elapsed() < seconds * 1000; ++round) {
        const Step& step = chosen.at(size_t(round) % chosen.size());
        for (const auto& setting : step.settings)
            write(setting.first, setting.second);
        for (int i = 0; i < 2 && !QTest::currentTestFailed(); ++i) {
            restart();
            QTest::qWait(1000);
            highest = qMax(highest, residentBytes(_server.processId()));
        }
        for (const auto& setting : sound)
            write(setting.first, setting.second);
        if (QTest::currentTestFailed())
            return;
        qInfo("%s: %lld MiB resident, at most %lld MiB so far", step.what, residentBytes(_server.processId()) >> 20,
              highest >> 20);
    }

    // Sound values back: what the mix took is given back.
    restart();
    QTest::qWait(3000);
    const qint64 end = settledResidentBytes();
    qInfo("Resident %lld MiB at the start, at most %lld MiB, %lld MiB at the end.", start >> 20, highest >> 20, end >> 20);
    QVERIFY2(_server.state() == QProcess::Running, qPrintable(QString::fromLocal8Bit(_server.readAllStandardError())));
    QVERIFY2(end <= start + (64 << 20), qPrintable(QStringLiteral("%1 MiB after %2 MiB").arg(end >> 20).arg(start >> 20)));

    // The run ends as any does, with its summary.
    _engine.reset();
    _server.terminate();
    QVERIFY(_server.waitForFinished(60000));
    QCOMPARE(_server.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromLocal8Bit(_server.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(_server.readAllStandardError());
    const QString summary = out.trimmed().split(QLatin1Char('\n')).last();
    qInfo("%s", qPrintable(summary));
    QVERIFY2(summary.startsWith(QStringLiteral("Inspected ")), qPrintable(out + err));
    // What a defect in every frame could not store is counted, and the exit code says so.
    static const QRegularExpression lost(QStringLiteral("Not stored: (\\d+) defects, (\\d+) products, (\\d+) images\\."));
    const QRegularExpressionMatch counts = lost.match(summary);
    QCOMPARE(_server.exitCode(), counts.hasMatch() ? 4 : 0);
}

QTEST_GUILESS_MAIN(TestQualonServerMemory)
#include "tst_qualonservermemory.moc"
