/*
 * Tests the address in a fixed order: file URL, engine server, other scheme. What is left goes to
 * the file system as a local path.
 */
#include "platform/net/jivfileinfo.h"

#include "platform/net/jivremotefileaccess.h"
#include "platform/remote/jivremoteaddress.h"

#include <QFileInfo>
#include <QRegularExpression>

bool JivFileInfo::exists() const
{
    if (_address.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        return QFileInfo::exists(_address.mid(7));
    if (JivRemoteAddress::isRemote(_address))
        return JivRemoteFileAccess::exists(_address);
    // Requires "://", so "C:/data" still counts as a path.
    static const QRegularExpression otherScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return !_address.isEmpty() && !otherScheme.match(_address).hasMatch() && QFileInfo::exists(_address);
}
