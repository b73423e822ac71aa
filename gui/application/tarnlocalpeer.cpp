#include "gui/application/tarnlocalpeer.h"

#include "gui/application/tarnguilog.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The connection attempt that decides whether a listener exists; a live listener on the
// same machine accepts at once.
constexpr int probeTimeout = 500;

// A real folder (no link) of this user that nobody else may enter or write.
bool isPrivateFolder(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

QString TarnLocalPeer::privateFolder(const QString& runtimeFolder)
{
    if (!runtimeFolder.isEmpty() && QDir::isAbsolutePath(runtimeFolder) && isPrivateFolder(runtimeFolder))
        return QDir::cleanPath(runtimeFolder);
    const QString own = QDir::tempPath() + QStringLiteral("/qualon-") + QString::number(::geteuid());
    // mkdir fails when the name exists; whatever stands there must pass the same check,
    // so a folder or link another user put there first is never used.
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return isPrivateFolder(own) ? own : QString();
}

TarnLocalPeer::TarnLocalPeer(const QString& id, QObject* parent)
    : QObject(parent), _id(id)
{
    const QString folder = privateFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (folder.isEmpty()) {
        TarnGui::logWarning(QStringLiteral("No private folder for the single-instance socket; this instance runs alone."));
        return;
    }
    // A hash keeps the name short and free of separators whatever the id holds.
    _serverName = folder + QStringLiteral("/qualon-")
                  + QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}

TarnLocalPeer::~TarnLocalPeer() = default;

bool TarnLocalPeer::isOwnUser(const QLocalSocket& socket)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    const int fd = int(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

bool TarnLocalPeer::isClient()
{
    if (_bChecked)
        return _bClient;
    _bChecked = true;
    if (_serverName.isEmpty())
        return false;

    QLockFile lock(_serverName + QStringLiteral(".lock"));
    // Stale only when its owner died, whatever its age; another instance holds it for
    // one probe at most, so waiting longer than that means something is wrong with the
    // lock, and the check goes on without it.
    lock.setStaleLockTime(0);
    lock.tryLock(5000);

    QLocalSocket probe;
    probe.connectToServer(_serverName);
    if (probe.waitForConnected(probeTimeout)) {
        if (isOwnUser(probe)) {
            _bClient = true;
            return true;
        }
        TarnGui::logWarning(QStringLiteral("The single-instance socket %1 belongs to another user; it is replaced.")
                                .arg(_serverName));
        probe.abort();
    }
    // Nobody answers, or nobody to trust: a socket file is left from a crash, there is
    // none, or someone else's stands there.
    QLocalServer::removeServer(_serverName);
    _pServer = new QLocalServer(this);
    _pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (_pServer->listen(_serverName))
        connect(_pServer, &QLocalServer::newConnection, this, &TarnLocalPeer::receiveConnection);
    return false;
}

bool TarnLocalPeer::sendMessage(const QString& message, int timeout)
{
    if (!isClient())
        return false;
    const QByteArray text = message.toUtf8();
    if (text.size() > maxMessageBytes)
        return false;
    QLocalSocket socket;
    socket.connectToServer(_serverName);
    if (!socket.waitForConnected(timeout) || !isOwnUser(socket))
        return false;
    QByteArray frame;
    QDataStream(&frame, QIODevice::WriteOnly) << quint32(text.size());
    frame += text;
    socket.write(frame);
    if (!socket.waitForBytesWritten(timeout))
        return false;
    if (!socket.waitForReadyRead(timeout))
        return false;
    return socket.read(1) == QByteArray(1, '\1');
}

void TarnLocalPeer::receiveConnection()
{
    while (QLocalSocket* socket = _pServer->nextPendingConnection()) {
        if (!isOwnUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            readMessage(socket);
    }
}

void TarnLocalPeer::readMessage(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < 4)
        return;
    quint32 size = 0;
    QDataStream(socket->peek(4)) >> size;
    if (size > maxMessageBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + qint64(size))
        return;
    socket->read(4);
    const QString message = QString::fromUtf8(socket->read(size));
    socket->write(QByteArray(1, '\1'));
    socket->flush();
    emit messageReceived(message);
}
