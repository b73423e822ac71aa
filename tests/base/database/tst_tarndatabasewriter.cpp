// The database writer against a real PostgreSQL server: what reaches the nine tables,
// row for row, for products, defects, their measurements and classes, the descriptions,
// the limits and the failures (a server that restarts or is away, values that are not
// finite). The server runs in America/New_York and the test in Europe/Helsinki, so a time
// that any zone shifts shows up as a wrong row.
#include "tests/base/database/databasetestgraph.h"
#include "platform/core/jivlog.h"
#include "platform/core/jivmatrix.h"
#include "tests/support/nginxwebdavserver.h"
#include "tests/support/postgrestestserver.h"
#include "core/classification/tarnclassinfo.h"
#include "base/database/tarndatabasewriter.h"
#include "core/observation/tarnimageobservation.h"
#include "core/tarnproductid.h"
#include "core/observation/tarnproductobservation.h"
#include "core/classification/tarnruleclassifier.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <cmath>
#include <limits>

namespace {

// 2024-03-31 01:30:00.250 UTC: 03:30 in Helsinki, inside the hour that daylight saving
// time skips there.
const Tarn::ProductId firstProduct = 1711848600250LL;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

JivMatrix<int> classMatrix(const QList<int>& ids, int columns = 1)
{
    JivMatrix<int> matrix(int(ids.size()), columns);
    for (int row = 0; row < ids.size(); ++row)
        for (int column = 0; column < columns; ++column)
            matrix(row, column) = ids.at(row) + 100 * column;
    return matrix;
}

// A defect image observation of a product with a small 8-bit image, storage level 1 (no
// image to store) unless the test says otherwise.
TarnImageObservation makeDefect(Tarn::ProductId product, int index, int x = 10, unsigned int y = 20)
{
    TarnImageObservation defect(JivVariant(JivMatrix<uchar>(4, 6)), x, y);
    defect.setData(Tarn::StorageLevelRole, JivVariant(1));
    defect.setProductId(product);
    defect.setIndex(index);
    defect.setSource(index % 3);
    defect.setTime(Tarn::toDateTime(product).addMSecs(100 + index));
    defect.setXResolution(0.5);
    defect.setYResolution(0.25);
    return defect;
}

JivVariant variant(const TarnImageObservation& defect)
{
    return JivVariant::fromValue(defect, Tarn::ImageObservation);
}

// Defects 0 to count - 1 of a product, one after the other.
void sendDefects(DatabaseTestGraph& graph, Tarn::ProductId product, int count)
{
    for (int i = 0; i < count; ++i)
        graph.send(variant(makeDefect(product, i)));
}

JivVariant variant(const TarnLocationObservation& defect)
{
    return JivVariant::fromValue(defect, Tarn::LocationObservation);
}

JivVariant variant(const TarnProductObservation& product)
{
    return JivVariant::fromValue(product, Tarn::ProductObservation);
}

TarnProductObservation makeProduct(Tarn::ProductId id, const QString& code = QStringLiteral("LOT-1"))
{
    TarnProductObservation product(id);
    product.setEndTime(Tarn::toDateTime(id).addSecs(30));
    product.setProductCode(code);
    product.setWidth(1234.5);
    product.setLength(5000.25);
    return product;
}

QString idText(Tarn::ProductId id)
{
    return Tarn::toString(id);
}

// The statements of the rows as text with every value pasted in (multi-row value lists;
// times as UTC literals, positions with 17 significant digits, measurement doubles with
// four decimals, NaN and infinities as float8 literals): the form the writer's bound
// statements must store exactly alike.
QString literalDouble(double value)
{
    if (std::isnan(value))
        return QStringLiteral("'NaN'::float8");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("'Infinity'::float8") : QStringLiteral("'-Infinity'::float8");
    return QString::number(value, 'g', 17);
}

QString literalMeasurements(const QList<int>& roles, const TarnObservation& observation, const QString& key)
{
    QString tuples;
    for (int role : roles) {
        const JivVariant value = observation.data(role);
        QString text;
        if (value.type() == JivVariant::Int)
            text = QString::number(value.value<int>());
        else if (value.type() == JivVariant::Double)
            text = std::isfinite(value.value<double>()) ? QString::number(value.value<double>(), 'f', 4)
                                                        : literalDouble(value.value<double>());
        if (observation.hasData(role) && !text.isEmpty())
            tuples += QStringLiteral(",(%1,%2,%3)").arg(key, text).arg(role);
    }
    return tuples;
}

QString literalClasses(const QString& key, const TarnObservation& observation)
{
    QString tuples;
    const JivVariant value = observation.data(Tarn::ClassificationRole);
    if (value.type() != JivVariant::IntMatrix)
        return tuples;
    const JivMatrix<int> classes = value.value<JivMatrix<int>>();
    for (int row = 0; classes.columns() > 0 && row < classes.rows(); ++row)
        tuples += QStringLiteral(",(%1,%2)").arg(key).arg(classes.at(row, 0));
    return tuples;
}

QStringList literalStatements(const TarnProductObservation& product, const QList<TarnImageObservation>& defects)
{
    const QString key = TarnDatabaseWriter::formatProductId(product.productId());
    QString defectTuples, measurementTuples, classTuples;
    for (const TarnImageObservation& defect : defects) {
        defectTuples += QStringLiteral(",(%1,%2,%3,%4,%5,%6,%7,%8)")
                            .arg(key, QString::number(defect.index()), TarnDatabaseWriter::formatTime(defect.time()),
                                 QString::number(defect.source()), literalDouble(defect.mmX()), literalDouble(defect.mmY()),
                                 literalDouble(defect.mmWidth()), literalDouble(defect.mmLength()));
        const QString defectKey = key + QLatin1Char(',') + QString::number(defect.index());
        measurementTuples += literalMeasurements(TarnDatabaseWriter::defectMeasurementRoles(), defect, defectKey);
        classTuples += literalClasses(defectKey, defect);
    }
    auto values = [](const QString& tuples) { return QLatin1Char(' ') + tuples.mid(1); };
    return {QStringLiteral("INSERT INTO product (start_time) VALUES (%1)").arg(key),
            "INSERT INTO defect (product_id, index, detect_time, source, x, y, width, length) VALUES" + values(defectTuples),
            "INSERT INTO defect_measurement (product_id, defect_index, value, measurement_info_id) VALUES"
                + values(measurementTuples),
            "INSERT INTO defect_class_defect (product_id, defect_index, defect_class_id) VALUES" + values(classTuples),
            QStringLiteral("UPDATE product SET stop_time = %1, code = $$%2$$, length = %3, width = %4 WHERE start_time = %5")
                .arg(TarnDatabaseWriter::formatTime(product.endTime()), product.productCode(), literalDouble(product.length()),
                     literalDouble(product.width()), key),
            "INSERT INTO product_measurement (product_id, value, measurement_info_id) VALUES"
                + values(literalMeasurements(TarnDatabaseWriter::productMeasurementRoles(), product, key)),
            "INSERT INTO product_class_product (product_id, product_class_id) VALUES" + values(literalClasses(key, product))};
}

// SQL that gives a timestamp column as the 17 digits of a product id.
QString digits(const char* column)
{
    return QStringLiteral("to_char(%1, 'YYYYMMDDHH24MISSMS')").arg(QLatin1String(column));
}

} // namespace

class TestTarnDatabaseWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void schemaScriptCreatesTheNineTables();
    void schemaScriptForms_data();
    void schemaScriptForms();
    void syntheticRunIsStoredRowForRow();
    void eleventhDefectWritesTheBatch();
    void defectsWithoutOpenProduct_data();
    void defectsWithoutOpenProduct();
    void imageBaseUrlFollowsTheConnection_data();
    void imageBaseUrlFollowsTheConnection();
    void storageLevelDecidesRowsAndImages_data();
    void storageLevelDecidesRowsAndImages();
    void maxLinesLimitsEachProduct();
    void measurementValueForms_data();
    void measurementValueForms();
    void nonFiniteValuesDoNotFailTheBatch();
    void storedRowsAreThoseOfTheLiteralStatements();
    void positionsAreStoredExactly();
    void classRowsComeFromTheFirstColumn_data();
    void classRowsComeFromTheFirstColumn();
    void productCodeChanges();
    void classDescriptions();
    void measurementDescriptions();
    void stopClosesTheRunningProduct();
    void endOfGroupWithoutProductSendsNothing_data();
    void endOfGroupWithoutProductSendsNothing();
    void saveTimerWritesOnTheNextObject();
    void restartWhileWriting_data();
    void restartWhileWriting();
    void serverAwayLosesNothing();
    void overrunRoundIsNotStoredTwice();
    void backlogBoundDropsTheOldestProducts();
    void finishStoringWaitsWhileTheDatabaseTakesWork();
    void finishStoringGivesUpOnADeadDatabase();
    void threadedWriterWithConcurrentCalls();

private:
    TarnDatabaseWriter* newWriter();
    void waitForWriters();
    QList<QVariantList> select(const QString& sql);
    int count(const QString& table);
    QStringList productIds();

    PostgresTestServer _server;
    QString _database;
    QString _reader;
    int _serial = 0;
    QList<QPointer<TarnDatabaseWriter>> _writers;
};

void TestTarnDatabaseWriter::initTestCase()
{
    if (!PostgresTestServer::isAvailable())
        QSKIP("PostgreSQL 15 server binaries are not installed");
    QVERIFY2(_server.start(), qPrintable(_server.errorString()));
}

void TestTarnDatabaseWriter::init()
{
    _database = QStringLiteral("writer%1").arg(++_serial);
    QVERIFY2(_server.createDatabase(_database), qPrintable(_server.errorString()));
    const QString script = qEnvironmentVariable("QUALON_SOURCE_DIR") + QStringLiteral("/scripts/create-result-database.sh");
    QVERIFY2(_server.runClient(QStringLiteral("bash"), {script, _server.uri(_database)}), qPrintable(_server.errorString()));

    _reader = QStringLiteral("reader%1").arg(_serial);
    QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), _reader);
    reader.setHostName(_server.host());
    reader.setPort(_server.port());
    reader.setUserName(_server.userName());
    reader.setDatabaseName(_database);
    QVERIFY2(reader.open(), qPrintable(reader.lastError().text()));
}

void TestTarnDatabaseWriter::cleanup()
{
    _writers.clear();
    if (!_server.isRunning())
        QVERIFY2(_server.start(), qPrintable(_server.errorString()));
    QSqlDatabase::database(_reader, false).close();
    QSqlDatabase::removeDatabase(_reader);
}

TarnDatabaseWriter* TestTarnDatabaseWriter::newWriter()
{
    auto* writer = new TarnDatabaseWriter;
    writer->setDatabaseUri(_server.uri(_database));
    _writers.append(writer);
    return writer;
}

void TestTarnDatabaseWriter::waitForWriters()
{
    // The writers send in their own threads: what they were given is looked for once
    // they have sent it.
    for (const QPointer<TarnDatabaseWriter>& writer : std::as_const(_writers))
        if (writer)
            QVERIFY(writer->waitUntilStored(30000));
}

QList<QVariantList> TestTarnDatabaseWriter::select(const QString& sql)
{
    QList<QVariantList> rows;
    waitForWriters();
    QSqlDatabase reader = QSqlDatabase::database(_reader);
    QSqlQuery query(reader);
    // The test's own connection dies with a server restart too.
    if (!query.exec(sql) && !reader.isOpen() && reader.open())
        query = QSqlQuery(reader);
    if (!query.isActive() && !query.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return rows;
    }
    while (query.next()) {
        QVariantList row;
        for (int column = 0; column < query.record().count(); ++column)
            row.append(query.value(column));
        rows.append(row);
    }
    return rows;
}

int TestTarnDatabaseWriter::count(const QString& table)
{
    const QList<QVariantList> rows = select(QStringLiteral("SELECT count(*) FROM %1").arg(table));
    return rows.isEmpty() ? -1 : rows.first().first().toInt();
}

QStringList TestTarnDatabaseWriter::productIds()
{
    QStringList ids;
    for (const QVariantList& row : select(QStringLiteral("SELECT %1 FROM product ORDER BY start_time").arg(digits("start_time"))))
        ids.append(row.first().toString());
    return ids;
}

