#include "base/database/tarndatabasewriter.h"

#include "platform/core/jivmatrix.h"
#include "core/classification/tarnclassinfo.h"
#include "core/observation/tarnimageobservation.h"
#include "core/tarnproductid.h"
#include "platform/database/jivdatabaseuri.h"
#include "platform/database/jivpostgresarray.h"
#include "platform/core/jivlog.h"

#include <QThread>
#include <QTimerEvent>
#include <QUrl>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// The inserts of many rows: one array per column, unnested by the server, and the
// product's start time once. Their text never changes, so each is prepared once per
// session. The rows go in the order of the arrays.
struct RowInsert
{
    const char* name;
    const char* text;
};
const RowInsert defectInsert{
    "qualon_defect",
    "INSERT INTO defect (product_id, index, detect_time, source, x, y, width, length) SELECT ?::timestamp, * FROM "
    "unnest(?::int4[], ?::timestamp[], ?::int4[], ?::float8[], ?::float8[], ?::float8[], ?::float8[])"};
const RowInsert defectMeasurementInsert{
    "qualon_defect_measurement",
    "INSERT INTO defect_measurement (product_id, defect_index, value, measurement_info_id) SELECT ?::timestamp, * FROM "
    "unnest(?::int4[], ?::float8[], ?::int4[])"};
const RowInsert defectClassInsert{
    "qualon_defect_class_defect",
    "INSERT INTO defect_class_defect (product_id, defect_index, defect_class_id) SELECT ?::timestamp, * FROM "
    "unnest(?::int4[], ?::int4[])"};
const RowInsert productMeasurementInsert{
    "qualon_product_measurement",
    "INSERT INTO product_measurement (product_id, value, measurement_info_id) SELECT ?::timestamp, * FROM "
    "unnest(?::float8[], ?::int4[])"};
const RowInsert productClassInsert{
    "qualon_product_class_product",
    "INSERT INTO product_class_product (product_id, product_class_id) SELECT ?::timestamp, * FROM unnest(?::int4[])"};
const RowInsert productInsert{"qualon_product", "INSERT INTO product (start_time) VALUES (?::timestamp)"};

TarnDatabaseWork::Statement rowInsert(const RowInsert& insert, const QByteArray& key,
                                      std::initializer_list<const JivPostgresArray*> columns)
{
    TarnDatabaseWork::Statement statement{QByteArray(insert.text), {key}, true, QByteArray(insert.name)};
    for (const JivPostgresArray* column : columns)
        statement.values.append(column->data());
    return statement;
}

// The UTC time as "yyyy-MM-dd hh:mm:ss.zzz" (C locale digits), a null string for an
// invalid time or a year the database cannot take.
QString timeText(const QDateTime& time)
{
    if (!time.isValid())
        return QString();
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    const QTime clock = utc.time();
    if (date.year() < 1 || date.year() > 9999)
        return QString();
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", date.year(), date.month(),
                                     date.day(), clock.hour(), clock.minute(), clock.second(), clock.msec());
    return QString::fromLatin1(text, length);
}

// A bound time: its text, which the database reads as a timestamp, or NULL (a null
// byte array).
QByteArray timeParameter(const QDateTime& time)
{
    return timeText(time).toLatin1();
}

// The UTC wall clock of a time in milliseconds since 1970, for the binary form; false for
// the times that the text form writes as NULL.
bool timeValue(const QDateTime& time, qint64* msecs)
{
    if (!time.isValid())
        return false;
    const int year = time.toUTC().date().year();
    if (year < 1 || year > 9999)
        return false;
    *msecs = time.toMSecsSinceEpoch();
    return true;
}

void appendTime(JivPostgresArray& column, const QDateTime& time)
{
    qint64 msecs = 0;
    if (timeValue(time, &msecs))
        column.appendTimestamp(msecs);
    else
        column.appendNull();
}

