/*
 * JivDatabaseUri: where a result database is, as one text.
 *
 * Form: scheme "://" user [":" password] "@" host [":" port] "/" database, read as a URL
 * (user and password may be percent-encoded). What each part selects:
 *  - scheme: the Qt SQL driver "Q" + the scheme in upper case ("psql" selects QPSQL).
 *    The schemes "null" and "qt" (exact case) open nothing of their own: the host part
 *    names a connection that the host program has registered with the SQL layer.
 *  - port: -1 when absent; effectivePort() then takes the scheme's default (mysql 3306,
 *    psql 5432, oci 2483, tds 2638, any other -1, the driver's own default).
 *  - database: the path without its first character, "tarn" when that is empty.
 * Scheme and host are kept as written (a URL parser would lower-case them, and both name
 * things whose case matters: the scheme is reported as written, a connection name is
 * case-sensitive).
 *
 * A URI is valid when it is not empty and parses as a URL; nothing else is checked here
 * (an unknown scheme fails later, when no driver is found).
 *
 * Secrets: the password is a part like any other here; toDisplayString() and
 * withoutPassword() give the text that may be logged or shown.
 *
 * Thread safety: a plain value, reentrant.
 */
#ifndef JIVDATABASEURI_H
#define JIVDATABASEURI_H

#include "platform/database/jivdatabaseglobal.h"

#include <QString>

class JIVDATABASE_EXPORT JivDatabaseUri
{
public:
    JivDatabaseUri() = default;
    explicit JivDatabaseUri(const QString& uri);

    bool isValid() const { return _valid; }
    QString toString() const { return _uri; }
    // The URI with any password removed: safe for logs and messages.
    QString toDisplayString() const { return withoutPassword(_uri); }

    QString scheme() const { return _scheme; }
    QString userName() const { return _userName; }
    QString password() const { return _password; }
    QString host() const { return _host; }
    // The port as written, -1 when the URI has none.
    int port() const { return _port; }
    // The port to connect to: the written one, else the scheme's default.
    int effectivePort() const { return _port == -1 ? defaultPort(_scheme) : _port; }
    // The database name, "tarn" when the URI has no path.
    QString databaseName() const { return _databaseName; }

    // True for the schemes that name a connection registered by the host ("null", "qt").
    bool isNamedConnection() const { return isNamedConnectionScheme(_scheme); }
    // True for PostgreSQL's scheme "psql" (exact case), the one database a result writer
    // stores in.
    bool isPostgres() const { return isPostgresScheme(_scheme); }
    // "Q" + the scheme in upper case.
    QString driverName() const { return driverName(_scheme); }

    static int defaultPort(const QString& scheme);
    static bool isNamedConnectionScheme(const QString& scheme);
    static bool isPostgresScheme(const QString& scheme);
    static QString driverName(const QString& scheme);
    // Any text with the password of its user part removed (also for texts that do not
    // parse, so that a malformed URI never leaks its password into a log).
    static QString withoutPassword(const QString& uri);

    static constexpr const char* defaultDatabaseName = "tarn";

private:
    QString _uri;
    QString _scheme;
    QString _userName;
    QString _password;
    QString _host;
    QString _databaseName;
    int _port = -1;
    bool _valid = false;
};

#endif // JIVDATABASEURI_H
