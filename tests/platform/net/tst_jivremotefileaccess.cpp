// Reading the files an engine server serves, and asking whether they exist, through the
// same calls as local files.
#include "platform/core/jivexception.h"
#include "platform/net/jivfileinfo.h"
#include "platform/net/jivnetwork.h"
#include "platform/remote/jivremoteserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class TestJivRemoteFileAccess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        QVERIFY(QDir().mkpath(_dir.path() + "/reports/images"));
        QFile index(_dir.path() + "/reports/index.txt");
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("2612;roll 1\n");
        index.close();
        QFile big(_dir.path() + "/reports/images/big.png");
        QVERIFY(big.open(QIODevice::WriteOnly));
        // Longer than the default limit of readFile, so the same file serves the refused read and
        // the reads with a wider limit.
        big.write(QByteArray(3 * 1024 * 1024, 'p'));
        big.close();
        _server = std::make_unique<JivRemoteServer>();
        _server->serveFolder("/data/reports/", _dir.path() + "/reports");
        // Port 0 lets the system pick a free port. Its number is known only after listen, so _root
        // is built afterwards.
        _server->listen(QHostAddress(QHostAddress::LocalHost), 0);
        _root = QStringLiteral("tcp://127.0.0.1:%1/data/reports/").arg(_server->serverPort());
    }

    void readsLikeALocalFile_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("served") << _root + "index.txt";
        QTest::newRow("file://") << "file://" + _dir.path() + "/reports/index.txt";
        QTest::newRow("local path") << _dir.path() + "/reports/index.txt";
    }
    void readsLikeALocalFile()
    {
        QFETCH(QString, address);
        QCOMPARE(JivNetwork::readFile(address), QByteArray("2612;roll 1\n"));
        QVERIFY(JivFileInfo(address).exists());
        QVERIFY(!JivFileInfo(address + ".missing").exists());
    }

    void limitIsNeverASilentPrefix()
    {
        const QString address = _root + "images/big.png";
        QVERIFY_THROWS_EXCEPTION(JivException, JivNetwork::readFile(address));   // 2 MiB by default
        // 0 lifts the limit. The next line allows exactly the 3145728 bytes of the file, so a
        // length equal to the limit still passes.
        QCOMPARE(JivNetwork::readFile(address, 0).size(), 3 * 1024 * 1024);
        QCOMPARE(JivNetwork::readFile(address, qint64(3 * 1024 * 1024)).size(), 3 * 1024 * 1024);
    }

    void failuresNameTheAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("missing") << _root + "none.txt";
        // The path leads back to the index file, which exists, so this failure is about leaving
        // the folder and not about an absent file.
        QTest::newRow("outside the folder") << _root + "../reports/index.txt";
        QTest::newRow("not served") << QStringLiteral("tcp://127.0.0.1:%1/etc/passwd").arg(_server->serverPort());
        QTest::newRow("nobody listens") << QStringLiteral("tcp://127.0.0.1:1/data/reports/index.txt");
    }
    void failuresNameTheAddress()
    {
        QFETCH(QString, address);
        try {
            JivNetwork::readFile(address);
            QFAIL("the read succeeded");
        } catch (const JivException& e) {
            QVERIFY2(e.message().contains(address), qPrintable(e.message()));
        }
    }

    void existsCannotAnswerWithoutTheServer()
    {
        QVERIFY_THROWS_EXCEPTION(JivException, JivFileInfo(QStringLiteral("tcp://127.0.0.1:1/data/reports/index.txt")).exists());
        // A path the server refuses is an error too, not an absent file.
        QVERIFY_THROWS_EXCEPTION(JivException, JivFileInfo(_root + "../reports/index.txt").exists());
    }

private:
    // Declared before _server and so destroyed after it: the folder is removed once the server is
    // gone.
    QTemporaryDir _dir;
    std::unique_ptr<JivRemoteServer> _server;
    QString _root;
};

QTEST_GUILESS_MAIN(TestJivRemoteFileAccess)
#include "tst_jivremotefileaccess.moc"