QByteArray keyValue(Tarn::ProductId id)
{
    qint64 msecs = 0;
    return timeValue(Tarn::toDateTime(id), &msecs) ? JivPostgresArray::timestampValue(msecs) : QByteArray();
}

// The stored values of the roles that the observation holds as an int or a double;
// the number of rows added.
int appendMeasurements(const QList<int>& roles, const TarnObservation& observation, JivPostgresArray& values,
                       JivPostgresArray& roleIds)
{
    int added = 0;
    for (int role : roles) {
        if (!observation.hasData(role))
            continue;
        double value = 0;
        if (!TarnDatabaseWriter::measurementValue(observation.data(role), &value))
            continue;
        values.append(value);
        roleIds.append(role);
        ++added;
    }
    return added;
}

// The class ids of the observation: the first column of the int matrix under
// ClassificationRole; the number of rows added.
int appendClasses(const TarnObservation& observation, JivPostgresArray& ids)
{
    const JivVariant value = observation.data(Tarn::ClassificationRole);
    if (value.type() != JivVariant::IntMatrix)
        return 0;
    const JivMatrix<int> classes = value.value<JivMatrix<int>>();
    if (classes.columns() < 1)
        return 0;
    for (int row = 0; row < classes.rows(); ++row)
        ids.append(classes.at(row, 0));
    return classes.rows();
}

// A bound double in the text form the database reads back as the same value.
QByteArray doubleParameter(double value)
{
    if (std::isnan(value))
        return QByteArrayLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    return QByteArray::number(value, 'g', 17);
}

// A bound text; a null string stays NULL.
QByteArray textParameter(const QString& text)
{
    return text.isNull() ? QByteArray() : text.toUtf8();
}

TarnDatabaseWork::Statement statement(const QString& text, const QList<QByteArray>& values = {})
{
    return TarnDatabaseWork::Statement{text.toUtf8(), values};
}

// The check of a part that adds rows under a product: one of its rows.
TarnDatabaseWork::Statement rowCheck(const char* table, const QString& condition)
{
    return statement(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(QLatin1String(table), condition));
}

QList<int> rolesFrom(int first, int last)
{
    QList<int> roles;
    for (int role = first; role <= last; ++role)
        roles.append(role);
    return roles;
}

} // namespace

TarnDatabaseWriter::TarnDatabaseWriter()
    : _storage(this, this)
    , _sender(&_backlog, [this] { return databaseUri(); }, logModule())
{
    setIgnoreErrors(true);
    setProtectionLevel("imageServerPort", 2);
}

TarnDatabaseWriter::~TarnDatabaseWriter()
{
    if (_saveTimerId >= 0 && QThread::currentThread() == thread())
        killTimer(_saveTimerId);
    _storage.stopImageWriter();
    finishStoring();
    _backlog.abort();
    runInDatabaseThread([this] { _sender.close(); });
}

bool TarnDatabaseWriter::finishStoring()
{
    // As long as the database takes work, it gets the time it needs; one that takes
    // nothing for drainTimeout ms (away, stopped, or refusing) gets no more.
    if (_backlog.waitWhileProgressing(drainTimeout()))
        return true;
    _backlog.abort();
    // The drain sees the flag within a slice of its wait and gives back what it holds.
    runInDatabaseThread([this] { _sender.close(); });
    const qint64 defects = lostDefects();
    const qint64 products = lostProducts();
    _backlog.dropAll();
    if (lostDefects() != defects || lostProducts() != products)
        jivLog(logModule(), QtWarningMsg, "%s",
               tr("The database took nothing for %1 ms. Not stored in the database: %2 defects and %3 products in all.")
                   .arg(drainTimeout())
                   .arg(lostDefects())
                   .arg(lostProducts())
                   .toLocal8Bit()
                   .constData());
    if (_backlog.resume())
        postToDatabaseThread([this] { _sender.drain(); });
    return false;
}

JIV_DEFINE_META_OBJECT(TarnDatabaseWriter, "TarnDatabaseWriter", 0)

