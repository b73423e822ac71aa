/*
 * Reads products and their defects from a PostgreSQL or other Qt-supported database and supplies
 * them to the base observation model. fetchProducts() fills a cache with the newest products,
 * which the previous, next and product-info lookups then use; fetchDefects() reads a range of one
 * product's defects directly. Both go through ensureConnected(), which opens the connection when
 * needed, and exec(), which runs a batch of statements with retries. Measurements and classes come
 * as separate row lists and are joined to their observation by key, in setCustomFields() and
 * setClasses().
 */
#include "gui/tarnsqlobservationmodel.h"

#include "gui/tarnguilog.h"
#include "gui/tarnpostgressqlsession.h"
#include "gui/tarnqtsqlsession.h"
#include "core/tarnproductid.h"
#include "platform/core/jivclock.h"
#include "platform/core/jivexception.h"
#include "platform/database/jivdatabaseuri.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Statement = TarnSqlSession::Statement;
using Result = TarnSqlSession::Result;

// fetchProducts() reads the columns by position, 0 to 4, so their order matters. Sorting newest
// first makes LIMIT keep the latest products.
const QByteArray newestProducts =
    QByteArrayLiteral("SELECT start_time, stop_time, code, width, length FROM product ORDER BY start_time DESC LIMIT ?");
const QByteArray productMeasures =
    QByteArrayLiteral("SELECT product_id, value, measurement_info_id FROM product_measurement WHERE product_id = ?");
const QByteArray productClasses =
    QByteArrayLiteral("SELECT product_id, product_class_id FROM product_class_product WHERE product_id = ?");
// The range is half-open: first 10 and end 20 read the indices 10 to 19. All three range queries
// sort by index, because fetchDefects() merges their rows in a single forward pass.
const QByteArray rangeDefects = QByteArrayLiteral(
    "SELECT detect_time, index, x, y, width, length, source FROM defect WHERE product_id = ? AND index >= ? AND "
    "index < ? ORDER BY index");
const QByteArray rangeMeasures = QByteArrayLiteral(
    "SELECT defect_index, value, measurement_info_id FROM defect_measurement WHERE product_id = ? AND defect_index "
    ">= ? AND defect_index < ? ORDER BY defect_index");
const QByteArray rangeClasses = QByteArrayLiteral(
    "SELECT defect_index, defect_class_id FROM defect_class_defect WHERE product_id = ? AND defect_index >= ? AND "
    "defect_index < ? ORDER BY defect_index");
// The start times in the 17-digit text form of product ids, rendered by the server.
const QByteArray presence = QByteArrayLiteral(
    "SELECT to_char(start_time, 'YYYYMMDDHH24MISSMS') FROM product ORDER BY start_time DESC LIMIT ?");

// Measurement roles whose values are whole numbers.
bool isIntRole(int role)
{
    // setCustomFields() stores a role that is not listed here as a double, so a new whole-number
    // role has to be added.
    switch (role) {
    case Tarn::DatabaseClassIdRole:
    case Tarn::SheetEdgeRole:
    case Tarn::LaneIndexRole:
    case Tarn::DefectShadeClassRole:
    case Tarn::RepetitionCountRole:
    case Tarn::DefectCountRole:
        return true;
    default:
        return false;
    }
}