void TestTarnDatabaseWriter::schemaScriptCreatesTheNineTables()
{
    // init() ran the script once; a second run keeps what is there.
    const QString script = qEnvironmentVariable("QUALON_SOURCE_DIR") + QStringLiteral("/scripts/create-result-database.sh");
    QVERIFY(select(QStringLiteral("INSERT INTO product (start_time) VALUES ('2024-01-01 00:00:00.000')")).isEmpty());
    QVERIFY2(_server.runClient(QStringLiteral("bash"), {script, _server.uri(_database)}), qPrintable(_server.errorString()));
    QCOMPARE(count(QStringLiteral("product")), 1);

    QStringList tables;
    for (const QVariantList& row :
         select(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' ORDER BY 1")))
        tables.append(row.first().toString());
    QCOMPARE(tables, QStringList({"defect", "defect_class", "defect_class_defect", "defect_measurement",
                                  "measurement_info", "product", "product_class", "product_class_product",
                                  "product_measurement"}));

    QVERIFY(!_server.runClient(QStringLiteral("bash"), {script, QStringLiteral("mysql://x@y/z")}));
}

void TestTarnDatabaseWriter::schemaScriptForms_data()
{
    QTest::addColumn<QStringList>("arguments"); // %1: the server's port, %2: the database
    QTest::addColumn<QString>("database");      // where the tables go; empty: the command fails

    QTest::newRow("percent-encoded password") << QStringList{"psql://postgres:p%40ss%3Aw@127.0.0.1:%1/%2"} << "encoded";
    QTest::newRow("no path: tarn") << QStringList{"psql://postgres@127.0.0.1:%1"} << "tarn";
    QTest::newRow("no URI: psql's environment") << QStringList{} << "environment";
    QTest::newRow("other scheme") << QStringList{"mysql://postgres@127.0.0.1:%1/%2"} << "";
    QTest::newRow("not a URI") << QStringList{"postgres@127.0.0.1"} << "";
    QTest::newRow("two URIs") << QStringList{"psql://postgres@127.0.0.1:%1/a", "psql://postgres@127.0.0.1:%1/b"} << "";
    QTest::newRow("no such database") << QStringList{"psql://postgres:s3cretpw@127.0.0.1:%1/nowhere"} << "";
}

void TestTarnDatabaseWriter::schemaScriptForms()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, database);
    const QString target = database.isEmpty() ? QStringLiteral("unused") : database;
    QString existing;
    QVERIFY(_server.runSql(QStringLiteral("postgres"),
                           QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = '%1'").arg(target), &existing));
    if (!database.isEmpty() && existing.trimmed() == QLatin1String("0"))
        QVERIFY2(_server.createDatabase(target), qPrintable(_server.errorString()));

    QString command = QStringLiteral("exec bash \"$0\" \"$@\"");
    if (arguments.isEmpty())
        command.prepend(QStringLiteral("PGDATABASE=%1 ").arg(target));
    QStringList shellArguments{QStringLiteral("-c"), command,
                               qEnvironmentVariable("QUALON_SOURCE_DIR") + QStringLiteral("/scripts/create-result-database.sh")};
    for (QString argument : arguments)
        shellArguments.append(argument.replace(QLatin1String("%1"), QString::number(_server.port()))
                                  .replace(QLatin1String("%2"), target));
    const bool ok = _server.runClient(QStringLiteral("bash"), shellArguments);
    QVERIFY2(!_server.errorString().contains(QLatin1String("s3cretpw")), qPrintable(_server.errorString()));
    if (database.isEmpty()) {
        QVERIFY(!ok);
        return;
    }
    QVERIFY2(ok, qPrintable(_server.errorString()));
    QString tables;
    QVERIFY(_server.runSql(target, QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public'"),
                           &tables));
    QCOMPARE(tables.trimmed(), QStringLiteral("9"));
}

void TestTarnDatabaseWriter::syntheticRunIsStoredRowForRow()
{
    auto* writer = newWriter();
    DatabaseTestGraph graph(writer);
    graph.start();

    // Three products: without defects, with 5 and with 25 defects (three batches).
    const QList<int> defectCounts{0, 5, 25};
    QList<Tarn::ProductId> ids;
    QList<TarnImageObservation> written;
    QList<TarnProductObservation> products;
    for (int p = 0; p < defectCounts.size(); ++p) {
        const Tarn::ProductId id = firstProduct + p * 60000 + p;
        ids.append(id);
        QList<JivVariant> objects;
        for (int i = 0; i < defectCounts.at(p); ++i) {
            TarnImageObservation defect = makeDefect(id, i, 10 + i, 1000 * i + 7);
            defect.setData(Tarn::StorageLevelRole, JivVariant(1));
            defect.setData(Tarn::LaneIndexRole, JivVariant(i % 4));
            defect.setData(Tarn::DefectShadeClassRole, JivVariant(i % 3));
            defect.setData(Tarn::DefectContrastRole, JivVariant(12.5 + i));
            defect.setData(Tarn::DefectAreaRole, JivVariant(0.1234567));
            defect.setData(Tarn::ClassificationRole, JivVariant(classMatrix(i % 2 ? QList<int>{3, 7} : QList<int>{5})));
            written.append(defect);
            objects.append(variant(defect));
        }
        TarnProductObservation product = makeProduct(id, QStringLiteral("LOT-%1").arg(p));
        product.setData(Tarn::MeanProductWidthRole, JivVariant(1200.125));
        product.setData(Tarn::DefectCountRole, JivVariant(defectCounts.at(p)));
        product.setData(Tarn::ClassificationRole, JivVariant(classMatrix({p + 1})));
        products.append(product);
        objects.append(variant(product));
        graph.product(id, objects);
    }
    graph.stop();
    QVERIFY2(graph.errors().isEmpty(), qPrintable(graph.errors().join('\n')));

    // product: one row per product with the closing update's values.
    const QList<QVariantList> productRows = select(
        QStringLiteral("SELECT %1, %2, code, length, width FROM product ORDER BY start_time")
            .arg(digits("start_time"), digits("stop_time")));
    QCOMPARE(productRows.size(), products.size());
    for (int p = 0; p < products.size(); ++p) {
        const QVariantList& row = productRows.at(p);
        QCOMPARE(row.at(0).toString(), idText(ids.at(p)));
        QCOMPARE(row.at(1).toString(), Tarn::toString(products.at(p).endTime()));
        QCOMPARE(row.at(2).toString(), products.at(p).productCode());
        QCOMPARE(row.at(3).toDouble(), 5000.25);
        QCOMPARE(row.at(4).toDouble(), 1234.5);
    }

    // defect: every column of every defect, in product and index order.
    const QList<QVariantList> defectRows = select(
        QStringLiteral("SELECT %1, index, %2, source, x, y, width, length FROM defect ORDER BY product_id, index")
            .arg(digits("product_id"), digits("detect_time")));
    QCOMPARE(defectRows.size(), written.size());
    for (int i = 0; i < written.size(); ++i) {
        const TarnImageObservation& defect = written.at(i);
        const QVariantList& row = defectRows.at(i);
        QCOMPARE(row.at(0).toString(), idText(defect.productId()));
        QCOMPARE(row.at(1).toInt(), defect.index());
        QCOMPARE(row.at(2).toString(), Tarn::toString(defect.time().toUTC()));
        QCOMPARE(row.at(3).toInt(), defect.source());
        QCOMPARE(row.at(4).toDouble(), defect.mmX());
        QCOMPARE(row.at(5).toDouble(), defect.mmY());
        QCOMPARE(row.at(6).toDouble(), defect.mmWidth());
        QCOMPARE(row.at(7).toDouble(), defect.mmLength());
    }

    // defect_measurement: the five stored roles per defect, as written.
    const QList<QVariantList> measurementRows = select(QStringLiteral(
        "SELECT %1, defect_index, measurement_info_id, value::text FROM defect_measurement "
        "ORDER BY product_id, defect_index, measurement_info_id").arg(digits("product_id")));
    QList<QVariantList> expectedMeasurements;
    for (const TarnImageObservation& defect : written) {
        const QString id = idText(defect.productId());
        expectedMeasurements.append({id, defect.index(), 5, QString::number(defect.index() % 4)});
        expectedMeasurements.append({id, defect.index(), 1000, QString::number(defect.index() % 3)});
        expectedMeasurements.append({id, defect.index(), 1001, QString::number(12.5 + defect.index())});
        expectedMeasurements.append({id, defect.index(), 1003, QStringLiteral("0.1235")});
    }
    QCOMPARE(measurementRows.size(), expectedMeasurements.size());
    for (int i = 0; i < measurementRows.size(); ++i) {
        QCOMPARE(measurementRows.at(i).at(0).toString(), expectedMeasurements.at(i).at(0).toString());
        QCOMPARE(measurementRows.at(i).at(1).toInt(), expectedMeasurements.at(i).at(1).toInt());
        QCOMPARE(measurementRows.at(i).at(2).toInt(), expectedMeasurements.at(i).at(2).toInt());
        QCOMPARE(measurementRows.at(i).at(3).toString(), expectedMeasurements.at(i).at(3).toString());
    }

    // defect_class_defect: one row per class id.
    const QList<QVariantList> classRows = select(QStringLiteral(
        "SELECT %1, defect_index, defect_class_id FROM defect_class_defect "
        "ORDER BY product_id, defect_index, defect_class_id").arg(digits("product_id")));
    QList<QVariantList> expectedClasses;
    for (const TarnImageObservation& defect : written)
        for (int id : defect.index() % 2 ? QList<int>{3, 7} : QList<int>{5})
            expectedClasses.append({idText(defect.productId()), defect.index(), id});
    QCOMPARE(classRows.size(), expectedClasses.size());
    for (int i = 0; i < classRows.size(); ++i)
        for (int column = 0; column < 3; ++column)
            QCOMPARE(classRows.at(i).at(column).toString(), expectedClasses.at(i).at(column).toString());

    // product_measurement and product_class_product.
    const QList<QVariantList> productMeasurements = select(QStringLiteral(
        "SELECT %1, measurement_info_id, value::text FROM product_measurement ORDER BY 1, 2").arg(digits("product_id")));
    QCOMPARE(productMeasurements.size(), 2 * products.size());
    for (int p = 0; p < products.size(); ++p) {
        QCOMPARE(productMeasurements.at(2 * p), (QVariantList{idText(ids.at(p)), 2001, QStringLiteral("1200.125")}));
        QCOMPARE(productMeasurements.at(2 * p + 1),
                 (QVariantList{idText(ids.at(p)), 2005, QString::number(defectCounts.at(p))}));
    }
    const QList<QVariantList> productClasses = select(
        QStringLiteral("SELECT %1, product_class_id FROM product_class_product ORDER BY 1").arg(digits("product_id")));
    QCOMPARE(productClasses.size(), products.size());
    for (int p = 0; p < products.size(); ++p)
        QCOMPARE(productClasses.at(p), (QVariantList{idText(ids.at(p)), p + 1}));
}

void TestTarnDatabaseWriter::eleventhDefectWritesTheBatch()
{
    auto* writer = newWriter();
    writer->setSaveInterval(0);
    DatabaseTestGraph graph(writer);
    graph.start();
    graph.beginProduct(firstProduct);
    sendDefects(graph, firstProduct, 10);
    QCOMPARE(count(QStringLiteral("product")), 1);
    QCOMPARE(count(QStringLiteral("defect")), 0);
    graph.send(variant(makeDefect(firstProduct, 10)));
    QCOMPARE(count(QStringLiteral("defect")), 11);
    graph.send(variant(makeDefect(firstProduct, 11)));
    QCOMPARE(count(QStringLiteral("defect")), 11);
    graph.end();
    QCOMPARE(count(QStringLiteral("defect")), 12);
}

void TestTarnDatabaseWriter::defectsWithoutOpenProduct_data()
{
    QTest::addColumn<int>("early");
    QTest::addColumn<int>("stored");
    // Defects that come before any product: the writes tried at the 11th to the 20th keep
    // them; the one tried at the 21st empties the buffer.
    QTest::newRow("ten wait") << 10 << 10 + 2;
    QTest::newRow("twenty wait") << 20 << 20 + 2;
    QTest::newRow("the 21st empties the buffer") << 21 << 0 + 2;
}

void TestTarnDatabaseWriter::defectsWithoutOpenProduct()
{
    QFETCH(int, early);
    QFETCH(int, stored);
    auto* writer = newWriter();
    DatabaseTestGraph graph(writer);
    graph.start();
    for (int i = 0; i < early; ++i)
        graph.send(variant(makeDefect(Tarn::invalidProductId, 100 + i)));
    QCOMPARE(count(QStringLiteral("defect")), 0);
    graph.product(firstProduct, {variant(makeDefect(firstProduct, 0)), variant(makeDefect(firstProduct, 1))});
    graph.stop();
    QCOMPARE(count(QStringLiteral("defect")), stored);
    QCOMPARE(select(QStringLiteral("SELECT DISTINCT %1 FROM defect").arg(digits("product_id"))).value(0).value(0).toString(),
             idText(firstProduct));
}

void TestTarnDatabaseWriter::imageBaseUrlFollowsTheConnection_data()
{
    QTest::addColumn<QString>("uri"); // %1: the server's port
    QTest::addColumn<int>("imagePort"); // 0: the default
    QTest::addColumn<QString>("url");

    QTest::newRow("default image port, not the database port")
        << "psql://postgres@127.0.0.1:%1/results" << 0 << "http://127.0.0.1:3143/results/";
    QTest::newRow("own image port") << "psql://postgres@127.0.0.1:%1/results" << 8080 << "http://127.0.0.1:8080/results/";
    QTest::newRow("no path") << "psql://postgres@127.0.0.1:%1" << 0 << "http://127.0.0.1:3143/tarn/";
    QTest::newRow("empty host") << "psql://postgres@:%1/results" << 0 << "http://:3143/results/";
}

void TestTarnDatabaseWriter::imageBaseUrlFollowsTheConnection()
{
    QFETCH(QString, uri);
    QFETCH(int, imagePort);
    TarnDatabaseWriter writer;
    writer.setDatabaseUri(uri.arg(_server.port()));
    if (imagePort)
        QVERIFY(writer.setProperty("imageServerPort", imagePort));
    QCOMPARE(writer.imageBaseUrl(), QString());
    // Built with the connection, whether or not it opens.
    writer.openConnection();
    QTEST(writer.imageBaseUrl(), "url");
}

void TestTarnDatabaseWriter::storageLevelDecidesRowsAndImages_data()
{
    QTest::addColumn<bool>("image");
    QTest::addColumn<JivVariant>("level");
    QTest::addColumn<bool>("row");
    QTest::addColumn<bool>("png");

    QTest::newRow("level 0: nothing") << true << JivVariant(0) << false << false;
    QTest::newRow("level 1: row only") << true << JivVariant(1) << true << false;
    QTest::newRow("level 2: row and image") << true << JivVariant(2) << true << true;
    QTest::newRow("no level counts as 2") << true << JivVariant() << true << true;
    QTest::newRow("a double is no level") << true << JivVariant(0.0) << true << true;
    QTest::newRow("location observation: row only") << false << JivVariant(2) << true << false;
}

void TestTarnDatabaseWriter::storageLevelDecidesRowsAndImages()
{
    QFETCH(bool, image);
    QFETCH(JivVariant, level);
    QFETCH(bool, row);
    QFETCH(bool, png);
    if (NginxWebDavServer::executable().isEmpty())
        QSKIP("nginx with the DAV module is not installed");
    NginxWebDavServer images;
    QVERIFY2(images.start(), qPrintable(images.errorString()));
    QVERIFY(QDir(images.rootPath()).mkpath(_database));

    auto* writer = newWriter();
    writer->setImageServerPort(images.port());
    DatabaseTestGraph graph(writer);
    graph.start();
    TarnImageObservation defect = makeDefect(firstProduct, 0);
    defect.setData(Tarn::StorageLevelRole, level); // an invalid value removes the role
    graph.product(firstProduct, {image ? variant(defect) : variant(TarnLocationObservation(defect))});
    QVERIFY(graph.stop()); // the image thread drains at the stop
    QCOMPARE(writer->imageBaseUrl(), QStringLiteral("http://127.0.0.1:%1/%2/").arg(images.port()).arg(_database));

    QCOMPARE(count(QStringLiteral("defect")), row ? 1 : 0);
    const QString file = images.rootPath() + QLatin1Char('/') + _database + QLatin1Char('/') + defect.relativeFileName();
    QCOMPARE(QFileInfo::exists(file), png);
}

void TestTarnDatabaseWriter::maxLinesLimitsEachProduct()
{
    auto* writer = newWriter();
    writer->setMaxLines(3);
    DatabaseTestGraph graph(writer);
    graph.start();
    for (int p = 0; p < 2; ++p) {
        const Tarn::ProductId id = firstProduct + p;
        QList<JivVariant> objects;
        for (int i = 0; i < 5; ++i) {
            TarnImageObservation defect = makeDefect(id, i);
            // Level-0 defects do not count against the limit.
            if (i == 0)
                defect.setData(Tarn::StorageLevelRole, JivVariant(0));
            else
                defect.setData(Tarn::StorageLevelRole, JivVariant(1));
            objects.append(variant(defect));
        }
        graph.product(id, objects);
    }
    graph.stop();
    QCOMPARE(select(QStringLiteral("SELECT index FROM defect ORDER BY product_id, index")),
             (QList<QVariantList>{{1}, {2}, {3}, {1}, {2}, {3}}));
}

void TestTarnDatabaseWriter::measurementValueForms_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<JivVariant>("value");
    QTest::addColumn<QString>("stored"); // value::text, empty for no row

    QTest::newRow("int") << int(Tarn::RepetitionCountRole) << JivVariant(3) << "3";
    QTest::newRow("negative int") << int(Tarn::LaneIndexRole) << JivVariant(-2) << "-2";
    QTest::newRow("double with four decimals") << int(Tarn::DefectDiameterRole) << JivVariant(3.0) << "3";
    QTest::newRow("double rounded to four decimals") << int(Tarn::DefectWidthRole) << JivVariant(2.718281828) << "2.7183";
    QTest::newRow("unsigned int is not stored") << int(Tarn::DefectLengthRole) << JivVariant(7u) << "";
    QTest::newRow("matrix is not stored") << int(Tarn::AspectRatioRole) << JivVariant(classMatrix({1})) << "";
    QTest::newRow("role outside the list") << int(Tarn::FirstCustomDefectMeasurementRole) << JivVariant(1.5) << "";
}

void TestTarnDatabaseWriter::measurementValueForms()
{
    QFETCH(int, role);
    QFETCH(JivVariant, value);
    QFETCH(QString, stored);


    auto* writer = newWriter();
    DatabaseTestGraph graph(writer);
    graph.start();
    TarnImageObservation defect = makeDefect(firstProduct, 4);
    defect.setData(role, value);
    graph.product(firstProduct, {variant(defect)});
    graph.stop();
    const QList<QVariantList> rows = select(QStringLiteral("SELECT value::text FROM defect_measurement WHERE "
                                                           "measurement_info_id = %1 AND defect_index = 4").arg(role));
    QCOMPARE(rows.size(), stored.isEmpty() ? 0 : 1);
    if (!stored.isEmpty())
        QCOMPARE(rows.first().first().toString(), stored);
}

void TestTarnDatabaseWriter::nonFiniteValuesDoNotFailTheBatch()
{
    auto* writer = newWriter();
    DatabaseTestGraph graph(writer);
    graph.start();
    QList<JivVariant> objects;
    const QList<double> values{notANumber, inf, -inf, 1.25};
    for (int i = 0; i < values.size(); ++i) {
        TarnImageObservation defect = makeDefect(firstProduct, i);
        defect.setData(Tarn::DefectContrastRole, JivVariant(values.at(i)));
        objects.append(variant(defect));
    }
    TarnProductObservation product = makeProduct(firstProduct);
    product.setWidth(notANumber);
    product.setData(Tarn::MeanDefectDensityRole, JivVariant(notANumber));
    product.setData(Tarn::LeftSafetyMarginRole, JivVariant(-inf));
    objects.append(variant(product));
    graph.product(firstProduct, objects);
    graph.stop();

    QCOMPARE(count(QStringLiteral("defect")), 4);
    QCOMPARE(select(QStringLiteral("SELECT value::text FROM defect_measurement ORDER BY defect_index")),
             (QList<QVariantList>{{"NaN"}, {"Infinity"}, {"-Infinity"}, {"1.25"}}));
    QCOMPARE(select(QStringLiteral("SELECT value::text FROM product_measurement ORDER BY measurement_info_id")),
             (QList<QVariantList>{{"NaN"}, {"-Infinity"}}));
    QCOMPARE(select(QStringLiteral("SELECT width::text, code FROM product")), (QList<QVariantList>{{"NaN", "LOT-1"}}));
}

void TestTarnDatabaseWriter::storedRowsAreThoseOfTheLiteralStatements()
{
    // Values at the edges of every form: non-finite, signed zeros, the smallest and
    // largest doubles, exact ties at the fifth decimal, NULL and far times, two batches.
    const QList<double> doubles{0.03125, -0.03125, 2.718281828, 1e300, -0.0, 5e-324, notANumber, inf, -inf,
                                0.1234567, 123456789.98765, 1e17, -2.5};
    QList<TarnImageObservation> defects;
    for (int i = 0; i < 13; ++i) {
        TarnImageObservation defect = makeDefect(firstProduct, i, 10 + 97 * i, 200000013u * (i % 3));
        defect.setXResolution(i == 3 ? notANumber : 0.0123 * (i + 1));
        defect.setYResolution(i == 4 ? inf : 0.1);
        if (i == 5)
            defect.setTime(QDateTime());
        if (i == 6)
            defect.setTime(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC));
        if (i != 7) {
            defect.setData(Tarn::LaneIndexRole, JivVariant(i == 0 ? std::numeric_limits<int>::min() : -i));
            for (int role = Tarn::DefectContrastRole; role <= Tarn::LastDefectMeasurementRole; ++role)
                defect.setData(role, JivVariant(doubles.at((i + role) % doubles.size())));
            defect.setData(Tarn::ClassificationRole, JivVariant(classMatrix({i, -i - 1, 7}, 2)));
        }
        defects.append(defect);
    }
    TarnProductObservation product = makeProduct(firstProduct, QStringLiteral("O'Brien; \"Mä\" \\ lot"));
    product.setWidth(notANumber);
    product.setLength(inf);
    for (int role = Tarn::MeanProductWidthRole; role <= Tarn::LastProductMeasurementRole; ++role)
        product.setData(role, JivVariant(doubles.at(role % doubles.size())));
    product.setData(Tarn::DefectCountRole, JivVariant(13));
    product.setData(Tarn::ClassificationRole, JivVariant(classMatrix({4, -1})));

    auto* writer = newWriter();
    writer->setSaveInterval(0);
    DatabaseTestGraph graph(writer);
    graph.start();
    QVERIFY(writer->waitUntilStored(10000));
    // The product's insert waits for the test's lock until everything after it is
    // queued, so that the two batches go together, joined into one insert per table.
    QSqlQuery lock(QSqlDatabase::database(_reader));
    QVERIFY(lock.exec(QStringLiteral("BEGIN")));
    QVERIFY(lock.exec(QStringLiteral("LOCK TABLE product IN SHARE MODE")));
    QList<JivVariant> objects;
    for (const TarnImageObservation& defect : std::as_const(defects))
        objects.append(variant(defect));
    objects.append(variant(product));
    graph.product(firstProduct, objects);
    QVERIFY(lock.exec(QStringLiteral("COMMIT")));
    graph.stop();
    QVERIFY2(graph.errors().isEmpty(), qPrintable(graph.errors().join('\n')));

    // The same rows by the literal statements, in a database of their own.
    const QString literal = _database + QStringLiteral("literal");
    QVERIFY2(_server.createDatabase(literal), qPrintable(_server.errorString()));
    const QString script = qEnvironmentVariable("QUALON_SOURCE_DIR") + QStringLiteral("/scripts/create-result-database.sh");
    QVERIFY2(_server.runClient(QStringLiteral("bash"), {script, _server.uri(literal)}), qPrintable(_server.errorString()));
    const QString sql = QStringLiteral("SET TIME ZONE 'UTC';\n") + literalStatements(product, defects).join(QLatin1String(";\n"));
    QVERIFY2(_server.runSql(literal, sql), qPrintable(_server.errorString()));

    // Every table row for row, in the order stored, each row as the server writes it.
    for (const char* table : {"product", "defect", "defect_measurement", "defect_class_defect", "product_measurement",
                              "product_class_product"}) {
        const QString rows = QStringLiteral("SELECT %1::text FROM %1 ORDER BY ctid").arg(QLatin1String(table));
        QString expected;
        QVERIFY2(_server.runSql(literal, rows, &expected), qPrintable(_server.errorString()));
        QStringList stored;
        for (const QVariantList& row : select(rows))
            stored.append(row.first().toString());
        QCOMPARE(stored.join(QLatin1Char('\n')), expected.trimmed());
        QVERIFY2(!stored.isEmpty(), table);
    }
}

