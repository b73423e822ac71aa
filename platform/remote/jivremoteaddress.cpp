#include "platform/remote/jivremoteaddress.h"

#include "platform/core/jivexception.h"

JivRemoteAddress JivRemoteAddress::parse(const QString& address)
{
    const auto refuse = [&address](const QString& why) {
        return JivException(QStringLiteral("Cannot use the address \"%1\": %2").arg(address, why));
    };
    if (!isRemote(address))
        throw refuse(QStringLiteral("it does not start with tcp://."));
    const QString rest = address.mid(6);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString authority = slash < 0 ? rest : rest.left(slash);
    JivRemoteAddress parsed;
    parsed.path = slash < 0 ? QByteArray("/") : rest.mid(slash).toUtf8();
    // "[::1]:3142" keeps the colons of the address inside its brackets.
    const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
    const bool bracketed = authority.startsWith(QLatin1Char('['));
    // In "[::1]" the last colon lies before the closing bracket, so there is no port and the host
    // becomes "::1"; "host:80" is split at its colon.
    const bool hasPort = colon >= 0 && (!bracketed || colon > authority.indexOf(QLatin1Char(']')));
    parsed.host = hasPort ? authority.left(colon) : authority;
    if (bracketed && parsed.host.endsWith(QLatin1Char(']')))
        parsed.host = parsed.host.mid(1, parsed.host.size() - 2);
    if (parsed.host.isEmpty())
        throw refuse(QStringLiteral("it names no host."));
    if (hasPort) {
        bool ok = false;
        const uint port = authority.mid(colon + 1).toUInt(&ok);
        // An empty port, as in "host:", fails toUInt() and is refused too.
        if (!ok || port == 0 || port > 65535)
            throw refuse(QStringLiteral("the port must be a number from 1 to 65535."));
        parsed.port = quint16(port);
    }
    return parsed;
}
