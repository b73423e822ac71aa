/*
 * Answers whether results can be stored at an address by trying it; an empty text means yes.
 * problem() picks the check by the address's kind. A report folder is made if needed and tried
 * with a probe file. A database address first passes the checks that need no connection, then a
 * session is opened and resultTablesProblem() compares the server's catalog with resultTables().
 * The first failure ends the check with its message, while missing tables and columns are gathered
 * into one.
 */
#include "apps/qualonserver/tarnstoragecheck.h"

#include "core/tarnstorageaddress.h"
#include "platform/database/jivdatabaseuri.h"
#include "platform/database/jivpostgresconnection.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTemporaryFile>

namespace {

// The tables and columns the database writer's statements name (base/database/
// tarndatabasewriter.cpp), as base/database/sql/qualon-schema.sql creates them.
struct ResultTable
{
    const char* name;
    QList<const char*> columns;
};
// The list follows the writer's statements by hand: a column they start to use has to be added
// here, or a database without it passes the check.
const QList<ResultTable>& resultTables()
{
    static const QList<ResultTable> tables{
        {"product", {"start_time", "stop_time", "code", "length", "width"}},
        {"defect", {"product_id", "index", "detect_time", "source", "x", "y", "width", "length"}},
        {"defect_measurement", {"product_id", "defect_index", "value", "measurement_info_id"}},
        {"defect_class_defect", {"product_id", "defect_index", "defect_class_id"}},
        {"product_measurement", {"product_id", "value", "measurement_info_id"}},
        {"product_class_product", {"product_id", "product_class_id"}},
        {"measurement_info", {"id", "name", "unit"}},
        {"defect_class", {"id", "name", "color", "outputs"}},
        {"product_class", {"id", "name", "color", "outputs"}},
    };
    return tables;
}

// How the check's sessions are named in the server's activity view.
const QByteArray applicationName("qualonserver storage check");

} // namespace

QString TarnStorageCheck::problem(const QString& uri)
{
    switch (TarnStorageAddress::kind(uri)) {
    case TarnStorageAddress::None:
        return QString();
    case TarnStorageAddress::ReportFiles:
        return reportFolderProblem(TarnStorageAddress::reportFolder(uri));
    case TarnStorageAddress::Database:
        break;
    }
    return databaseProblem(uri);
}

QString TarnStorageCheck::reportFolderProblem(const QString& folder)
{
    // An empty folder is refused first; mkpath() answers true for a folder that exists already.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QStringLiteral("Cannot make the report folder %1.").arg(folder);
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".qualonserver-probe-XXXXXX")));
    // Removal is done by hand below, so that a folder which lets files be made but not removed is
    // reported.
    probe.setAutoRemove(false);
    // write() may only fill the buffer; flush() brings out an error such as a full disk. The 6 is
    // the length of "probe" and its newline.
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
    // The messages below quote the address in this form, without its password.
    const QString shown = JivDatabaseUri::withoutPassword(text);
    if (!uri.isValid())
        return QStringLiteral("The database URI %1 cannot be read.").arg(shown);
    if (uri.isNamedConnection())
        return QStringLiteral("The database URI %1 names a connection of a host program; the engine server has none.")
            .arg(shown);
    // The writer opens its sessions through libpq itself: what Qt SQL could open does not
    // matter, what the writer cannot store in would lose every result of the run.
    if (!uri.isPostgres())
        return QStringLiteral("No database driver for the database URI %1. The database writer stores only in "
                              "PostgreSQL (\"psql://\").")
            .arg(shown);
    JivPostgresConnection session;
    // The connection and the table query each get 5 * 1000 = 5000 ms. simplified() folds an error
    // of several lines into one, as callers expect a single line.
    if (!session.open(uri, connectTimeoutSeconds * 1000, applicationName))
        return QStringLiteral("Cannot connect to the database %1: %2").arg(shown, session.errorString().simplified());
    return resultTablesProblem(session, shown);
}

QString TarnStorageCheck::resultTablesProblem(JivPostgresConnection& session, const QString& shown)
{
    // Resolved as the writer's unqualified names are, through the session's search path.
    QStringList names;
    for (const ResultTable& table : resultTables())
        names << QLatin1String(table.name);
    // unnest() turns the array {product,defect,...} into one row per name, and the left join adds
    // a row per column. to_regclass() gives null for an unknown table instead of an error, so such
    // a table still comes back, as one row with "f" and a null column. attnum > 0 leaves out
    // system columns; attisdropped is needed because a dropped column keeps its catalog row.
    const JivPostgresConnection::Statement columns{
        "SELECT t.name, to_regclass(t.name) IS NOT NULL, a.attname FROM unnest(?::text[]) AS t(name) "
        "LEFT JOIN pg_attribute a ON a.attrelid = to_regclass(t.name) AND a.attnum > 0 AND NOT a.attisdropped",
        {QByteArray("{") + names.join(QLatin1Char(',')).toLatin1() + QByteArray("}")}};
    const JivPostgresConnection::Result result = session.run({{columns}}, connectTimeoutSeconds * 1000).value(0);
    if (result.outcome != JivPostgresConnection::Done) {
        const QString error = result.error.isEmpty() ? session.errorString() : result.error;
        return QStringLiteral("Cannot read the tables of the database %1: %2").arg(shown, error.simplified());
    }
    // Both sets hold what the server has: table names, and columns as "table.column", since a name
    // such as "id" occurs in several tables.
    QSet<QByteArray> tables;
    QSet<QByteArray> present;
    for (const QList<QByteArray>& row : result.rows) {
        if (row.value(1) == "t")
            tables.insert(row.value(0));
        if (!row.value(2).isNull())
            present.insert(row.value(0) + '.' + row.value(2));
    }
    QStringList missingTables;
    QStringList missingColumns;
    for (const ResultTable& table : resultTables()) {
        if (!tables.contains(table.name)) {
            missingTables << QLatin1String(table.name);
            // The columns of a missing table are not listed as well; naming the table covers them.
            continue;
        }
        for (const char* column : table.columns) {
            const QByteArray name = QByteArray(table.name) + '.' + column;
            if (!present.contains(name))
                missingColumns << QString::fromLatin1(name);
        }
    }
    if (missingTables.isEmpty() && missingColumns.isEmpty())
        return QString();
    // Without the table defect_class and the column width of product, the list reads "the table
    // defect_class; the column product.width".
    QStringList missing;
    if (!missingTables.isEmpty())
        missing << (missingTables.size() == 1 ? QStringLiteral("the table ") : QStringLiteral("the tables "))
                       + missingTables.join(QStringLiteral(", "));
    if (!missingColumns.isEmpty())
        missing << (missingColumns.size() == 1 ? QStringLiteral("the column ") : QStringLiteral("the columns "))
                       + missingColumns.join(QStringLiteral(", "));
    return QStringLiteral("The database %1 lacks what the database writer stores in: %2. "
                          "scripts/create-result-database.sh creates the result tables.")
        .arg(shown, missing.join(QStringLiteral("; ")));
}