void TestTarnDatabaseWriter::positionsAreStoredExactly()
{
    auto* writer = newWriter();
    DatabaseTestGraph graph(writer);
    graph.start();
    // 20 km along the product in 0.1 mm rows, 0.0123 mm columns: six significant digits
    // would store y in 100 mm steps.
    TarnImageObservation defect = makeDefect(firstProduct, 0, 4095, 200000013u);
    defect.setXResolution(0.0123);
    defect.setYResolution(0.1);
    graph.product(firstProduct, {variant(defect)});
    graph.stop();
    const QList<QVariantList> rows = select(QStringLiteral("SELECT x, y, width, length FROM defect"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().at(0).toDouble(), defect.mmX());
    QCOMPARE(rows.first().at(1).toDouble(), defect.mmY());
    QCOMPARE(rows.first().at(2).toDouble(), defect.mmWidth());
    QCOMPARE(rows.first().at(3).toDouble(), defect.mmLength());
}

void TestTarnDatabaseWriter::classRowsComeFromTheFirstColumn_data()
{
    QTest::addColumn<JivVariant>("classification");
    QTest::addColumn<QList<int>>("stored");

    QTest::newRow("three rows, two columns") << JivVariant(classMatrix({4, 8, 15}, 2)) << QList<int>{4, 8, 15};
    QTest::newRow("one class") << JivVariant(classMatrix({-1})) << QList<int>{-1};
    QTest::newRow("empty matrix") << JivVariant(JivMatrix<int>()) << QList<int>{};
    QTest::newRow("double matrix") << JivVariant(JivMatrix<double>(1, 1)) << QList<int>{};
    QTest::newRow("an int is no matrix") << JivVariant(3) << QList<int>{};
}

void TestTarnDatabaseWriter::classRowsComeFromTheFirstColumn()
{
    QFETCH(JivVariant, classification);
    QFETCH(QList<int>, stored);
    auto* writer = newWriter();
    DatabaseTestGraph graph(writer);
    graph.start();
    TarnImageObservation defect = makeDefect(firstProduct, 2);
    defect.setData(Tarn::ClassificationRole, classification);
    TarnProductObservation product = makeProduct(firstProduct);
    product.setData(Tarn::ClassificationRole, classification);
    graph.product(firstProduct, {variant(defect), variant(product)});
    graph.stop();

    QList<QVariantList> expected;
    for (int id : stored)
        expected.append(QVariantList{id});
    QCOMPARE(select(QStringLiteral("SELECT defect_class_id FROM defect_class_defect ORDER BY ctid")), expected);
    QCOMPARE(select(QStringLiteral("SELECT product_class_id FROM product_class_product ORDER BY ctid")), expected);
    QCOMPARE(count(QStringLiteral("defect")), 1);
}

void TestTarnDatabaseWriter::productCodeChanges()
{
    auto* writer = newWriter();
    DatabaseTestGraph graph(writer);
    graph.start();
    const Tarn::ProductId older = firstProduct;
    const Tarn::ProductId current = firstProduct + 1000;
    graph.product(older, {variant(makeProduct(older, QStringLiteral("A-1")))});

    graph.beginProduct(current);
    graph.send(variant(makeProduct(current, QStringLiteral("B-1"))));
    // The held product gets the code in its closing update; no statement now.
    writer->setProductCode(current, QStringLiteral("B-2"));
    QCOMPARE(select(QStringLiteral("SELECT code FROM product WHERE %1 = '%2'").arg(digits("start_time"), idText(current))),
             (QList<QVariantList>{{QVariant(QMetaType::fromType<QString>())}}));
    // Any other product is updated at once; the code is a value, never statement text.
    const QString hostile = QStringLiteral("O'Brien'); DROP TABLE product; --");
    writer->setProductCode(older, hostile);
    QCOMPARE(select(QStringLiteral("SELECT code FROM product WHERE %1 = '%2'").arg(digits("start_time"), idText(older))),
             (QList<QVariantList>{{hostile}}));
    graph.end();
    graph.stop();
    QCOMPARE(select(QStringLiteral("SELECT code FROM product ORDER BY start_time")),
             (QList<QVariantList>{{hostile}, {"B-2"}}));
}

void TestTarnDatabaseWriter::classDescriptions()
{
    auto classifier = [](const QList<std::tuple<int, QString, QColor>>& classes) {
        QList<TarnClassInfo> infos;
        for (const auto& [id, name, color] : classes) {
            TarnClassInfo info;
            info.setClassId(id);
            info.setName(name);
            info.setColor(color);
            infos.append(info);
        }
        return TarnRuleClassifier({}, infos);
    };
    auto* writer = newWriter();
    DatabaseTestGraph graph(writer);
    // Written through the property interface, as the engine does.
    QVERIFY(writer->setProperty("defectRuleClassifier", QVariant::fromValue(classifier(
        {{1, "hole", QColor(255, 0, 0)}, {2, "spot", QColor(0, 0, 255, 128)}}))));
    QCOMPARE(select(QStringLiteral("SELECT id, name, color, outputs FROM defect_class ORDER BY id")),
             (QList<QVariantList>{{1, "hole", -65536, 0}, {2, "spot", int(QColor(0, 0, 255, 128).rgb()), 0}}));

    // A renamed class is updated, a new one inserted, a class that is gone stays.
    writer->setDefectRuleClassifier(classifier({{2, "stain's edge", QColor(0, 255, 0)}, {9, "fold", QColor(1, 2, 3)}}));
    QCOMPARE(select(QStringLiteral("SELECT id, name, color FROM defect_class ORDER BY id")),
             (QList<QVariantList>{{1, "hole", -65536}, {2, "stain's edge", int(QColor(0, 255, 0).rgb())},
                                  {9, "fold", int(QColor(1, 2, 3).rgb())}}));
    writer->setDefectRuleClassifier(TarnRuleClassifier());
    QCOMPARE(count(QStringLiteral("defect_class")), 3);

    writer->setProductRuleClassifier(classifier({{4, "good", QColor(Qt::white)}}));
    QCOMPARE(select(QStringLiteral("SELECT id, name, color, outputs FROM product_class")),
             (QList<QVariantList>{{4, "good", -1, 0}}));
    QCOMPARE(count(QStringLiteral("defect_class")), 3);
}

void TestTarnDatabaseWriter::measurementDescriptions()
{
    // A stale description is corrected and a foreign one kept.
    select(QStringLiteral("INSERT INTO measurement_info (id, name, unit) VALUES (1001, 'old', 'old'), (7777, 'x', 'y')"));
    auto* writer = newWriter();
    DatabaseTestGraph graph(writer);
    graph.start();
    graph.stop();

    const QList<QVariantList> rows = select(QStringLiteral("SELECT id, name, unit FROM measurement_info ORDER BY id"));
    QList<QVariantList> expected;
    for (int role : TarnDatabaseWriter::defectMeasurementRoles() + TarnDatabaseWriter::productMeasurementRoles())
        expected.append({role, QString::fromLatin1(Tarn::observationRoleName(role)),
                         QString::fromUtf8(Tarn::observationUnitName(role))});
    std::sort(expected.begin(), expected.end(),
              [](const QVariantList& a, const QVariantList& b) { return a.first().toInt() < b.first().toInt(); });
    expected.append({7777, "x", "y"});
    QCOMPARE(rows, expected);
    QCOMPARE(rows.size(), 25);
    QCOMPARE(rows.at(1), (QVariantList{1000, "defect shade", "[\"dark\",\"light\",\"mixed\"]"}));
    QCOMPARE(rows.at(0), (QVariantList{5, "lane index", ""}));
}

void TestTarnDatabaseWriter::stopClosesTheRunningProduct()
{
    auto* writer = newWriter();
    DatabaseTestGraph graph(writer);
    graph.start();
    graph.beginProduct(firstProduct);
    sendDefects(graph, firstProduct, 3);
    graph.stop();
    QCOMPARE(count(QStringLiteral("defect")), 3);
    // No product observation came: the row is closed with what the writer has.
    QCOMPARE(select(QStringLiteral("SELECT stop_time IS NULL, coalesce(code, '') = '', length FROM product")),
             (QList<QVariantList>{{true, true, 0.0}}));
}

void TestTarnDatabaseWriter::endOfGroupWithoutProductSendsNothing_data()
{
    QTest::addColumn<bool>("queued");
    QTest::newRow("sent as it comes") << false;
    // Everything waits for the server and goes in full round trips, the failing insert
    // among work that must be stored all the same.
    QTest::newRow("sent after an outage") << true;
}

void TestTarnDatabaseWriter::endOfGroupWithoutProductSendsNothing()
{
    QFETCH(bool, queued);
    auto* writer = newWriter();
    DatabaseTestGraph graph(writer);
    graph.start();
    if (queued) {
        QVERIFY(writer->waitUntilStored(10000));
        QVERIFY(_server.stop());
    }
    const Tarn::ProductId taken = firstProduct;
    const Tarn::ProductId next = firstProduct + 1000;
    graph.product(taken, {variant(makeProduct(taken, QStringLiteral("FIRST")))});
    // The same start time again: its insert fails, so its defects and summary have no
    // product and are dropped with it.
    QList<JivVariant> objects;
    for (int i = 0; i < 5; ++i)
        objects.append(variant(makeDefect(taken, 50 + i)));
    objects.append(variant(makeProduct(taken, QStringLiteral("SECOND"))));
    graph.product(taken, objects);
    graph.product(next, {variant(makeDefect(next, 0))});
    if (queued)
        QVERIFY(_server.start());
    graph.stop();
    QCOMPARE(select(QStringLiteral("SELECT %1, index FROM defect").arg(digits("product_id"))),
             (QList<QVariantList>{{idText(next), 0}}));
    QCOMPARE(select(QStringLiteral("SELECT code FROM product ORDER BY start_time")),
             (QList<QVariantList>{{"FIRST"}, {QVariant(QMetaType::fromType<QString>())}}));
    QCOMPARE(count(QStringLiteral("product_measurement")) + count(QStringLiteral("product_class_product")), 0);
    QCOMPARE(writer->lostDefects(), 5);
    QCOMPARE(writer->lostProducts(), 1);
}

void TestTarnDatabaseWriter::saveTimerWritesOnTheNextObject()
{
    auto* writer = newWriter();
    writer->setSaveInterval(1);
    DatabaseTestGraph graph(writer);
    graph.start();
    graph.beginProduct(firstProduct);
    sendDefects(graph, firstProduct, 3);
    QCOMPARE(count(QStringLiteral("defect")), 0);
    // The timer only raises the flag; an unfinished product summary (passed over) is the
    // next object that finds it.
    TarnProductObservation interim(firstProduct);
    QTRY_VERIFY_WITH_TIMEOUT((graph.send(variant(interim)), count(QStringLiteral("defect")) == 3), 10000);
    graph.end();
    graph.stop();

    // Without a save interval there is no timer.
    auto* idle = newWriter();
    idle->setSaveInterval(0);
    DatabaseTestGraph second(idle);
    second.start();
    second.beginProduct(firstProduct + 1);
    second.send(variant(makeDefect(firstProduct + 1, 0)));
    QTest::qWait(1500);
    second.send(variant(interim));
    QCOMPARE(count(QStringLiteral("defect")), 3);
    second.end();
    QCOMPARE(count(QStringLiteral("defect")), 4);
}

void TestTarnDatabaseWriter::restartWhileWriting_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("between two batches") << "batch";
    QTest::newRow("before the first batch") << "start";
    QTest::newRow("before the product end") << "end";
    QTest::newRow("between two products") << "between";
}

