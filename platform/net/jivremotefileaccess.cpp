/*
 * Asks an engine server one question per TCP connection and turns the answer into bytes or a yes
 * or no. Both public functions go through ask(), which parses the address, sends one request frame
 * and feeds socket data to a frame reader until a whole message is there. The failures it detects
 * leave as a JivException that carries the address.
 */
#include "platform/net/jivremotefileaccess.h"

#include "platform/core/jivexception.h"
#include "platform/net/jivnetwork.h"
#include "platform/remote/jivremoteaddress.h"
#include "platform/remote/jivremotechannel.h"
#include "platform/remote/jivremoteframereader.h"
#include "platform/remote/jivremotemessage.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

namespace {

JivRemoteMessage ask(const QString& address, JivRemoteMessage::Kind kind, qint64 number)
{
    const QString what = kind == JivRemoteMessage::ReadFile ? QStringLiteral("Could not read %1: %2")
                                                            : QStringLiteral("Could not find out whether %1 exists: %2");
    // The location marks exceptions made here, so that the catch around the read loop can tell
    // them from others.
    const auto failure = [&address, &what](const QString& why) {
        return JivException(what.arg(address, why), QStringLiteral("JivRemoteFileAccess"));
    };
    JivRemoteAddress parsed;
    try {
        parsed = JivRemoteAddress::parse(address);
    } catch (const JivException& e) {
        throw failure(e.message());
    }
    JivRemoteMessage request;
    request.kind = kind;
    request.id = 1;
    request.path = parsed.path;
    request.number = number;

    QTcpSocket socket;
    socket.connectToHost(parsed.host, parsed.port);
    if (!socket.waitForConnected(JivNetwork::timeoutMilliseconds))
        throw failure(socket.errorString());
    socket.write(request.encodeFrame());
    // The reply may hold a whole file: the client's frame bound, or the asked limit and room
    // for the message around it.
    const qint64 bound = number > 0 ? qMin(number + 4096, JivRemoteChannel::maxFrameBytes) : JivRemoteChannel::maxFrameBytes;
    // With a limit of 2097152 bytes the bound is 2101248, unless the channel's own maximum is
    // lower.
    JivRemoteFrameReader reader(bound);
    JivRemoteMessage reply;
    try {
        while (!reader.next(reply)) {
            // Each wait gets the full time-out anew, so a reply that keeps trickling in may take
            // longer altogether.
            if (!socket.waitForReadyRead(JivNetwork::timeoutMilliseconds))
                throw failure(socket.state() == QAbstractSocket::ConnectedState ? QStringLiteral("no reply in time")
                                                                                : socket.errorString());
            reader.append(socket.readAll());
        }
    } catch (const JivException& e) {
        // Already worded by failure() inside the loop; wrapping it again would repeat the prefix
        // and the address.
        if (e.location() == QLatin1String("JivRemoteFileAccess"))
            throw;
        throw failure(e.message());
    }
    if (reply.kind == JivRemoteMessage::Error)
        throw failure(reply.text);
    if (reply.kind != JivRemoteMessage::Reply || reply.id != request.id)
        throw failure(QStringLiteral("the server answered something else"));
    return reply;
}

} // namespace

QByteArray JivRemoteFileAccess::read(const QString& address, qint64 maxBytes)
{
    // A negative limit is sent as 0, for which ask() uses the channel's frame maximum.
    const JivRemoteMessage reply = ask(address, JivRemoteMessage::ReadFile, qMax<qint64>(maxBytes, 0));
    // Checked here as well, since the frame bound leaves 4096 bytes of room above the limit.
    if (maxBytes > 0 && reply.bytes.size() > maxBytes)
        throw JivException(QStringLiteral("Could not read %1: it is larger than %2 bytes.").arg(address).arg(maxBytes),
                           QStringLiteral("JivRemoteFileAccess"));
    return reply.bytes;
}

bool JivRemoteFileAccess::exists(const QString& address)
{
    return ask(address, JivRemoteMessage::FileExists, 0).number != 0;
}
