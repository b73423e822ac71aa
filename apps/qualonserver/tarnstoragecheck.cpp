#include "apps/qualonserver/tarnstoragecheck.h"

#include "platform/database/jivdatabaseuri.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryFile>
#include <atomic>

QString TarnStorageCheck::problem(const QString& uri)
{
    if (uri.isEmpty())
        return QString();
    if (uri.startsWith(QLatin1String("file://")))
        return reportFolderProblem(uri.mid(7));
    return databaseProblem(uri);
}

QString TarnStorageCheck::reportFolderProblem(const QString& folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QStringLiteral("Cannot make the report folder %1.").arg(folder);
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".qualonserver-probe-XXXXXX")));
    probe.setAutoRemove(false);
    if (!probe.open() || probe.write("probe\n") != 6 || !probe.flush()) {
        const QString error = probe.errorString();
        if (!probe.fileName().isEmpty())
            QFile::remove(probe.fileName());
        return QStringLiteral("Cannot write in the report folder %1: %2").arg(folder, error);
    }
    probe.close();
    if (!QFile::remove(probe.fileName()))
        return QStringLiteral("Cannot remove a file in the report folder %1.").arg(folder);
    return QString();
}

QString TarnStorageCheck::databaseProblem(const QString& text)
{
    const JivDatabaseUri uri(text);
    const QString shown = JivDatabaseUri::withoutPassword(text);
    if (!uri.isValid())
        return QStringLiteral("The database URI %1 cannot be read.").arg(shown);
    if (uri.isNamedConnection())
        return QStringLiteral("The database URI %1 names a connection of a host program; the engine server has none.")
            .arg(shown);
    if (!QSqlDatabase::isDriverAvailable(uri.driverName()))
        return QStringLiteral("No database driver for the database URI %1.").arg(shown);
    static std::atomic<int> checks{0};
    const QString connection = QStringLiteral("qualonserver-storage-check-%1").arg(++checks);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(uri.driverName(), connection);
        db.setHostName(uri.host());
        if (uri.effectivePort() > 0)
            db.setPort(uri.effectivePort());
        db.setUserName(uri.userName());
        db.setPassword(uri.password());
        db.setDatabaseName(uri.databaseName());
        if (uri.driverName() == QLatin1String("QPSQL"))
            db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(connectTimeoutSeconds));
        if (!db.open())
            error = db.lastError().text().simplified(); // one line: libpq spreads it over several
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!error.isNull())
        return QStringLiteral("Cannot connect to the database %1: %2").arg(shown, error);
    return QString();
}
