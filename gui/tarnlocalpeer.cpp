#include "gui/tarnlocalpeer.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace {

// The connection attempt that decides whether a listener exists; a live listener on the
// same machine accepts at once.
constexpr int probeTimeout = 500;

} // namespace

TarnLocalPeer::TarnLocalPeer(const QString& id, QObject* parent)
    : QObject(parent), _id(id)
{
    // Local server names are file names in the temporary folder: a hash keeps them short
    // and free of separators whatever the id holds.
    _serverName = QStringLiteral("qualon-")
                  + QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}

TarnLocalPeer::~TarnLocalPeer() = default;

bool TarnLocalPeer::isClient()
{
    if (_bChecked)
        return _bClient;
    _bChecked = true;

    QLockFile lock(QDir::tempPath() + QLatin1Char('/') + _serverName + QStringLiteral(".lock"));
    // Stale only when its owner died, whatever its age; another instance holds it for
    // one probe at most, so waiting longer than that means something is wrong with the
    // lock, and the check goes on without it.
    lock.setStaleLockTime(0);
    lock.tryLock(5000);

    QLocalSocket probe;
    probe.connectToServer(_serverName);
    if (probe.waitForConnected(probeTimeout)) {
        _bClient = true;
        return true;
    }
    // Nobody answers: a socket file is left from a crash, or there is none.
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
    if (!socket.waitForConnected(timeout))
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
