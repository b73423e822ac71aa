/*
 * Splits a database URI into its parts and answers what a scheme implies. The constructor lets
 * QUrl decode user, password, port and path, but cuts scheme and host out of the original text to
 * keep their case. authorityOf() finds the section after "://" by plain text search; rawHost() and
 * withoutPassword() both build on it, so removing a password does not depend on the text parsing
 * as a URL.
 */
#include "platform/database/jivdatabaseuri.h"

#include <QUrl>

namespace {

// The authority of a "scheme://authority/path" text: its start and its length; a length
// of -1 when the text has no "://".
struct Authority
{
    qsizetype start = 0;
    qsizetype length = -1;
};

Authority authorityOf(const QString& uri)
{
    Authority result;
    const qsizetype separator = uri.indexOf(QLatin1String("://"));
    if (separator < 0)
        return result;
    result.start = separator + 3;
    qsizetype end = uri.size();
    // The nearest of the three ends the authority; without one it runs to the end.
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = uri.indexOf(stop, result.start);
        if (at >= 0 && at < end)
            end = at;
    }
    result.length = end - result.start;
    return result;
}

// The host as written in the authority (without user part, port or IPv6 brackets),
// percent-decoded.
QString rawHost(const QString& uri)
{
    const Authority authority = authorityOf(uri);
    if (authority.length < 0)
        return QString();
    QString hostPort = uri.mid(authority.start, authority.length);
    const qsizetype at = hostPort.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        hostPort = hostPort.mid(at + 1);
    QString host;
    if (hostPort.startsWith(QLatin1Char('['))) {
        const qsizetype close = hostPort.indexOf(QLatin1Char(']'));
        // Colons inside the brackets belong to the address: "[::1]:5432" gives "::1". Without a
        // closing bracket the rest is taken.
        host = hostPort.mid(1, close < 0 ? -1 : close - 1);
    } else {
        const qsizetype colon = hostPort.indexOf(QLatin1Char(':'));
        host = colon < 0 ? hostPort : hostPort.left(colon);
    }
    return QUrl::fromPercentEncoding(host.toUtf8());
}

} // namespace

JivDatabaseUri::JivDatabaseUri(const QString& uri)
    : _uri(uri)
    , _databaseName(QString::fromLatin1(defaultDatabaseName))
{
    // An empty or unparsable text leaves empty parts, port -1 and the default database name.
    if (uri.isEmpty())
        return;
    const QUrl url(uri, QUrl::TolerantMode);
    if (!url.isValid())
        return;
    _valid = true;
    // QUrl lower-cases the scheme; the text before the first colon is the scheme as written.
    if (!url.scheme().isEmpty())
        _scheme = uri.left(uri.indexOf(QLatin1Char(':')));
    _userName = url.userName(QUrl::FullyDecoded);
    _password = url.password(QUrl::FullyDecoded);
    _host = rawHost(uri);
    _port = url.port(-1);
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.size() > 1)
        _databaseName = path.mid(1);
}

int JivDatabaseUri::defaultPort(const QString& scheme)
{
    if (scheme == QLatin1String("mysql"))
        return 3306;
    if (isPostgresScheme(scheme))
        return 5432;
    if (scheme == QLatin1String("oci"))
        return 2483;
    if (scheme == QLatin1String("tds"))
        return 2638;
    return -1;
}

bool JivDatabaseUri::isNamedConnectionScheme(const QString& scheme)
{
    return scheme == QLatin1String("null") || scheme == QLatin1String("qt");
}

bool JivDatabaseUri::isPostgresScheme(const QString& scheme)
{
    return scheme == QLatin1String("psql");
}

QString JivDatabaseUri::driverName(const QString& scheme)
{
    return QLatin1Char('Q') + scheme.toUpper();
}

QString JivDatabaseUri::withoutPassword(const QString& uri)
{
    const Authority authority = authorityOf(uri);
    if (authority.length < 0)
        return uri;
    const QString text = uri.mid(authority.start, authority.length);
    // The last @ ends the user part, so an unescaped one in the password goes too: "u:a@b@host"
    // becomes "u@host".
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return uri;
    // Searching only before the @ keeps a port's colon from counting as the start of a password.
    const qsizetype colon = text.left(at).indexOf(QLatin1Char(':'));
    if (colon < 0)
        return uri;
    // Keep "user@host...", drop ":password".
    return uri.left(authority.start + colon) + uri.mid(authority.start + at);
}
