/*
 * Reads products and defects back from a result database and turns the rows into observation
 * objects. Reads that need the server first call ensureConnected(), which reuses the session in
 * Data or reopens it, then hand fixed statements to exec(), which runs them as one batch with
 * retries. Browsing fills productCache through fetchProducts() and then answers from it. Defect
 * ranges are not cached: fetchDefects() builds objects from one result and attaches measures and
 * classes from two others by defect index. Both paths share setCustomFields() and setClasses(), so
 * their statements must keep the same column layout.
 */
#include "gui/models/tarnsqlobservationmodel.h"

#include "gui/application/tarnguilog.h"
#include "gui/models/tarnpostgressqlsession.h"
#include "gui/models/tarnqtsqlsession.h"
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
#include <vector>

namespace {

using Statement = TarnSqlSession::Statement;
using Result = TarnSqlSession::Result;

// fetchProducts() reads these columns by position, so their order must match there. Newest first,
// so that the limit drops the oldest products.
const QByteArray newestProducts =
    QByteArrayLiteral("SELECT start_time, stop_time, code, width, length FROM product ORDER BY start_time DESC LIMIT ?");
// Same layout as rangeMeasures, because setCustomFields() reads column 1 as the value and uses
// column 2 directly as the observation role.
const QByteArray productMeasures =
    QByteArrayLiteral("SELECT product_id, value, measurement_info_id FROM product_measurement WHERE product_id = ?");
const QByteArray productClasses =
    QByteArrayLiteral("SELECT product_id, product_class_id FROM product_class_product WHERE product_id = ?");
// The range is half open. The ascending order is needed twice: by the binary search in
// DefectsByIndex, and by fetchDefects(), which takes the index to go on from out of the last row.
const QByteArray rangeDefects = QByteArrayLiteral(
    "SELECT detect_time, index, x, y, width, length, source FROM defect WHERE product_id = ? AND index >= ? AND "
    "index < ? ORDER BY index");
// Measures and classes come in the order the server finds them: sorting them would make
// it walk the index row by row (about three times the cost of reading the rows) for an
// order the merge does not need. A measure without a value leaves its role absent: such
// rows are not sent at all.
const QByteArray rangeMeasures = QByteArrayLiteral(
    "SELECT defect_index, value, measurement_info_id FROM defect_measurement WHERE product_id = ? AND defect_index "
    ">= ? AND defect_index < ? AND value IS NOT NULL");
const QByteArray rangeClasses = QByteArrayLiteral(
    "SELECT defect_index, defect_class_id FROM defect_class_defect WHERE product_id = ? AND defect_index >= ? AND "
    "defect_index < ?");
// The start times in the 17-digit text form of product ids, rendered by the server.
const QByteArray presence = QByteArrayLiteral(
    "SELECT to_char(start_time, 'YYYYMMDDHH24MISSMS') FROM product ORDER BY start_time DESC LIMIT ?");

// Measurement roles whose values are whole numbers.
bool isIntRole(int role)
{
    // Decides how setCustomFields() stores a measure: listed roles become an int, every other role
    // a double. A new whole-number role has to be added here, or its values are stored as reals.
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

// The end of the run of rows from begin whose first column is one integer, *key.
qsizetype keyRun(const TarnSqlRows& rows, qsizetype begin, int* key)
{
    *key = rows.toInt(begin, 0);
    // Needs begin < rows.size(). The run has at least that one row, so a loop that goes on from
    // the returned end always advances. First columns 4, 4, 7 from row 0 give key 4 and end 2.
    qsizetype end = begin + 1;
    while (end < rows.size() && rows.toInt(end, 0) == *key)
        ++end;
    return end;
}

// The defects just read by index, for rows that name them: rows come mostly in the
// defects' order, so the one after the last found is tried first.
class DefectsByIndex
{
public:
    void append(int index, TarnImageObservation* defect)
    {
        // Calls must come in ascending index order, since find() does a binary search in _indices.
        // The two vectors grow together, so one position serves both.
        _indices.push_back(index);
        _defects.push_back(defect);
    }
    // Null for an index that was not read. Takes constant time while indices are asked for in
    // order, and a binary search after a jump. With 10, 11 and 14 read, asking for them in turn
    // uses the hint each time, while going back to 11 searches.
    TarnImageObservation* find(int index)
    {
        const qsizetype count = qsizetype(_indices.size());
        if (_hint >= count || _indices[_hint] != index) {
            const auto at = std::lower_bound(_indices.begin(), _indices.end(), index);
            if (at == _indices.end() || *at != index)
                return nullptr;
            _hint = at - _indices.begin();
        }
        return _defects[_hint++];
    }

private:
    std::vector<int> _indices; // ascending, as the defects are read
    std::vector<TarnImageObservation*> _defects;
    qsizetype _hint = 0;
};

// The end of the run of rows from begin whose first column is the time start.
qsizetype timeRun(const TarnSqlRows& rows, qsizetype begin, const QDateTime& start)
{
    while (begin < rows.size() && rows.toTime(begin, 0) == start)
        ++begin;
    return begin;
}

QString shortened(const QByteArray& statement)
{
    const QString text = QString::fromUtf8(statement);
    return text.size() > 100 ? text.left(97) + QLatin1String("...") : text;
}

} // namespace

// Counts up with each model constructed by URI, so that each has its own connection name: tarn0,
// tarn1 and so on. Qt keeps connections in one registry by name, where a second one of the same
// name replaces the first.
int TarnSqlObservationModel::_iConnectionIndex = 0;

TarnSqlObservationModel::Data::Data() = default;
TarnSqlObservationModel::Data::~Data() = default;

TarnSqlObservationModel::TarnSqlObservationModel()
    : TarnSqlObservationModel(QStringLiteral("psql://tarn@localhost/tarn"))
{
}

TarnSqlObservationModel::TarnSqlObservationModel(const QString& uri) : TarnObservationModel(new Data)
{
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
    // The old session goes first, also when the new URI turns out to be invalid, because the new
    // connection may be registered under the same name.
    closeConnection();
    Data* x = data();
    const JivDatabaseUri uri(x->databaseUri);
    if (!uri.isValid()) {
        TarnGui::logWarning(TarnObservationModel::tr("Database uri has not been set or it is incorrectly formatted."));
        return false;
    }
    const QString database = uri.databaseName().isEmpty() ? x->defaultDatabaseName : uri.databaseName();
    x->database = createDatabase(uri.scheme(), uri.userName(), uri.password(), uri.host(), uri.port(), database);
    // Zero means no failure, so a failure at clock value 0 is recorded as 1.
    x->failedOpenAt = x->database ? 0 : qMax<qint64>(1, Jiv::monotonicMilliseconds());
    return x->database != nullptr;
}

void TarnSqlObservationModel::closeConnection()
{
    // The session is destroyed before the name is removed, because a Qt connection must not be in
    // use when removeDatabase() is called.
    data()->database.reset();
    // A connection of this model's name left behind by a driver session goes too.
    if (QSqlDatabase::contains(data()->connectionName))
        QSqlDatabase::removeDatabase(data()->connectionName);
}

std::unique_ptr<TarnSqlSession> TarnSqlObservationModel::createDatabase(const QString& scheme, const QString& user,
                                                                        const QString& password, const QString& host,
                                                                        int port, const QString& database) const
{
    if (JivDatabaseUri::isNamedConnectionScheme(scheme)) {
        QSqlDatabase named = QSqlDatabase::database(host, true);
        if (named.isValid() && (named.isOpen() || named.open()))
            return std::make_unique<TarnQtSqlSession>(named, false);
        TarnGui::logWarning(TarnObservationModel::tr("Cannot open database connection \"%1\"").arg(host));
        return nullptr;
    }
    const int effectivePort = port == -1 ? defaultPort(scheme) : port;
    const QString driver = JivDatabaseUri::driverName(scheme);
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        TarnGui::logWarning(TarnObservationModel::tr("There is no database driver available for \"%1\"").arg(scheme));
        return nullptr;
    }
    if (driver == QLatin1String("QPSQL")) {
        // libpq with deadlines rather than the blocking Qt driver: the GUI thread waits.
        QString text = scheme + QLatin1String("://") + QString::fromLatin1(QUrl::toPercentEncoding(user));
        // The parts are percent-encoded because the text is parsed again as a URI: an @ in a
        // password goes in as %40 and cannot be taken for the start of the host.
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
        // The local handle is emptied first, since Qt warns when a connection is removed while a
        // handle still refers to it.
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
    // Within reopenInterval of the last failure the read gives up at once. With 2000 ms and a
    // failure at 10000, a read at 11500 returns false and one at 12000 tries to open again.
    const qint64 failedAt = data()->failedOpenAt;
    if (failedAt != 0 && Jiv::monotonicMilliseconds() - failedAt < reopenInterval)
        return false;
    return const_cast<TarnSqlObservationModel*>(this)->openConnection();
}

// ---- Queries ----

bool TarnSqlObservationModel::exec(const QList<Statement>& statements, QList<Result>* results) const
{
    // The caller must have a session, which ensureConnected() provides. Results are matched to
    // statements by position, here for the log and in the callers.
    Data* x = data();
    const auto failed = [](const QList<Result>& list, int type) {
        return std::any_of(list.begin(), list.end(),
                           [type](const Result& r) { return type < 0 ? !r.isOk() : r.errorType == type; });
    };
    *results = x->database->run(statements);
    // Only connection errors are repeated; a statement the server rejects would fail the same way
    // again. The whole batch runs again, not just the failed part, and replaces all results. Three
    // retries 100 ms apart make at most four runs and 300 ms of sleep.
    for (int retry = 0; retry < x->retryCount && failed(*results, TarnSqlSession::ConnectionError)
                        && x->database->isOpen();
         ++retry) {
        QThread::msleep(ulong(x->retryDelay));
        *results = x->database->run(statements);
    }
    if (!failed(*results, -1))
        return true;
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

void TarnSqlObservationModel::setCustomFields(TarnObservation* observation, const TarnSqlRows& rows, qsizetype begin,
                                              qsizetype end)
{
    for (qsizetype r = begin; r < end; ++r) {
        // Product measures are not filtered by the server as defect measures are, so a missing
        // value can arrive here as an empty field; without the skip it would be converted as if it
        // were a number.
        if (rows.field(r, 1).isEmpty())
            continue;
        const int role = rows.toInt(r, 2);
        if (isIntRole(role))
            observation->setData(role, JivVariant(rows.toInt(r, 1)));
        else
            observation->setData(role, JivVariant(rows.toDouble(r, 1)));
    }
}

void TarnSqlObservationModel::setClasses(TarnObservation* observation, const TarnSqlRows& rows, qsizetype begin,
                                         qsizetype end, QHash<int, JivVariant>* singles)
{
    if (begin >= end)
        return;
    const int count = int(end - begin);
    // Rows in the server's order may bring an observation's classes in more than one run.
    const JivMatrix<int> earlier = observation->data(Tarn::ClassificationRole).value<JivMatrix<int>>();
    const int before = earlier.rows();
    if (count == 1 && before == 0 && singles) {
        // Most defects have one class: one shared value per class (values never change in place).
        const int id = rows.toInt(begin, 1);
        auto kept = singles->constFind(id);
        if (kept == singles->constEnd())
            kept = singles->insert(id, JivVariant(JivMatrix<int>(1, 1, {id})));
        observation->setData(Tarn::ClassificationRole, *kept);
        return;
    }
    // The two loops write every row, so the matrix needs no initial fill. Earlier classes 2 and 5
    // with a new row 7 make before 2 and count 1, and the list 2, 5, 7. A new matrix is built
    // because the earlier one may be shared with other defects through singles.
    JivMatrix<int> classes(before + count, 1, Jiv::Uninitialized);
    for (int i = 0; i < before; ++i)
        *classes.row(i) = earlier(i, 0);
    for (int i = 0; i < count; ++i)
        *classes.row(before + i) = rows.toInt(begin + i, 1);
    observation->setData(Tarn::ClassificationRole, JivVariant(classes));
}

void TarnSqlObservationModel::fetchProducts() const
{
    Data* x = data();
    // Does nothing while the cache holds any product; only an empty cache is read anew.
    if (!x->productCache.isEmpty() || x->databaseUri.isEmpty() || !ensureConnected())
        return;
    try {
        QList<Result> results;
        if (!exec({Statement{newestProducts, {QByteArray::number(x->productLimit)}}}, &results))
            return;
        const TarnSqlRows products = results.first().rows;
        // Every product's measures and classes in one more round trip.
        QList<Statement> details;
        QList<QDateTime> starts;
        for (qsizetype i = 0; i < products.size(); ++i) {
            const QDateTime start = products.toTime(i, 0);
            starts.append(start);
            const QByteArray key = TarnSqlSession::timeText(start);
            // Two statements per product in fixed order, so product i has its measures at 2 * i
            // and its classes at 2 * i + 1: product 3 uses results 6 and 7.
            details.append(Statement{productMeasures, {key}});
            details.append(Statement{productClasses, {key}});
        }
        QList<Result> detailResults;
        // A failure here does not end the read: the loop below checks the two results of each
        // product, and a product without them is still cached with its times, code and size.
        if (!details.isEmpty())
            exec(details, &detailResults);
        for (qsizetype i = 0; i < products.size(); ++i) {
            TarnProductInfo info(Tarn::toProductId(starts.at(i)));
            info.setEndTime(products.toTime(i, 1));
            info.setProductCode(QString::fromUtf8(products.field(i, 2)));
            info.setWidth(products.toDouble(i, 3));
            info.setLength(products.toDouble(i, 4));
            const qsizetype m = 2 * i;
            if (m + 1 < detailResults.size() && detailResults.at(m).isOk() && detailResults.at(m + 1).isOk()) {
                const TarnSqlRows& measures = detailResults.at(m).rows;
                const TarnSqlRows& classes = detailResults.at(m + 1).rows;
                setCustomFields(&info, measures, 0, timeRun(measures, 0, starts.at(i)));
                setClasses(&info, classes, 0, timeRun(classes, 0, starts.at(i)));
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
    // Without an image server port, or with a named connection, whose host part is no network
    // address, defects get no image address.
    if (data()->imageServerPort <= 0 || uri.isNamedConnection())
        return QString();
    // An IPv6 host needs brackets, or its colons would run into the port.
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
            // The server renders the times in the same text form as the id, so they compare as
            // bytes without parsing. Only the newest productLimit products are asked for, so an
            // older one counts as not stored.
            const QByteArray wanted = Tarn::toString(id).toLatin1();
            const TarnSqlRows& rows = results.first().rows;
            for (qsizetype i = 0; i < rows.size(); ++i)
                if (rows.field(i, 0) == wanted)
                    return true;
        }
    }
    // A product that was not found, or could not be looked up, also loses its cached descriptor,
    // so browsing no longer offers it from the cache.
    data()->productCache.remove(id);
    return false;
}

bool TarnSqlObservationModel::fetchProductInfo(TarnProductInfo* product) const
{
    // Does not ask the server: a product is known here only once fetchProducts() has cached it.
    // Otherwise *product stays untouched.
    const TarnProductInfo* at = data()->productCache.find(product->productId());
    if (!at)
        return false;
    *product = *at;
    return true;
}

int TarnSqlObservationModel::fetchDefects(Tarn::ProductId id, QList<TarnImageObservation*>* defects, int first,
                                          int end) const
{
    // Appends the stored defects with first <= index < end and returns the index to go on from, or
    // -1 when the read failed. For 100 to 200 with the last row at 150 that is 151; with no rows
    // it is 100. The new objects pass to the caller with the list.
    Data* x = data();
    if (!ensureConnected())
        return -1;
    const QByteArray key = TarnSqlSession::timeText(Tarn::toDateTime(id));
    const QList<QByteArray> values{key, QByteArray::number(first), QByteArray::number(end)};
    QList<Result> results;
    // The defects' times and reals in binary form: turning them into text costs the server
    // more than the rest of the statement.
    if (!exec({Statement{rangeDefects, values, true}, Statement{rangeMeasures, values}, Statement{rangeClasses, values}},
              &results)) {
        // A failed read of a product newer than the newest cached one is taken as nothing stored
        // yet: returning first tells the caller that no defect was read.
        if (!x->productCache.isEmpty() && x->productCache.newestId() < id)
            return first;
        TarnGui::logWarning(TarnObservationModel::tr("Couldn't read defects from database."));
        data()->productCache.remove(id);
        return -1;
    }
    const QString images = imageBaseUri();
    const TarnSqlRows& rows = results.at(0).rows;
    const TarnSqlRows& measures = results.at(1).rows;
    const TarnSqlRows& classes = results.at(2).rows;
    DefectsByIndex byIndex;
    defects->reserve(defects->size() + rows.size());
    int next = first;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const int index = rows.toInt(r, 1);
        auto* defect = new TarnImageObservation;
        defect->setTime(rows.toTime(r, 0));
        defect->setProductId(id);
        defect->setIndex(index);
        defect->setMmX(rows.toDouble(r, 2));
        defect->setMmY(rows.toDouble(r, 3));
        defect->setMmWidth(rows.toDouble(r, 4));
        defect->setMmLength(rows.toDouble(r, 5));
        defect->setSource(rows.toInt(r, 6));
        if (!images.isEmpty())
            defect->setImageUri(images);
        defects->append(defect);
        byIndex.append(index, defect);
        next = index + 1; // below end, which is an int
    }
    // One pass over each: a run of rows of one defect at a time. Rows of no defect read
    // here (none when the writer is consistent) are passed over.
    for (qsizetype begin = 0, end = 0; begin < measures.size(); begin = end) {
        int index = 0;
        end = keyRun(measures, begin, &index);
        if (TarnImageObservation* defect = byIndex.find(index))
            setCustomFields(defect, measures, begin, end);
    }
    // Lives for one call: defects of this range with the same single class share a matrix, and
    // nothing is kept between reads.
    QHash<int, JivVariant> singleClasses;
    for (qsizetype begin = 0, end = 0; begin < classes.size(); begin = end) {
        int index = 0;
        end = keyRun(classes, begin, &index);
        if (TarnImageObservation* defect = byIndex.find(index))
            setClasses(defect, classes, begin, end, &singleClasses);
    }
    return next;
}

Tarn::ProductId TarnSqlObservationModel::fetchPreviousProduct(Tarn::ProductId id) const
{
    // Fills an empty cache first. The neighbour is then looked up in the cache alone, so this hook
    // reaches no further back than the products read there.
    fetchProducts();
    return data()->productCache.previous(id);
}

Tarn::ProductId TarnSqlObservationModel::fetchNextProduct(Tarn::ProductId id) const
{
    fetchProducts();
    return data()->productCache.next(id);
}
