// TarnLocalPeer: two instances with one id in one process stand for two programs: the
// first listens, the second sees it and delivers a message; a server name left behind
// by a crash does not make a new instance think another one runs.
#include "gui/tarnlocalpeer.h"

#include <QLocalServer>
#include <QSignalSpy>
#include <QThread>
#include <QUuid>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

class TstTarnLocalPeer : public QObject
{
    Q_OBJECT

private:
    static QString uniqueId() { return QUuid::createUuid().toString(); }

private slots:
    void firstListensSecondSends()
    {
        const QString id = uniqueId();
        TarnLocalPeer first(id);
        QVERIFY(!first.isClient());
        QSignalSpy received(&first, &TarnLocalPeer::messageReceived);

        // The sender blocks until acknowledged, so it runs in a thread of its own, as
        // another program would, while this thread's loop serves the listener.
        bool client = false;
        bool delivered = false;
        QThread* sender = QThread::create([&] {
            TarnLocalPeer second(id);
            client = second.isClient();
            delivered = second.sendMessage(QStringLiteral("open ä defect"), 5000);
        });
        sender->start();
        QTRY_VERIFY(sender->isFinished());
        delete sender;
        QVERIFY(client);
        QVERIFY(delivered);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("open ä defect"));
    }

    void otherIdsDoNotMeet()
    {
        TarnLocalPeer first(uniqueId());
        QVERIFY(!first.isClient());
        TarnLocalPeer other(uniqueId());
        QVERIFY(!other.isClient());
        QVERIFY(!other.sendMessage(QStringLiteral("x"), 200));
    }

    void listenerGoneMeansNotRunning()
    {
        const QString id = uniqueId();
        {
            TarnLocalPeer first(id);
            QVERIFY(!first.isClient());
        }
        TarnLocalPeer next(id);
        QVERIFY(!next.isClient());
    }

    void staleSocketFileIsReplaced()
    {
        const QString id = uniqueId();
        const QByteArray path = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + TarnLocalPeer(id).serverName());
        // A socket file that nobody listens on, as a crashed listener leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFile::exists(QFile::decodeName(path)));

        TarnLocalPeer first(id);
        QVERIFY(!first.isClient());
        TarnLocalPeer second(id);
        QVERIFY(second.isClient());
    }
};

QTEST_GUILESS_MAIN(TstTarnLocalPeer)
#include "tst_tarnlocalpeer.moc"
