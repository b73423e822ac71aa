// The database writer's rate against a COPY of the same rows, for products of 100 and
// 2000 defects, each defect with three measurements and one class. Each iteration stores
// one product both ways, one after the other, so that both see the same machine:
//   the writer   in a graph: a product row, the defects in its batches (the columns of
//                each table bound as binary arrays, prepared once, the batches of a round
//                trip joined), the closing update; queued and sent by its database
//                thread; a product is timed until stored (the benchmark's time and
//                items_per_second)
//   COPY         the reference: one product insert, one COPY per table with the text of
//                every row formatted in the loop, the closing update (copy_defects_per_s)
// share_of_copy is the writer's rate as a share of COPY's (goal: at least 0.8). The
// server is a local PostgreSQL 15 with durability off (a test server), so the figures
// compare the two ways of sending rather than measure a disk.
#include "tests/base/database/databasetestgraph.h"
#include "tests/support/postgrestestserver.h"
#include "base/database/tarndatabasewriter.h"
#include "core/observation/tarnimageobservation.h"
#include "core/tarnproductid.h"
#include "core/observation/tarnproductobservation.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

const QString databaseName = QStringLiteral("bench");
const char* const tables = "product, defect, defect_measurement, defect_class_defect, product_measurement, "
                           "product_class_product";

PostgresTestServer* server()
{
    static std::unique_ptr<PostgresTestServer> instance = [] {
        auto created = std::make_unique<PostgresTestServer>();
        if (!created->start() || !created->createDatabase(databaseName)
            || !created->runClient(QStringLiteral("bash"),
                                   {QStringLiteral(QUALON_SOURCE_DIR "/scripts/create-result-database.sh"),
                                    created->uri(databaseName)})) {
            std::fprintf(stderr, "cannot start the database server: %s\n", qPrintable(created->errorString()));
            created.reset();
        }
        return created;
    }();
    return instance.get();
}

TarnImageObservation makeDefect(Tarn::ProductId product, int index)
{
    TarnImageObservation defect(JivVariant(JivMatrix<uchar>(4, 4)), 100 + index % 2000, 5000 + 37 * index);
    defect.setData(Tarn::StorageLevelRole, JivVariant(1)); // a row, no image
    defect.setProductId(product);
    defect.setIndex(index);
    defect.setSource(index % 2);
    defect.setTime(Tarn::toDateTime(product).addMSecs(index));
    defect.setXResolution(0.1);
    defect.setYResolution(0.2);
    defect.setData(Tarn::LaneIndexRole, JivVariant(index % 4));
    defect.setData(Tarn::DefectContrastRole, JivVariant(-12.5 - index % 7));
    defect.setData(Tarn::DefectAreaRole, JivVariant(3.25 + index % 11));
    defect.setData(Tarn::ClassificationRole, JivVariant(JivMatrix<int>(1, 1, {1 + index % 5})));
    return defect;
}

Tarn::ProductId nextProduct()
{
    static Tarn::ProductId id = Tarn::toProductId(QDateTime(QDate(2024, 5, 17), QTime(10, 30), Qt::UTC));
    return id += 60000;
}

bool emptyTables(PGconn* connection)
{
    PGresult* result = PQexec(connection, (QByteArray("TRUNCATE ") + tables).constData());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    return ok;
}

PGconn* connect()
{
    const QByteArray info = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                                .arg(server()->host())
                                .arg(server()->port())
                                .arg(server()->userName(), databaseName)
                                .toUtf8();
    PGconn* connection = PQconnectdb(info.constData());
    if (PQstatus(connection) != CONNECTION_OK) {
        PQfinish(connection);
        return nullptr;
    }
    PQclear(PQexec(connection, "SET TIME ZONE 'UTC'"));
    return connection;
}

// A connection to the benchmark's database with its tables emptied; without one the
// benchmark is skipped and nullptr returned.
PGconn* connectToEmptyTables(benchmark::State& state)
{
    PGconn* connection = server() ? connect() : nullptr;
    if (!connection || !emptyTables(connection)) {
        state.SkipWithError("no database server");
        if (connection)
            PQfinish(connection);
        return nullptr;
    }
    return connection;
}

// The rows of one COPY in text form, sent in one piece.
bool copyRows(PGconn* connection, const char* statement, const QByteArray& rows)
{
    PGresult* result = PQexec(connection, statement);
    const bool started = PQresultStatus(result) == PGRES_COPY_IN;
    PQclear(result);
    if (!started)
        return false;
    if (PQputCopyData(connection, rows.constData(), int(rows.size())) != 1 || PQputCopyEnd(connection, nullptr) != 1)
        return false;
    result = PQgetResult(connection);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    while ((result = PQgetResult(connection)))
        PQclear(result);
    return ok;
}

QByteArray timeText(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toLatin1();
}