// A double column as PostgreSQL writes it, its special values included.
double doubleValue(const QByteArray& text)
{
    if (text == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity")
        return std::numeric_limits<double>::infinity();
    if (text == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    // Text that is not a number, empty text included, gives 0.0.
    return text.toDouble();
}

bool sameKey(const QByteArray& field, const QVariant& key)
{
    // Product rows are keyed by start time and compared as points in time; defect rows are keyed
    // by index.
    if (key.metaType().id() == QMetaType::QDateTime)
        return TarnSqlSession::utcTime(field) == key.toDateTime();
    bool ok = false;
    const qlonglong value = field.toLongLong(&ok);
    // ok matters for index 0: unreadable text also converts to 0 and would otherwise match that
    // defect.
    return ok && value == key.toLongLong();
}

QString shortened(const QByteArray& statement)
{
    const QString text = QString::fromUtf8(statement);
    // A statement of 140 characters becomes its first 97 plus three dots, 100 in all.
    return text.size() > 100 ? text.left(97) + QLatin1String("...") : text;
}

} // namespace

int TarnSqlObservationModel::_iConnectionIndex = 0;

TarnSqlObservationModel::Data::Data() = default;
TarnSqlObservationModel::Data::~Data() = default;

TarnSqlObservationModel::TarnSqlObservationModel()
    : TarnSqlObservationModel(QStringLiteral("psql://tarn@localhost/tarn"))
{
}

TarnSqlObservationModel::TarnSqlObservationModel(const QString& uri) : TarnObservationModel(new Data)
{
    // Qt keeps connections by name in one process-wide table, so each model made here takes its
    // own name: tarn0, then tarn1, and so on.
    data()->connectionName = QStringLiteral("tarn%1").arg(_iConnectionIndex++);
    data()->databaseUri = uri;
    init();
}

TarnSqlObservationModel::~TarnSqlObservationModel()
{
    closeConnection();
}

QString TarnSqlObservationModel::databaseUri() const
{
    return data()->databaseUri;
}

void TarnSqlObservationModel::setDatabaseUri(const QString& uri)
{
    data()->databaseUri = uri;
    // With the failure time cleared, the next ensureConnected() that finds no open connection
    // tries the new address at once instead of waiting out reopenInterval.
    data()->failedOpenAt = 0;
}

int TarnSqlObservationModel::imageServerPort() const
{
    return data()->imageServerPort;
}

void TarnSqlObservationModel::setImageServerPort(int port)
{
    data()->imageServerPort = port;
}

int TarnSqlObservationModel::defaultPort(const QString& scheme)
{
    return JivDatabaseUri::defaultPort(scheme);
}

void TarnSqlObservationModel::init()
{
    // The address is logged without its password. A failed first attempt is not final, since
    // ensureConnected() tries again later.
    const QString shown = JivDatabaseUri::withoutPassword(data()->databaseUri);
    if (openConnection())
        TarnGui::logDebug(TarnObservationModel::tr("Connected to %1 succesfully.").arg(shown));
    else
        TarnGui::logWarning(TarnObservationModel::tr("Couldn't open database connection to %1").arg(shown));
}

// ---- Connection ----

bool TarnSqlObservationModel::isConnected() const
{
    return data()->database && data()->database->isOpen();
}

bool TarnSqlObservationModel::openConnection()
{
    // The old session goes first, because a new driver connection is registered under the same
    // connection name.
    closeConnection();
    Data* x = data();
    const JivDatabaseUri uri(x->databaseUri);
    if (!uri.isValid()) {
        TarnGui::logWarning(TarnObservationModel::tr("Database uri has not been set or it is incorrectly formatted."));
        return false;
    }
    const QString database = uri.databaseName().isEmpty() ? x->defaultDatabaseName : uri.databaseName();
    x->database = createDatabase(uri.scheme(), uri.userName(), uri.password(), uri.host(), uri.port(), database);
    // 0 means that no attempt has failed, so a clock reading of 0 is raised to 1 to keep the
    // failure visible.
    x->failedOpenAt = x->database ? 0 : qMax<qint64>(1, Jiv::monotonicMilliseconds());
    return x->database != nullptr;
}

void TarnSqlObservationModel::closeConnection()
{
    // The session is destroyed before removeDatabase() is called, because Qt requires that no
    // QSqlDatabase object still uses a connection being removed.
    data()->database.reset();
    // A connection of this model's name left behind by a driver session goes too.
    if (QSqlDatabase::contains(data()->connectionName))
        QSqlDatabase::removeDatabase(data()->connectionName);
}

// Chooses one of three ways to get a session: a Qt connection that is already registered, a libpq
// session for the QPSQL driver, or a new Qt connection for another driver. When the chosen way
// fails, it logs a warning and returns null.
std::unique_ptr<TarnSqlSession> TarnSqlObservationModel::createDatabase(const QString& scheme, const QString& user,
                                                                        const QString& password, const QString& host,
                                                                        int port, const QString& database) const
{
    if (JivDatabaseUri::isNamedConnectionScheme(scheme)) {
        // For this kind of scheme the host part of the address is the name of the registered Qt
        // connection.
        QSqlDatabase named = QSqlDatabase::database(host, true);
        if (named.isValid() && (named.isOpen() || named.open()))
            return std::make_unique<TarnQtSqlSession>(named, false);
        TarnGui::logWarning(TarnObservationModel::tr("Cannot open database connection \"%1\"").arg(host));
        return nullptr;
    }
    // A port of -1 is replaced by the scheme's default.
    const int effectivePort = port == -1 ? defaultPort(scheme) : port;
    const QString driver = JivDatabaseUri::driverName(scheme);
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        TarnGui::logWarning(TarnObservationModel::tr("There is no database driver available for \"%1\"").arg(scheme));
        return nullptr;
    }
    if (driver == QLatin1String("QPSQL")) {
        // libpq with deadlines rather than the blocking Qt driver: the GUI thread waits.
        QString text = scheme + QLatin1String("://") + QString::fromLatin1(QUrl::toPercentEncoding(user));
        // User, password and database are percent-encoded because the text is parsed again as an
        // address: a password a@b:c goes in as a%40b%3Ac, so its characters are not taken for
        // separators.
        if (!password.isEmpty())
            text += QLatin1Char(':') + QString::fromLatin1(QUrl::toPercentEncoding(password));
        text += QLatin1Char('@') + host;
        if (effectivePort > 0)
            text += QLatin1Char(':') + QString::number(effectivePort);
        text += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(database));
        auto session = std::make_unique<TarnPostgresSqlSession>(queryTimeout);
        if (!session->open(JivDatabaseUri(text))) {
            TarnGui::logWarning(TarnObservationModel::tr("Cannot open database connection to %1/%2").arg(host, database));
            return nullptr;
        }
        return session;
    }
    QSqlDatabase connection = QSqlDatabase::addDatabase(driver, data()->connectionName);
    if (!connection.isValid()) {
        // The local handle has to let go of the connection before removeDatabase(), which must not
        // run while a QSqlDatabase still refers to it.
        connection = QSqlDatabase();
        QSqlDatabase::removeDatabase(data()->connectionName);
        TarnGui::logWarning(TarnObservationModel::tr("Cannot create database driver for \"%1\"").arg(scheme));
        return nullptr;
    }
    connection.setHostName(host);
    connection.setDatabaseName(database);
    connection.setUserName(user);
    connection.setPassword(password);
    connection.setPort(effectivePort);
    if (!connection.open()) {
        connection = QSqlDatabase();
        QSqlDatabase::removeDatabase(data()->connectionName);
        TarnGui::logWarning(TarnObservationModel::tr("Cannot open database connection to %1/%2").arg(host, database));
        return nullptr;
    }
    return std::make_unique<TarnQtSqlSession>(connection, true);
}