void TestTarnDatabaseWriter::restartWhileWriting()
{
    QFETCH(QString, when);
    auto* writer = newWriter();
    writer->setSaveInterval(0);
    DatabaseTestGraph graph(writer);
    graph.start();
    Jiv::LogCapture log;

    auto restart = [this](const QString& point, const QString& now) {
        if (point == now)
            QVERIFY2(_server.restart(), qPrintable(_server.errorString()));
    };
    for (int p = 0; p < 2; ++p) {
        const Tarn::ProductId id = firstProduct + 1000 * p;
        graph.beginProduct(id);
        if (p == 0)
            restart(when, QStringLiteral("start"));
        for (int i = 0; i < 22; ++i) {
            TarnImageObservation defect = makeDefect(id, i);
            defect.setData(Tarn::DefectContrastRole, JivVariant(double(i)));
            defect.setData(Tarn::ClassificationRole, JivVariant(classMatrix({i})));
            graph.send(variant(defect));
            if (p == 0 && i == 10)
                restart(when, QStringLiteral("batch"));
        }
        graph.send(variant(makeProduct(id)));
        if (p == 0)
            restart(when, QStringLiteral("end"));
        graph.end();
        if (p == 0)
            restart(when, QStringLiteral("between"));
    }
    graph.stop();
    QVERIFY2(graph.errors().isEmpty(), qPrintable(graph.errors().join('\n')));

    // Every row before and after the restart is there, none twice.
    QCOMPARE(productIds(), QStringList({idText(firstProduct), idText(firstProduct + 1000)}));
    QCOMPARE(count(QStringLiteral("defect")), 44);
    QCOMPARE(select(QStringLiteral("SELECT count(DISTINCT (product_id, index)) FROM defect")).value(0).value(0).toInt(), 44);
    QCOMPARE(count(QStringLiteral("defect_measurement")), 44);
    QCOMPARE(count(QStringLiteral("defect_class_defect")), 44);
    QCOMPARE(select(QStringLiteral("SELECT count(*) FROM product WHERE stop_time IS NOT NULL AND code = 'LOT-1'"))
                 .value(0).value(0).toInt(), 2);
    // The statement that met the dead session was run again without a failure message.
    QCOMPARE(log.count("Jiv", QtWarningMsg, QStringLiteral("Failed SQL query")), 0);
}