const QList<int>& TarnDatabaseWriter::defectMeasurementRoles()
{
    static const QList<int> roles = QList<int>{Tarn::LaneIndexRole}
                                    + rolesFrom(Tarn::FirstDefectMeasurementRole, Tarn::LastDefectMeasurementRole);
    return roles;
}

const QList<int>& TarnDatabaseWriter::productMeasurementRoles()
{
    static const QList<int> roles = rolesFrom(Tarn::MeanProductWidthRole, Tarn::LastProductMeasurementRole);
    return roles;
}

// ---- Text forms ----

QString TarnDatabaseWriter::formatTime(const QDateTime& time)
{
    const QString text = timeText(time);
    if (text.isNull())
        return QStringLiteral("NULL");
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString TarnDatabaseWriter::formatProductId(long long id)
{
    return formatTime(Tarn::toDateTime(id));
}

bool TarnDatabaseWriter::measurementValue(const JivVariant& value, double* stored)
{
    switch (value.type()) {
    case JivVariant::Int:
        *stored = value.value<int>();
        return true;
    case JivVariant::Double: {
        const double number = value.value<double>();
        if (!std::isfinite(number)) {
            *stored = number;
            return true;
        }
        // Four decimals: the double that the database reads from Qt's fixed-point text
        // of the value, exactly as if that text were sent (Qt rounds exact ties away
        // from zero, so the rounding is left to Qt's formatter).
        const QByteArray fixed = QByteArray::number(number, 'f', 4);
        return std::from_chars(fixed.cbegin(), fixed.cend(), *stored).ec == std::errc();
    }
    default:
        return false;
    }
}

// ---- Framework hooks ----

void TarnDatabaseWriter::check(bool reset)
{
    JivDatabaseOperation::check(reset);
    restartSaveTimer(saveInterval());
    _saveFlag.store(false);
    const JivDatabaseUri uri(databaseUri());
    if (uri.isValid())
        setImageBaseUrl(uri.host(), uri.databaseName());
    if (reset) {
        JivWriteLocker lock(&processLock());
        checkFields();
        resetProduct();
        _buffer.clear();
    }
}

void TarnDatabaseWriter::aboutToChangeState(JivOperation::State newState)
{
    JivDatabaseOperation::aboutToChangeState(newState);
    if (newState != JivOperation::Stopped)
        return;
    {
        JivWriteLocker lock(&processLock());
        finishProduct();
    }
    _storage.stopImageWriter();
}

void TarnDatabaseWriter::process()
{
    _storage.process(activeInputGroup());
    if (_saveFlag.load() || _buffer.size() > 10) {
        _saveFlag.store(false);
        storeBufferedData();
    }
}

void TarnDatabaseWriter::syncEvent(JivFlowController::SyncEvent* event)
{
    _storage.syncEvent(event);
}

void TarnDatabaseWriter::finishedProductReceived(const TarnProductObservation& product)
{
    _finishedProduct = product;
}

void TarnDatabaseWriter::frameEnded()
{
    finishProduct();
}

void TarnDatabaseWriter::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != _saveTimerId) {
        JivDatabaseOperation::timerEvent(event);
        return;
    }
    JivWriteLocker lock(&processLock());
    if (state() == JivOperation::Running)
        _saveFlag.store(true);
}

QSqlDatabase TarnDatabaseWriter::createDatabase(const QString& scheme, const QString& user, const QString& password,
                                                const QString& host, int port, const QString& database)
{
    setImageBaseUrl(host, database);
    return JivDatabaseOperation::createDatabase(scheme, user, password, host, port, database);
}

void TarnDatabaseWriter::setImageBaseUrl(const QString& host, const QString& database)
{
    // An IPv6 host goes in brackets and the database name is percent-encoded, or the URL
    // would name another server or none; one arg() call, so that a "%" in the host or the
    // name is never taken for a place marker.
    const QString hostText = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    const QString url = QStringLiteral("http://%1:%2/%3/").arg(hostText, QString::number(imageServerPort()),
                                                              QString::fromLatin1(QUrl::toPercentEncoding(database)));
    QMutexLocker lock(&_imageBaseMutex);
    _imageBaseUrl = url;
}