bool TarnSqlObservationModel::ensureConnected() const
{
    if (isConnected())
        return true;
    const qint64 failedAt = data()->failedOpenAt;
    // After a failure, calls within reopenInterval return false at once, so an unreachable server
    // does not make each query wait for another attempt.
    if (failedAt != 0 && Jiv::monotonicMilliseconds() - failedAt < reopenInterval)
        return false;
    return const_cast<TarnSqlObservationModel*>(this)->openConnection();
}

// ---- Queries ----

bool TarnSqlObservationModel::exec(const QList<Statement>& statements, QList<Result>* results) const
{
    // ensureConnected() must have returned true before, since the session is used here directly.
    Data* x = data();
    // Type -1 asks whether any statement failed at all, another value whether one failed with just
    // that error type.
    const auto failed = [](const QList<Result>& list, int type) {
        return std::any_of(list.begin(), list.end(),
                           [type](const Result& r) { return type < 0 ? !r.isOk() : r.errorType == type; });
    };
    *results = x->database->run(statements);
    // Only connection errors lead to a retry, and the whole batch runs again, so its statements
    // must tolerate running twice; the ones in this class only read. With a retryCount of 2 a
    // batch runs at most 1 + 2 = 3 times.
    for (int retry = 0; retry < x->retryCount && failed(*results, TarnSqlSession::ConnectionError)
                        && x->database->isOpen();
         ++retry) {
        QThread::msleep(ulong(x->retryDelay));
        *results = x->database->run(statements);
    }
    if (!failed(*results, -1))
        return true;
    // Only the first failed statement is logged; results still holds the outcome of the others for
    // the caller.
    for (qsizetype i = 0; i < results->size(); ++i) {
        const Result& r = results->at(i);
        if (r.isOk())
            continue;
        TarnGui::logWarning(TarnObservationModel::tr("Failed SQL query: %1\n\tError type: %2\n\tError number: %3\n\tError message: %4.")
                                .arg(shortened(statements.at(i).text))
                                .arg(r.errorType)
                                .arg(r.errorNumber, r.error));
        break;
    }
    return false;
}