// One product stored by COPY, its rows formatted here; false with the server's message.
bool copyProduct(PGconn* connection, Tarn::ProductId id, const QList<TarnImageObservation>& observations)
{
    const QByteArray key = timeText(Tarn::toDateTime(id));
    PQclear(PQexec(connection, ("INSERT INTO product (start_time) VALUES ('" + key + "')").constData()));
    QByteArray defectRows, measurementRows, classRows;
    for (const TarnImageObservation& defect : observations) {
        const QByteArray index = QByteArray::number(defect.index());
        defectRows += key + '\t' + index + '\t' + timeText(defect.time()) + '\t' + QByteArray::number(defect.source())
                      + '\t' + QByteArray::number(defect.mmX(), 'g', 17) + '\t' + QByteArray::number(defect.mmY(), 'g', 17)
                      + '\t' + QByteArray::number(defect.mmWidth(), 'g', 17) + '\t'
                      + QByteArray::number(defect.mmLength(), 'g', 17) + '\n';
        for (int role : {int(Tarn::LaneIndexRole), int(Tarn::DefectContrastRole), int(Tarn::DefectAreaRole)}) {
            const JivVariant value = defect.data(role);
            const QByteArray text = value.type() == JivVariant::Int ? QByteArray::number(value.value<int>())
                                                                     : QByteArray::number(value.value<double>(), 'f', 4);
            measurementRows += key + '\t' + index + '\t' + text + '\t' + QByteArray::number(role) + '\n';
        }
        classRows += key + '\t' + index + '\t'
                     + QByteArray::number(defect.data(Tarn::ClassificationRole).value<JivMatrix<int>>().at(0, 0)) + '\n';
    }
    const bool copied =
        copyRows(connection, "COPY defect (product_id, index, detect_time, source, x, y, width, length) FROM STDIN",
                 defectRows)
        && copyRows(connection, "COPY defect_measurement (product_id, defect_index, value, measurement_info_id) FROM STDIN",
                    measurementRows)
        && copyRows(connection, "COPY defect_class_defect (product_id, defect_index, defect_class_id) FROM STDIN", classRows);
    PQclear(PQexec(connection, ("UPDATE product SET stop_time = start_time, code = 'BENCH' WHERE start_time = '" + key
                                + "'").constData()));
    return copied;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration stores one product by the writer and one by COPY, one after the other,
// so that both see the same machine; the time is the writer's.
void BM_WriterAgainstCopy(benchmark::State& state)
{
    PGconn* connection = connectToEmptyTables(state);
    if (!connection)
        return;
    const int defects = int(state.range(0));
    auto* writer = new TarnDatabaseWriter;
    writer->setDatabaseUri(server()->uri(databaseName));
    writer->setSaveInterval(0);
    DatabaseTestGraph graph(writer);
    graph.start();
    double writerSeconds = 0;
    double copySeconds = 0;
    for (auto _ : state) {
        const Tarn::ProductId id = nextProduct();
        QList<TarnImageObservation> observations;
        QList<JivVariant> objects;
        observations.reserve(defects);
        objects.reserve(defects + 1);
        for (int i = 0; i < defects; ++i) {
            observations.append(makeDefect(id, i));
            objects.append(JivVariant::fromValue(observations.last(), Tarn::ImageObservation));
        }
        TarnProductObservation product(id);
        product.setEndTime(Tarn::toDateTime(id).addSecs(60));
        product.setProductCode(QStringLiteral("BENCH"));
        objects.append(JivVariant::fromValue(product, Tarn::ProductObservation));

        auto start = std::chrono::steady_clock::now();
        graph.product(id, objects);
        // The writer sends from its database thread: a product counts once it is stored.
        if (!writer->waitUntilStored(60000)) {
            state.SkipWithError("the writer did not store the product");
            break;
        }
        const double byWriter = secondsSince(start);
        writerSeconds += byWriter;
        state.SetIterationTime(byWriter);

        // The same rows again under the next product id.
        const Tarn::ProductId copyId = nextProduct();
        for (TarnImageObservation& observation : observations)
            observation.setProductId(copyId);
        start = std::chrono::steady_clock::now();
        if (!copyProduct(connection, copyId, observations)) {
            state.SkipWithError(PQerrorMessage(connection));
            break;
        }
        copySeconds += secondsSince(start);
    }
    graph.stop();
    state.SetItemsProcessed(state.iterations() * defects);
    if (writerSeconds > 0 && copySeconds > 0) {
        state.counters["copy_defects_per_s"] = double(state.iterations()) * defects / copySeconds;
        // The goal: at least 0.8.
        state.counters["share_of_copy"] = copySeconds / writerSeconds;
    }
    PQfinish(connection);
}

} // namespace

BENCHMARK(BM_WriterAgainstCopy)->Arg(100)->Arg(2000)->UseManualTime();