void TestTarnDatabaseWriter::serverAwayLosesNothing()
{
    auto* writer = newWriter();
    writer->setSaveInterval(0);
    DatabaseTestGraph graph(writer);
    graph.start();
    Jiv::LogCapture log;

    const Tarn::ProductId id = firstProduct;
    graph.beginProduct(id);
    sendDefects(graph, id, 11);
    QVERIFY(writer->waitUntilStored(10000));
    QVERIFY(_server.stop());
    for (int i = 11; i < 22; ++i) // this batch finds no server: it waits for it
        graph.send(variant(makeDefect(id, i)));
    QVERIFY(_server.start());
    for (int i = 22; i < 33; ++i)
        graph.send(variant(makeDefect(id, i)));
    graph.send(variant(makeProduct(id)));
    graph.end();
    QVERIFY(writer->waitUntilStored(30000));

    // A product that starts and ends while the server is away is stored when it is back.
    const Tarn::ProductId away = id + 5000;
    QVERIFY(_server.stop());
    graph.product(away, {variant(makeDefect(away, 0)), variant(makeDefect(away, 1)), variant(makeProduct(away))});
    QVERIFY(writer->pendingWork() > 0);
    QVERIFY(_server.start());

    const Tarn::ProductId later = id + 9000;
    graph.product(later, {variant(makeDefect(later, 0)), variant(makeProduct(later))});
    graph.stop();
    QVERIFY2(graph.errors().isEmpty(), qPrintable(graph.errors().join('\n')));

    QCOMPARE(productIds(), QStringList({idText(id), idText(away), idText(later)}));
    QList<QVariantList> expected;
    for (int i = 0; i < 33; ++i)
        expected.append({idText(id), i});
    expected.append({idText(away), 0});
    expected.append({idText(away), 1});
    expected.append({idText(later), 0});
    QCOMPARE(select(QStringLiteral("SELECT %1, index FROM defect ORDER BY product_id, index").arg(digits("product_id"))),
             expected);
    QCOMPARE(select(QStringLiteral("SELECT count(*) FROM product WHERE stop_time IS NOT NULL AND code = 'LOT-1'"))
                 .value(0).value(0).toInt(), 3);
    QCOMPARE(writer->lostDefects(), 0);
    QCOMPARE(writer->lostProducts(), 0);
    // Each outage is reported once, not once per try: a session that broke, or one that
    // could not be opened when the break came between two round trips.
    QCOMPARE(log.count("Jiv", QtWarningMsg, QStringLiteral("Lost the database connection"))
                 + log.count("Jiv", QtWarningMsg, QStringLiteral("Cannot open database connection")),
             2);
    QCOMPARE(log.count("Jiv", QtWarningMsg, QStringLiteral("Failed SQL query")), 0);
}

