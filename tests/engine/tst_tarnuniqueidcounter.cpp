// The persistent id counter behind TarnQualonEngine::generateUniqueId(): what the file
// holds after each call, where counting starts, that a damaged or unreadable file gives
// no id instead of counting again over ids already handed out, that a file that cannot
// be written still gives ids, and that concurrent callers never get the same id.
#include "platform/core/jivlog.h"
#include "platform/core/jivlogthrottle.h"
#include "tests/support/testclock.h"
#include "engine/tarnuniqueidcounter.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <mutex>
#include <thread>
#include <vector>

namespace {

QByteArray contents(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

void write(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestTarnUniqueIdCounter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void startsFromTheFile_data();
    void startsFromTheFile();
    void unusableFileGivesNoId_data();
    void unusableFileGivesNoId();
    void laterCallsUseTheCache();
    void unwritableFileStillCounts();
    void concurrentCallersGetConsecutiveIds();

private:
    std::unique_ptr<QTemporaryDir> _dir;
    // Every test uses a file of its own: the cache lives as long as the process.
    QString newFileName() { return _dir->filePath(QStringLiteral("unique%1.id").arg(++_serial)); }
    int _serial = 0;
};

void TestTarnUniqueIdCounter::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
}

void TestTarnUniqueIdCounter::startsFromTheFile_data()
{
    QTest::addColumn<QByteArray>("stored"); // "<none>": no file
    QTest::addColumn<int>("first");
    QTest::newRow("no file") << QByteArray("<none>") << 0;
    QTest::newRow("41") << QByteArray("41") << 42;
    QTest::newRow("0") << QByteArray("0") << 1;
    QTest::newRow("line end of another tool") << QByteArray("417\n") << 418;
}

void TestTarnUniqueIdCounter::startsFromTheFile()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, first);
    const QString fileName = newFileName();
    if (stored != "<none>")
        write(fileName, stored);

    QCOMPARE(TarnUniqueIdCounter::next(fileName), first);
    QCOMPARE(contents(fileName), QByteArray::number(first));
    QCOMPARE(TarnUniqueIdCounter::next(fileName), first + 1);
    QCOMPARE(contents(fileName), QByteArray::number(first + 1));
    // Replaced through a temporary file that is renamed: nothing else is left behind.
    QCOMPARE(QDir(_dir->path()).entryList(QDir::Files), QStringList{QFileInfo(fileName).fileName()});
}

void TestTarnUniqueIdCounter::unusableFileGivesNoId_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<QString>("warning");
    // Counting again from the start would hand out ids that classes already have.
    QTest::newRow("no number") << QByteArray("abc") << false << QStringLiteral("holds no valid id");
    QTest::newRow("empty (a crash of an older writer)") << QByteArray() << false << QStringLiteral("holds no valid id");
    QTest::newRow("beyond int") << QByteArray("99999999999") << false << QStringLiteral("holds no valid id");
    QTest::newRow("negative") << QByteArray("-7") << false << QStringLiteral("holds no valid id");
    QTest::newRow("cannot be read") << QByteArray() << true << QStringLiteral("Cannot read");
}

void TestTarnUniqueIdCounter::unusableFileGivesNoId()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, isFolder);
    QFETCH(QString, warning);
    const QString fileName = newFileName();
    if (isFolder)
        QVERIFY(QDir().mkpath(fileName));
    else
        write(fileName, stored);

    Jiv::LogCapture log;
    QCOMPARE(TarnUniqueIdCounter::next(fileName), -1);
    QCOMPARE(log.count("TarnQualon", QtWarningMsg, warning), 1);
    if (!isFolder)
        QCOMPARE(contents(fileName), stored);
    // It stays so: the file is not silently taken over later either.
    QCOMPARE(TarnUniqueIdCounter::next(fileName), -1);
}

void TestTarnUniqueIdCounter::laterCallsUseTheCache()
{
    const QString fileName = newFileName();
    write(fileName, "10");
    QCOMPARE(TarnUniqueIdCounter::next(fileName), 11);
    // Edited while the process runs: overwritten with the next id of the cache.
    write(fileName, "500");
    QCOMPARE(TarnUniqueIdCounter::next(fileName), 12);
    QCOMPARE(contents(fileName), QByteArray("12"));
}

void TestTarnUniqueIdCounter::unwritableFileStillCounts()
{
    const QString fileName = _dir->filePath(QStringLiteral("missing/config/unique.id"));
    TestClock clock;
    Jiv::LogCapture log;
    QCOMPARE(TarnUniqueIdCounter::next(fileName), 0);
    QCOMPARE(TarnUniqueIdCounter::next(fileName), 1);
    QCOMPARE(log.count("TarnQualon", QtWarningMsg, QStringLiteral("Cannot write to %1.").arg(fileName)), 1);
    // A caller in a loop gets one line per interval, which says how many calls it stands for.
    for (int i = 2; i < 1000; ++i)
        QCOMPARE(TarnUniqueIdCounter::next(fileName), i);
    QCOMPARE(log.count("TarnQualon", QtWarningMsg, QStringLiteral("Cannot write to")), 1);
    clock.advanceMilliseconds(JivLogThrottle::defaultIntervalMilliseconds);
    QCOMPARE(TarnUniqueIdCounter::next(fileName), 1000);
    QCOMPARE(log.count("TarnQualon", QtWarningMsg,
                       QStringLiteral("Cannot write to %1. (1000 times since the last such line)").arg(fileName)),
             1);
    QVERIFY(!QFile::exists(fileName));
}

void TestTarnUniqueIdCounter::concurrentCallersGetConsecutiveIds()
{
    const QString fileName = newFileName();
    constexpr int threadCount = 4;
    constexpr int callsPerThread = 50;
    std::mutex mutex;
    QList<int> ids;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < callsPerThread; ++i) {
                const int id = TarnUniqueIdCounter::next(fileName);
                std::lock_guard<std::mutex> lock(mutex);
                ids.append(id);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::sort(ids.begin(), ids.end());
    QList<int> expected;
    for (int id = 0; id < threadCount * callsPerThread; ++id)
        expected.append(id);
    QCOMPARE(ids, expected);
    QCOMPARE(contents(fileName), QByteArray::number(threadCount * callsPerThread - 1));
}

QTEST_GUILESS_MAIN(TestTarnUniqueIdCounter)
#include "tst_tarnuniqueidcounter.moc"