// Applies the rows of one key and leaves the cursor on the first row of another key, where the
// next observation continues. With measure rows for the indices 5, 5 and 7, the call for 5
// consumes two rows and the call for 7 starts at the third.
void TarnSqlObservationModel::setCustomFields(const QVariant& key, TarnObservation* observation, const Rows& rows,
                                              qsizetype* cursor)
{
    for (; *cursor < rows.size(); ++*cursor) {
        const QList<QByteArray>& row = rows.at(*cursor);
        if (row.size() < 3 || !sameKey(row.at(0), key))
            return;
        const QByteArray& text = row.at(1);
        // An empty value sets no role, but its row is still consumed.
        if (text.isEmpty())
            continue;
        const int role = row.at(2).toInt();
        if (isIntRole(role))
            observation->setData(role, JivVariant(text.toInt(nullptr, 10)));
        else
            observation->setData(role, JivVariant(doubleValue(text)));
    }
}

// Collects the classes of one key from the cursor on, moving it as setCustomFields() does. Without
// rows ClassificationRole stays unset; otherwise the first row's class becomes the element (0, 0)
// that TarnProductReport::classKey() reads.
void TarnSqlObservationModel::setClasses(const QVariant& key, TarnObservation* observation, const Rows& rows,
                                         qsizetype* cursor)
{
    QList<int> classes;
    for (; *cursor < rows.size(); ++*cursor) {
        const QList<QByteArray>& row = rows.at(*cursor);
        if (row.size() < 2 || !sameKey(row.at(0), key))
            break;
        classes.append(row.at(1).toInt());
    }
    if (!classes.isEmpty())
        observation->setData(Tarn::ClassificationRole, JivVariant(JivMatrix<int>(int(classes.size()), 1, classes)));
}

void TarnSqlObservationModel::fetchProducts() const
{
    Data* x = data();
    // A filled cache is used as it is; the database is read again only once the cache is empty.
    if (!x->productCache.isEmpty() || x->databaseUri.isEmpty() || !ensureConnected())
        return;
    try {
        QList<Result> results;
        if (!exec({Statement{newestProducts, {QByteArray::number(x->productLimit)}}}, &results))
            return;
        const Rows products = results.first().rows;
        // Every product's measures and classes in one more round trip.
        QList<Statement> details;
        QList<QDateTime> starts;
        for (const QList<QByteArray>& row : products) {
            const QDateTime start = TarnSqlSession::utcTime(row.value(0));
            starts.append(start);
            const QByteArray key = TarnSqlSession::timeText(start);
            details.append(Statement{productMeasures, {key}});
            details.append(Statement{productClasses, {key}});
        }
        // The return value of exec() is not needed here: each product checks its own two results
        // below, and a failed detail query costs it only its measures and classes, not its place
        // in the cache.
        QList<Result> detailResults;
        if (!details.isEmpty())
            exec(details, &detailResults);
        for (qsizetype i = 0; i < products.size(); ++i) {
            const QList<QByteArray>& row = products.at(i);
            TarnProductInfo info(Tarn::toProductId(starts.at(i)));
            info.setEndTime(TarnSqlSession::utcTime(row.value(1)));
            info.setProductCode(QString::fromUtf8(row.value(2)));
            info.setWidth(doubleValue(row.value(3)));
            info.setLength(doubleValue(row.value(4)));
            // There are two statements per product, measures at 2 * i and classes at 2 * i + 1, so
            // the product at i = 3 uses the results 6 and 7.
            const qsizetype m = 2 * i;
            if (m + 1 < detailResults.size() && detailResults.at(m).isOk() && detailResults.at(m + 1).isOk()) {
                qsizetype measureRow = 0;
                qsizetype classRow = 0;
                setCustomFields(starts.at(i), &info, detailResults.at(m).rows, &measureRow);
                setClasses(starts.at(i), &info, detailResults.at(m + 1).rows, &classRow);
            }
            x->productCache.insert(info);
        }
    } catch (const JivException& e) {
        TarnGui::logWarning(e.message());
    }
}

QString TarnSqlObservationModel::imageBaseUri() const
{
    const JivDatabaseUri uri(data()->databaseUri);
    // An empty result makes fetchDefects() leave the image address unset. A named connection has a
    // connection name in place of a host, so no address can be built from it.
    if (data()->imageServerPort <= 0 || uri.isNamedConnection())
        return QString();
    // An IPv6 host needs brackets in a URL, or its colons would be read as the port separator: ::1
    // becomes [::1].
    const QString host = uri.host().contains(QLatin1Char(':')) ? QLatin1Char('[') + uri.host() + QLatin1Char(']')
                                                                : uri.host();
    const QString database = uri.databaseName().isEmpty() ? data()->defaultDatabaseName : uri.databaseName();
    return QStringLiteral("http://%1:%2/%3/").arg(host, QString::number(data()->imageServerPort),
                                                  QString::fromLatin1(QUrl::toPercentEncoding(database)));
}