void TestTarnDatabaseWriter::overrunRoundIsNotStoredTwice()
{
    auto* writer = newWriter();
    writer->setSaveInterval(0);
    writer->setStatementTimeout(1);
    DatabaseTestGraph graph(writer);
    graph.start();
    QVERIFY(writer->waitUntilStored(10000));

    // The test holds the defect table: the writer's batch waits on the server past its
    // time-out, the writer gives the session up and tries again on a new one, while the
    // old session's server process still holds the batch and would store it once free.
    QSqlQuery lock(QSqlDatabase::database(_reader));
    QVERIFY(lock.exec(QStringLiteral("BEGIN")));
    QVERIFY(lock.exec(QStringLiteral("LOCK TABLE defect IN SHARE MODE")));
    graph.beginProduct(firstProduct);
    sendDefects(graph, firstProduct, 11);
    QVERIFY(!writer->waitUntilStored(3500));
    QVERIFY(lock.exec(QStringLiteral("COMMIT")));
    graph.end();
    graph.stop();

    QCOMPARE(count(QStringLiteral("defect")), 11);
    QCOMPARE(select(QStringLiteral("SELECT count(DISTINCT index) FROM defect")).value(0).value(0).toInt(), 11);
    QCOMPARE(count(QStringLiteral("product")), 1);
    QCOMPARE(writer->lostDefects(), 0);
}