QString TarnDatabaseWriter::imageBaseUrl() const
{
    QMutexLocker lock(&_imageBaseMutex);
    return _imageBaseUrl;
}

bool TarnDatabaseWriter::waitUntilStored(int msecs)
{
    return _backlog.waitUntilEmpty(msecs);
}

// ---- Slot and property setters ----

void TarnDatabaseWriter::setProductCode(Tarn::ProductId id, const QString& code)
{
    JivWriteLocker lock(&processLock());
    if (_finishedProduct.productId() == id)
        _finishedProduct.setProductCode(code);
    else
        changeCode(id, code);
}

void TarnDatabaseWriter::setDefectRuleClassifier(const TarnRuleClassifier& classifier)
{
    JivWriteLocker lock(&processLock());
    storeClasses(QStringLiteral("defect"), classifier.classInfos());
}

void TarnDatabaseWriter::setProductRuleClassifier(const TarnRuleClassifier& classifier)
{
    JivWriteLocker lock(&processLock());
    storeClasses(QStringLiteral("product"), classifier.classInfos());
}

// ---- Products and defects ----

void TarnDatabaseWriter::queue(TarnDatabaseWork work)
{
    if (_backlog.append(std::move(work)))
        postToDatabaseThread([this] { _sender.drain(); });
}

void TarnDatabaseWriter::productIdReceived(Tarn::ProductId id)
{
    // The product counts as open at once: its insert goes ahead of everything that
    // follows it, whenever the database takes it.
    const QString key = formatProductId(id);
    TarnDatabaseWork work;
    work.kind = TarnDatabaseWork::ProductStart;
    work.key = key.toUtf8();
    TarnDatabaseWork::Part part;
    _openProductKeyValue = keyValue(id);
    part.unit.append(TarnDatabaseWork::Statement{productInsert.text, {_openProductKeyValue}, true, productInsert.name});
    part.check = rowCheck("product", QLatin1String("start_time = ") + key);
    work.parts.append(part);
    queue(std::move(work));
    _openProductKey = key;
    _openProductId = id;
    _acceptedCount = 0;
}

void TarnDatabaseWriter::defectReceived(const TarnLocationObservation& defect, const JivVariant&, int storageLevel)
{
    if (_acceptedCount >= maxLines())
        return;
    ++_acceptedCount;
    // A location copy: the buffer keeps positions and the data map, not the pixels.
    _buffer.append(TarnLocationObservation(defect));
    if (storageLevel > 1 && defect.type() == Tarn::ImageObservation)
        _storage.queueImage(static_cast<const TarnImageObservation&>(defect));
}

void TarnDatabaseWriter::storeBufferedData()
{
    if (_openProductKey.isEmpty()) {
        // Held for the next product that opens, but never more than 20.
        if (_buffer.size() > 20) {
            _storage.addLostDefects(_buffer.size());
            _buffer.clear();
        }
        return;
    }
    storeDefectBatch();
    _buffer.clear();
}

