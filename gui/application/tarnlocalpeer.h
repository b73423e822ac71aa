/*
 * TarnLocalPeer: one instance of a program per user, found through a local socket.
 *
 * Concept: every instance with the same id (TarnSingleApplication derives it from the
 * program's path and the user) looks for a local server of that name. isClient() answers
 * whether another instance already listens; when none does, this instance becomes the
 * listener, and the messages that later instances send arrive as messageReceived(). A
 * server name left behind by a crashed instance is removed before listening. Checking
 * and listening run under a lock file, so two instances that start at once cannot both
 * become the listener.
 *
 * Trust: the socket and its lock file live in a folder only this user can enter: the
 * user's runtime folder ($XDG_RUNTIME_DIR) when it is a real folder of this user that
 * nobody else may enter, else "qualon-<uid>" in the temporary folder, made with mode 0700
 * and checked the same way. Another user can therefore neither listen first nor connect.
 * The peer at the other end is checked all the same (its user, from the kernel): a
 * listener of another user is not obeyed but replaced, a connection of another user is
 * closed unread. When no such folder can be had, the instance runs alone: it neither
 * listens nor finds others (one warning).
 *
 * Peers: a message is at most 1 MiB of UTF-8 text, framed by its byte count, and is
 * acknowledged by one byte, so that sendMessage() can tell whether it was delivered.
 *
 * Life cycle: nothing touches the socket until isClient() or sendMessage() is called.
 * Destroying the listener closes its server.
 *
 * Thread safety: a QObject of the GUI thread; the listener's sockets are served by its
 * event loop. sendMessage() blocks for at most its time-out.
 */
#ifndef TARNLOCALPEER_H
#define TARNLOCALPEER_H

#include "gui/application/tarngui_global.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class TARNGUI_EXPORT TarnLocalPeer : public QObject
{
    Q_OBJECT

public:
    explicit TarnLocalPeer(const QString& id, QObject* parent = nullptr);
    ~TarnLocalPeer() override;

    QString id() const { return _id; }
    // The local server's full path in the private folder; empty when there is none.
    QString serverName() const { return _serverName; }
    // The folder for the sockets of this user (see Trust above); empty when none can be
    // trusted. runtimeFolder is what $XDG_RUNTIME_DIR names.
    static QString privateFolder(const QString& runtimeFolder);
    // True when another instance with this id listens; otherwise this one listens.
    bool isClient();
    // Sends message to the listening instance, waiting at most timeout milliseconds for
    // its acknowledgement; false when no other instance listens or it did not answer.
    bool sendMessage(const QString& message, int timeout);

    static constexpr qint64 maxMessageBytes = 1 << 20;

signals:
    void messageReceived(const QString& message);

private:
    void receiveConnection();
    void readMessage(QLocalSocket* socket);
    // Whether the process at the other end of a connected socket runs as this user.
    static bool isOwnUser(const QLocalSocket& socket);

    QString _id;
    QString _serverName;
    QLocalServer* _pServer = nullptr;
    bool _bChecked = false;
    bool _bClient = false;
};

#endif // TARNLOCALPEER_H