// ---- Store hooks ----

bool TarnSqlObservationModel::isInDatabase(Tarn::ProductId id) const
{
    Data* x = data();
    // An engine without a result writer: nothing can be read back, and a "no" would
    // drop every finished product at the next product start. Memory holds them as for
    // a local engine.
    if (x->databaseUri.isEmpty())
        return TarnObservationModel::isInDatabase(id);
    if (ensureConnected()) {
        QList<Result> results;
        if (exec({Statement{presence, {QByteArray::number(x->productLimit)}}}, &results)) {
            // The comparison is on text, so the id must print in the same 17-digit form that the
            // query renders. The query covers the newest productLimit products, so an older one
            // counts as absent.
            const QByteArray wanted = Tarn::toString(id).toLatin1();
            for (const QList<QByteArray>& row : std::as_const(results.first().rows))
                if (row.value(0) == wanted)
                    return true;
        }
    }
    // Each path that has not found the product ends here, a failed connection or query included;
    // its cached info is removed so that fetchProductInfo() no longer offers it.
    data()->productCache.remove(id);
    return false;
}

bool TarnSqlObservationModel::fetchProductInfo(TarnProductInfo* product) const
{
    // Answers from the cache alone, without a query; *product stays untouched when the id is not
    // cached.
    const TarnProductInfo* at = data()->productCache.find(product->productId());
    if (!at)
        return false;
    *product = *at;
    return true;
}

// Returns the index at which reading continues: one past the last defect read, or first when the
// range had no rows; -1 reports a failure. The new defects are appended to the caller's list as
// raw pointers and are not deleted here.
int TarnSqlObservationModel::fetchDefects(Tarn::ProductId id, QList<TarnImageObservation*>* defects, int first,
                                          int end) const
{
    Data* x = data();
    if (!ensureConnected())
        return -1;
    const QByteArray key = TarnSqlSession::timeText(Tarn::toDateTime(id));
    const QList<QByteArray> values{key, QByteArray::number(first), QByteArray::number(end)};
    QList<Result> results;
    if (!exec({Statement{rangeDefects, values}, Statement{rangeMeasures, values}, Statement{rangeClasses, values}},
              &results)) {
        // For a product newer than everything cached, a failed query counts as nothing read yet:
        // the answer is the same as for an empty range, and no warning is added here.
        if (!x->productCache.isEmpty() && x->productCache.newestId() < id)
            return first;
        TarnGui::logWarning(TarnObservationModel::tr("Couldn't read defects from database."));
        data()->productCache.remove(id);
        return -1;
    }
    const QString images = imageBaseUri();
    const Rows& measures = results.at(1).rows;
    const Rows& classes = results.at(2).rows;
    qsizetype measureRow = 0;
    qsizetype classRow = 0;
    int next = first;
    for (const QList<QByteArray>& row : std::as_const(results.first().rows)) {
        if (row.size() < 7)
            continue;
        const int index = row.at(1).toInt();
        auto* defect = new TarnImageObservation;
        defect->setTime(TarnSqlSession::utcTime(row.at(0)));
        defect->setProductId(id);
        defect->setIndex(index);
        defect->setMmX(doubleValue(row.at(2)));
        defect->setMmY(doubleValue(row.at(3)));
        defect->setMmWidth(doubleValue(row.at(4)));
        defect->setMmLength(doubleValue(row.at(5)));
        defect->setSource(row.at(6).toInt());
        if (!images.isEmpty())
            defect->setImageUri(images);
        // Rows of indices below this one (none when the writer is consistent) are passed.
        while (measureRow < measures.size() && measures.at(measureRow).value(0).toLongLong() < index)
            ++measureRow;
        while (classRow < classes.size() && classes.at(classRow).value(0).toLongLong() < index)
            ++classRow;
        setCustomFields(index, defect, measures, &measureRow);
        setClasses(index, defect, classes, &classRow);
        defects->append(defect);
        // Gaps in the indices are passed over: rows 10, 11 and 14 make the result 15.
        next = index + 1;
    }
    return next;
}

Tarn::ProductId TarnSqlObservationModel::fetchPreviousProduct(Tarn::ProductId id) const
{
    // The cache has to be filled first, since previous() searches only what it holds.
    fetchProducts();
    return data()->productCache.previous(id);
}

Tarn::ProductId TarnSqlObservationModel::fetchNextProduct(Tarn::ProductId id) const
{
    // Fills the cache before the search, as fetchPreviousProduct() does.
    fetchProducts();
    return data()->productCache.next(id);
}
