// TarnLocalPeer: two instances with one id in one process stand for two programs: the
// first listens, the second sees it and delivers a message; a server name left behind
// by a crash does not make a new instance think another one runs; the socket lives in a
// folder of this user's alone, and a listener of another user is replaced, not obeyed.
#include "gui/application/tarnlocalpeer.h"

#include <QLocalServer>
#include <QSignalSpy>
#include <QThread>
#include <QUuid>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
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
        const QByteArray path = QFile::encodeName(TarnLocalPeer(id).serverName());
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

    void theSocketLivesInAFolderOfThisUserAlone()
    {
        const QString name = TarnLocalPeer(uniqueId()).serverName();
        QVERIFY(!name.isEmpty());
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(QFileInfo(name).path()).constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(info.st_uid, ::geteuid());
        QCOMPARE(info.st_mode & 077, 0u);
    }

    void aRuntimeFolderOthersMayEnterIsNotUsed()
    {
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const QString open = base.filePath(QStringLiteral("open"));
        const QString closed = base.filePath(QStringLiteral("closed"));
        const QString link = base.filePath(QStringLiteral("link"));
        QVERIFY(QDir().mkpath(open) && QDir().mkpath(closed));
        QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0777), 0);
        QCOMPARE(::chmod(QFile::encodeName(closed).constData(), 0700), 0);
        QVERIFY(QFile::link(closed, link));
        QCOMPARE(TarnLocalPeer::privateFolder(closed), closed);
        for (const QString& untrusted : {open, link, QStringLiteral("relative"), QString()}) {
            const QString chosen = TarnLocalPeer::privateFolder(untrusted);
            QVERIFY2(chosen != untrusted && !chosen.isEmpty(), qPrintable(untrusted));
            struct stat info {};
            QCOMPARE(::lstat(QFile::encodeName(chosen).constData(), &info), 0);
            QCOMPARE(info.st_mode & 077, 0u);
        }
    }

    void aListenerOfAnotherUserIsReplaced()
    {
        // Another user cannot enter the folder, so the only way to get there first is to
        // have been let in: a process that binds as this user and then runs as another
        // stands for it. Changing user takes root.
        if (::geteuid() != 0)
            QSKIP("Only root can run a listener as another user.");
        const QString id = uniqueId();
        const QByteArray path = QFile::encodeName(TarnLocalPeer(id).serverName());
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t squatter = ::fork();
        QVERIFY(squatter >= 0);
        if (squatter == 0) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            ::unlink(path.constData());
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
                || ::chmod(path.constData(), 0777) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0
                || ::listen(fd, 8) != 0)
                ::_exit(1);
            const char one = 1;
            if (::write(ready[1], &one, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        const auto cleanup = qScopeGuard([&] {
            ::kill(squatter, SIGKILL);
            ::waitpid(squatter, nullptr, 0);
        });
        ::close(ready[1]);
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        ::close(ready[0]);

        TarnLocalPeer first(id);
        QVERIFY(!first.isClient());
        TarnLocalPeer second(id);
        QVERIFY(second.isClient());
    }
};

QTEST_GUILESS_MAIN(TstTarnLocalPeer)
#include "tst_tarnlocalpeer.moc"
