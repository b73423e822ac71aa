#include "base/database/tarndatabasewriter.h"

#include "platform/core/jivmatrix.h"
#include "core/classification/tarnclassinfo.h"
#include "core/observation/tarnimageobservation.h"
#include "core/tarnproductid.h"
#include "platform/database/jivdatabaseuri.h"
#include "platform/core/jivlog.h"

#include <QThread>
#include <QTimerEvent>
#include <QUrl>
#include <QWriteLocker>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// Heads of the multi-row inserts; the tuples follow, the first one after a blank.
const QString defectHead = QStringLiteral(
    "INSERT INTO defect (product_id, index, detect_time, source, x, y, width, length) VALUES");
const QString defectMeasurementHead = QStringLiteral(
    "INSERT INTO defect_measurement (product_id, defect_index, value, measurement_info_id) VALUES");
const QString defectClassHead = QStringLiteral(
    "INSERT INTO defect_class_defect (product_id, defect_index, defect_class_id) VALUES");
const QString productMeasurementHead = QStringLiteral(
    "INSERT INTO product_measurement (product_id, value, measurement_info_id) VALUES");
const QString productClassHead = QStringLiteral("INSERT INTO product_class_product (product_id, product_class_id) VALUES");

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

QString nonFiniteLiteral(double value)
{
    if (std::isnan(value))
        return QStringLiteral("'NaN'::float8");
    return value > 0 ? QStringLiteral("'Infinity'::float8") : QStringLiteral("'-Infinity'::float8");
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
    // What is still queued gets a last chance, bounded, then counts as lost.
    if (!_backlog.waitUntilEmpty(drainTimeout()))
        jivLog(logModule(), QtWarningMsg, "%s",
               tr("The database did not take the last results in %1 ms.").arg(drainTimeout()).toLocal8Bit().constData());
    _backlog.abort();
    runInDatabaseThread([this] { _sender.close(); });
    const qint64 defects = _backlog.lostDefects();
    const qint64 products = _backlog.lostProducts();
    _backlog.dropAll();
    if (_backlog.lostDefects() != defects || _backlog.lostProducts() != products)
        jivLog(logModule(), QtWarningMsg, "%s",
               tr("Not stored in the database: %1 defects and %2 products in all.")
                   .arg(_backlog.lostDefects() + _storage.lostDefects())
                   .arg(_backlog.lostProducts() + _storage.lostProducts())
                   .toLocal8Bit()
                   .constData());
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

QString TarnDatabaseWriter::exactDouble(double value)
{
    if (!std::isfinite(value))
        return nonFiniteLiteral(value);
    // The shortest text that reads back as the same double: no position is rounded, not
    // even along products many kilometres long.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString TarnDatabaseWriter::measurementText(const JivVariant& value)
{
    switch (value.type()) {
    case JivVariant::Int:
        return QString::number(value.value<int>());
    case JivVariant::Double: {
        const double number = value.value<double>();
        if (!std::isfinite(number))
            return nonFiniteLiteral(number);
        return QString::number(number, 'f', 4);
    }
    default:
        return QString();
    }
}

QString TarnDatabaseWriter::encodeMeasurementFields(const QList<int>& roles, const TarnObservation& observation,
                                                    const QString& key)
{
    QString tuples;
    for (int role : roles) {
        if (!observation.hasData(role))
            continue;
        const QString text = measurementText(observation.data(role));
        if (text.isNull())
            continue;
        tuples += QLatin1String(",(") + key + QLatin1Char(',') + text + QLatin1Char(',') + QString::number(role)
                  + QLatin1Char(')');
    }
    return tuples;
}

QString TarnDatabaseWriter::encodeClassValues(const QString& key, const TarnObservation& observation)
{
    const JivVariant value = observation.data(Tarn::ClassificationRole);
    if (value.type() != JivVariant::IntMatrix)
        return QString();
    const JivMatrix<int> classes = value.value<JivMatrix<int>>();
    QString tuples;
    if (classes.columns() < 1)
        return tuples;
    for (int row = 0; row < classes.rows(); ++row)
        tuples += QLatin1String(",(") + key + QLatin1Char(',') + QString::number(classes.at(row, 0)) + QLatin1Char(')');
    return tuples;
}

QString TarnDatabaseWriter::encodeDefect(const QString& key, const TarnLocationObservation& defect)
{
    return QLatin1String(",(") + key + QLatin1Char(',') + QString::number(defect.index()) + QLatin1Char(',')
           + formatTime(defect.time()) + QLatin1Char(',') + QString::number(defect.source()) + QLatin1Char(',')
           + exactDouble(defect.mmX()) + QLatin1Char(',') + exactDouble(defect.mmY()) + QLatin1Char(',')
           + exactDouble(defect.mmWidth()) + QLatin1Char(',') + exactDouble(defect.mmLength()) + QLatin1Char(')');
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
        QWriteLocker lock(&processLock());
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
        QWriteLocker lock(&processLock());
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
    QWriteLocker lock(&processLock());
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
    QWriteLocker lock(&processLock());
    if (_finishedProduct.productId() == id)
        _finishedProduct.setProductCode(code);
    else
        changeCode(id, code);
}

void TarnDatabaseWriter::setDefectRuleClassifier(const TarnRuleClassifier& classifier)
{
    QWriteLocker lock(&processLock());
    storeClasses(QStringLiteral("defect"), classifier.classInfos());
}

void TarnDatabaseWriter::setProductRuleClassifier(const TarnRuleClassifier& classifier)
{
    QWriteLocker lock(&processLock());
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
    part.unit.append(statement(QLatin1String("INSERT INTO product (start_time) VALUES (") + key + QLatin1Char(')')));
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
    QString defects;
    QString measurements;
    QString classes;
    for (const TarnLocationObservation& defect : std::as_const(_buffer)) {
        defects += encodeDefect(_openProductKey, defect);
        const QString key = _openProductKey + QLatin1Char(',') + QString::number(defect.index());
        measurements += encodeMeasurementFields(defectMeasurementRoles(), defect, key);
        classes += encodeClassValues(key, defect);
    }
    TarnDatabaseWork work;
    work.kind = TarnDatabaseWork::DefectBatch;
    work.key = _openProductKey.toUtf8();
    work.defects = int(_buffer.size());
    // One transaction: measurements and classes of defects whose rows failed would point
    // at nothing, and a batch that is sent again after an outage is either all there or
    // not there at all.
    TarnDatabaseWork::Part part;
    storeData(defectHead, defects, part.unit);
    storeData(defectMeasurementHead, measurements, part.unit);
    storeData(defectClassHead, classes, part.unit);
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
    QString measurements = encodeMeasurementFields(productMeasurementRoles(), product, _openProductKey);
    QString classes = encodeClassValues(_openProductKey, product);
    TarnDatabaseWork work;
    work.kind = TarnDatabaseWork::ProductClose;
    work.key = _openProductKey.toUtf8();
    // Three parts: each runs whatever became of the one before.
    TarnDatabaseWork::Part update;
    update.unit.append(statement(QStringLiteral("UPDATE product SET stop_time = ?,code = ?,length = ?,width = ? WHERE start_time = ?"),
                                 {timeParameter(product.endTime()), textParameter(product.productCode()),
                                  doubleParameter(product.length()), doubleParameter(product.width()),
                                  timeParameter(Tarn::toDateTime(_openProductId))}));
    work.parts.append(update);
    TarnDatabaseWork::Part measurementPart;
    if (storeData(productMeasurementHead, measurements, measurementPart.unit)) {
        measurementPart.check = rowCheck("product_measurement", QLatin1String("product_id = ") + _openProductKey);
        work.parts.append(measurementPart);
    }
    TarnDatabaseWork::Part classPart;
    if (storeData(productClassHead, classes, classPart.unit)) {
        classPart.check = rowCheck("product_class_product", QLatin1String("product_id = ") + _openProductKey);
        work.parts.append(classPart);
    }
    queue(std::move(work));
}

void TarnDatabaseWriter::resetProduct()
{
    _openProductKey.clear();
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
    part.unit.append(statement(QStringLiteral("UPDATE product SET code = ? WHERE start_time = ?"),
                               {textParameter(code), timeParameter(Tarn::toDateTime(id))}));
    work.parts.append(part);
    queue(std::move(work));
}

bool TarnDatabaseWriter::storeData(const QString& head, QString& tuples, JivPostgresConnection::Unit& unit)
{
    if (tuples.isEmpty())
        return false;
    tuples[0] = QLatin1Char(' ');
    unit.append(statement(head + tuples));
    return true;
}

void TarnDatabaseWriter::restartSaveTimer(int seconds)
{
    if (QThread::currentThread() != thread()) {
        // Timers belong to the owner thread.
        QMetaObject::invokeMethod(this, [this, seconds] { restartSaveTimer(seconds); }, Qt::QueuedConnection);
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