void TarnDatabaseWriter::storeDefectBatch()
{
    if (_buffer.isEmpty())
        return;
    const int count = int(_buffer.size());
    JivPostgresArray index(JivPostgresArray::Int4), time(JivPostgresArray::Timestamp), source(JivPostgresArray::Int4);
    JivPostgresArray x(JivPostgresArray::Float8), y(JivPostgresArray::Float8), width(JivPostgresArray::Float8),
        length(JivPostgresArray::Float8);
    JivPostgresArray measurementIndex(JivPostgresArray::Int4), value(JivPostgresArray::Float8),
        role(JivPostgresArray::Int4);
    JivPostgresArray classIndex(JivPostgresArray::Int4), classId(JivPostgresArray::Int4);
    for (JivPostgresArray* column : {&index, &time, &source, &x, &y, &width, &length, &classIndex, &classId})
        column->reserve(count);
    for (JivPostgresArray* column : {&measurementIndex, &value, &role})
        column->reserve(3 * count);
    for (const TarnLocationObservation& defect : std::as_const(_buffer)) {
        index.append(defect.index());
        appendTime(time, defect.time());
        source.append(defect.source());
        x.append(defect.mmX());
        y.append(defect.mmY());
        width.append(defect.mmWidth());
        length.append(defect.mmLength());
        for (int n = appendMeasurements(defectMeasurementRoles(), defect, value, role); n > 0; --n)
            measurementIndex.append(defect.index());
        for (int n = appendClasses(defect, classId); n > 0; --n)
            classIndex.append(defect.index());
    }
    TarnDatabaseWork work;
    work.kind = TarnDatabaseWork::DefectBatch;
    work.key = _openProductKey.toUtf8();
    work.defects = count;
    // One transaction: measurements and classes of defects whose rows failed would point
    // at nothing, and a batch that is sent again after an outage is either all there or
    // not there at all.
    TarnDatabaseWork::Part part;
    part.unit.append(rowInsert(defectInsert, _openProductKeyValue, {&index, &time, &source, &x, &y, &width, &length}));
    if (!value.isEmpty())
        part.unit.append(rowInsert(defectMeasurementInsert, _openProductKeyValue, {&measurementIndex, &value, &role}));
    if (!classId.isEmpty())
        part.unit.append(rowInsert(defectClassInsert, _openProductKeyValue, {&classIndex, &classId}));
    part.check = rowCheck("defect", QStringLiteral("product_id = %1 AND index = %2")
                                        .arg(_openProductKey, QString::number(_buffer.first().index())));
    work.parts.append(part);
    queue(std::move(work));
}

void TarnDatabaseWriter::finishProduct()
{
    if (_openProductKey.isEmpty()) {
        if (!_buffer.isEmpty())
            _storage.addLostDefects(_buffer.size());
        resetProduct();
        _buffer.clear();
        return;
    }
    storeBufferedData();
    _buffer.clear();
    closeProduct();
    resetProduct();
}

void TarnDatabaseWriter::closeProduct()
{
    const TarnProductObservation& product = _finishedProduct;
    TarnDatabaseWork work;
    work.kind = TarnDatabaseWork::ProductClose;
    work.key = _openProductKey.toUtf8();
    // Three parts: each runs whatever became of the one before.
    TarnDatabaseWork::Part update;
    update.unit.append(TarnDatabaseWork::Statement{
        "UPDATE product SET stop_time = ?,code = ?,length = ?,width = ? WHERE start_time = ?",
        {timeParameter(product.endTime()), textParameter(product.productCode()), doubleParameter(product.length()),
         doubleParameter(product.width()), timeParameter(Tarn::toDateTime(_openProductId))},
        false,
        "qualon_product_close"});
    work.parts.append(update);
    JivPostgresArray value(JivPostgresArray::Float8), role(JivPostgresArray::Int4);
    if (appendMeasurements(productMeasurementRoles(), product, value, role) > 0) {
        TarnDatabaseWork::Part measurementPart;
        measurementPart.unit.append(rowInsert(productMeasurementInsert, _openProductKeyValue, {&value, &role}));
        measurementPart.check = rowCheck("product_measurement", QLatin1String("product_id = ") + _openProductKey);
        work.parts.append(measurementPart);
    }
    JivPostgresArray classId(JivPostgresArray::Int4);
    if (appendClasses(product, classId) > 0) {
        TarnDatabaseWork::Part classPart;
        classPart.unit.append(rowInsert(productClassInsert, _openProductKeyValue, {&classId}));
        classPart.check = rowCheck("product_class_product", QLatin1String("product_id = ") + _openProductKey);
        work.parts.append(classPart);
    }
    queue(std::move(work));
}