void TestTarnDatabaseWriter::backlogBoundDropsTheOldestProducts()
{
    auto* writer = newWriter();
    writer->setSaveInterval(0);
    writer->setBacklogLimit(1);
    QCOMPARE(writer->backlogLimit(), 1);
    DatabaseTestGraph graph(writer);
    graph.start();
    QVERIFY(writer->waitUntilStored(10000));
    QVERIFY(_server.stop());

    // Far more than 1 MiB of statements while the server is away.
    constexpr int products = 30;
    constexpr int defectsPerProduct = 200;
    for (int p = 0; p < products; ++p) {
        const Tarn::ProductId id = firstProduct + 60000 * p;
        QList<JivVariant> objects;
        for (int i = 0; i < defectsPerProduct; ++i) {
            TarnImageObservation defect = makeDefect(id, i);
            defect.setData(Tarn::DefectContrastRole, JivVariant(double(i)));
            defect.setData(Tarn::DefectAreaRole, JivVariant(0.5 * i));
            defect.setData(Tarn::ClassificationRole, JivVariant(classMatrix({i % 5})));
            objects.append(variant(defect));
        }
        objects.append(variant(makeProduct(id)));
        graph.product(id, objects);
    }
    QVERIFY(writer->lostProducts() > 0);
    QVERIFY(_server.start());
    graph.stop();

    // The oldest work went, whole products at a time; what is stored is complete, and
    // stored and lost add up to what came.
    const int stored = count(QStringLiteral("product"));
    QVERIFY(stored > 0);
    QCOMPARE(stored + writer->lostProducts(), products);
    QCOMPARE(count(QStringLiteral("defect")) + writer->lostDefects(), products * defectsPerProduct);
    QCOMPARE(count(QStringLiteral("defect")), stored * defectsPerProduct);
    QCOMPARE(select(QStringLiteral("SELECT count(*) FROM product WHERE stop_time IS NOT NULL")).value(0).value(0).toInt(), stored);
    QCOMPARE(productIds().constLast(), idText(firstProduct + 60000 * (products - 1)));
}

void TestTarnDatabaseWriter::finishStoringWaitsWhileTheDatabaseTakesWork()
{
    auto* writer = newWriter();
    writer->setSaveInterval(0);
    writer->setDrainTimeout(400);
    DatabaseTestGraph graph(writer);
    graph.start();
    QVERIFY(writer->waitUntilStored(10000));
    // Every insert of defects takes 0.15 s: 16 batches keep the database busy for 2.4 s,
    // far longer than the drain timeout, but never idle for that long.
    QVERIFY2(_server.runSql(_database, QStringLiteral(
                 "CREATE FUNCTION slow() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN PERFORM pg_sleep(0.15); RETURN NULL; "
                 "END$$; CREATE TRIGGER slow AFTER INSERT ON defect FOR EACH STATEMENT EXECUTE FUNCTION slow()")),
             qPrintable(_server.errorString()));
    QList<JivVariant> objects;
    for (int i = 0; i < 16 * 11; ++i)
        objects.append(variant(makeDefect(firstProduct, i)));
    objects.append(variant(makeProduct(firstProduct)));
    graph.product(firstProduct, objects);
    QVERIFY(writer->pendingWork() > 0);
    QVERIFY(writer->finishStoring());
    QCOMPARE(writer->pendingWork(), 0);
    QCOMPARE(count(QStringLiteral("defect")), 16 * 11);
    QCOMPARE(writer->lostDefects(), 0);
    QCOMPARE(writer->lostProducts(), 0);
    graph.stop();
}

void TestTarnDatabaseWriter::finishStoringGivesUpOnADeadDatabase()
{
    auto* writer = newWriter();
    writer->setSaveInterval(0);
    writer->setDrainTimeout(300);
    DatabaseTestGraph graph(writer);
    graph.start();
    QVERIFY(writer->waitUntilStored(10000));
    Jiv::LogCapture log;
    QVERIFY(_server.stop());
    const Tarn::ProductId lost = firstProduct;
    QList<JivVariant> objects;
    for (int i = 0; i < 12; ++i)
        objects.append(variant(makeDefect(lost, i)));
    objects.append(variant(makeProduct(lost)));
    graph.product(lost, objects);
    // The counts are final once it returns.
    QVERIFY(!writer->finishStoring());
    QCOMPARE(writer->pendingWork(), 0);
    QCOMPARE(writer->lostDefects(), 12);
    QCOMPARE(writer->lostProducts(), 1);
    QCOMPARE(log.count("Jiv", QtWarningMsg, QStringLiteral("Not stored in the database: 12 defects and 1 products in all.")),
             1);

    // The writer goes on storing once the database is back.
    QVERIFY(_server.start());
    const Tarn::ProductId next = firstProduct + 1000;
    graph.product(next, {variant(makeDefect(next, 0)), variant(makeProduct(next))});
    QVERIFY(writer->finishStoring());
    graph.stop();
    QCOMPARE(productIds(), QStringList{idText(next)});
    QCOMPARE(count(QStringLiteral("defect")), 1);
    QCOMPARE(writer->lostProducts(), 1);
}

void TestTarnDatabaseWriter::threadedWriterWithConcurrentCalls()
{
    auto* writer = newWriter();
    writer->setSaveInterval(1);
    DatabaseTestGraph graph(writer, JivOperation::Threaded);
    graph.start();

    // From the test's thread while the writer processes in its own: every statement goes
    // through the writer's one database thread, and the process lock keeps the state apart.
    auto writeProducts = [&](int first, int count, bool recode) {
        for (int p = first; p < first + count; ++p) {
            const Tarn::ProductId id = firstProduct + 1000 * p;
            graph.beginProduct(id);
            sendDefects(graph, id, 15);
            graph.send(variant(makeProduct(id)));
            graph.end();
            if (recode)
                writer->setProductCode(firstProduct, QStringLiteral("CODE-%1").arg(p));
        }
    };
    auto allClosed = [&](int products) {
        return select(QStringLiteral("SELECT count(*) FROM product WHERE stop_time IS NOT NULL")).value(0).value(0).toInt()
               == products;
    };
    writeProducts(0, 5, false);
    QTRY_VERIFY_WITH_TIMEOUT(allClosed(5), 30000);
    QVERIFY2(_server.restart(), qPrintable(_server.errorString()));
    writeProducts(5, 5, true);
    QVERIFY(graph.stop());
    QVERIFY2(graph.errors().isEmpty(), qPrintable(graph.errors().join('\n')));

    QCOMPARE(productIds().size(), 10);
    QVERIFY(allClosed(10));
    QCOMPARE(count(QStringLiteral("defect")), 150);
    QCOMPARE(select(QStringLiteral("SELECT code FROM product ORDER BY start_time")).value(0).value(0).toString(),
             QStringLiteral("CODE-9"));
}

QTEST_GUILESS_MAIN(TestTarnDatabaseWriter)
#include "tst_tarndatabasewriter.moc"