void TarnDatabaseWriter::resetProduct()
{
    _openProductKey.clear();
    _openProductKeyValue.clear();
    _openProductId = Tarn::invalidProductId;
    _finishedProduct = TarnProductObservation();
    // The limit is per product: a full product must not refuse the defects that the next
    // one sends ahead of its id.
    _acceptedCount = 0;
}

void TarnDatabaseWriter::changeCode(long long id, const QString& code)
{
    TarnDatabaseWork work;
    work.kind = TarnDatabaseWork::CodeChange;
    TarnDatabaseWork::Part part;
    part.unit.append(TarnDatabaseWork::Statement{"UPDATE product SET code = ? WHERE start_time = ?",
                                                 {textParameter(code), timeParameter(Tarn::toDateTime(id))},
                                                 false,
                                                 "qualon_product_code"});
    work.parts.append(part);
    queue(std::move(work));
}

void TarnDatabaseWriter::restartSaveTimer(int seconds)
{
    if (QThread::currentThread() != thread()) {
        // Timers belong to the owner thread.
        _mailbox.post([this, seconds] { restartSaveTimer(seconds); });
        return;
    }
    if (_saveTimerId >= 0) {
        killTimer(_saveTimerId);
        _saveTimerId = -1;
    }
    if (seconds > 0)
        _saveTimerId = startTimer(seconds * 1000);
}

// ---- Descriptions ----

void TarnDatabaseWriter::checkFields()
{
    QList<int> roles;
    for (int role : productMeasurementRoles() + defectMeasurementRoles())
        if (!roles.contains(role))
            roles.append(role);
    TarnDatabaseWork work;
    work.kind = TarnDatabaseWork::Descriptions;
    work.selectIds = statement(QStringLiteral("SELECT id FROM measurement_info"));
    for (int role : std::as_const(roles)) {
        const QByteArray id = QByteArray::number(role);
        const QByteArray name = QByteArray(Tarn::observationRoleName(role));
        const QByteArray unit = QString::fromUtf8(Tarn::observationUnitName(role)).toUtf8();
        TarnDatabaseWork::Description description;
        description.id = role;
        description.update = statement(QStringLiteral("UPDATE measurement_info SET name=?, unit=? WHERE id=?"), {name, unit, id});
        description.insert = statement(QStringLiteral("INSERT INTO measurement_info (id,name,unit) VALUES (?,?,?)"),
                                       {id, name, unit});
        description.exists = rowCheck("measurement_info", QLatin1String("id = ") + QString::number(role));
        work.descriptions.append(description);
    }
    queue(std::move(work));
}

void TarnDatabaseWriter::storeClasses(const QString& type, const QList<TarnClassInfo>& classes)
{
    if (classes.isEmpty())
        return;
    TarnDatabaseWork work;
    work.kind = TarnDatabaseWork::Descriptions;
    work.selectIds = statement(QStringLiteral("SELECT id FROM %1_class").arg(type));
    for (const TarnClassInfo& info : classes) {
        // QColor::rgb() is ARGB from the high byte down; stored as a signed 32-bit int,
        // so an opaque colour is negative.
        const QByteArray color = QByteArray::number(int(info.color().rgb()));
        const QByteArray id = QByteArray::number(info.classId());
        const QByteArray name = textParameter(info.name());
        const QByteArray outputs("0");
        TarnDatabaseWork::Description description;
        description.id = info.classId();
        description.update = statement(QStringLiteral("UPDATE %1_class SET name=?, color=?, outputs=? WHERE id=?").arg(type),
                                       {name, color, outputs, id});
        description.insert = statement(QStringLiteral("INSERT INTO %1_class (id,name,color,outputs) VALUES (?,?,?,?)").arg(type),
                                       {id, name, color, outputs});
        description.exists = statement(QStringLiteral("SELECT 1 FROM %1_class WHERE id = %2 LIMIT 1")
                                           .arg(type, QString::number(info.classId())));
        work.descriptions.append(description);
    }
    queue(std::move(work));
}
