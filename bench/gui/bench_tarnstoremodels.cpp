// The models of the result stores as the client runs them, over loopback: fetching one
// product of 50,000 defects (each with three measures and a class) back from PostgreSQL
// through the SQL model, and from its report file served by an engine server's folder
// through the report-file model, as the in-memory model does when a view opens a product
// that is not held (fetchDefects over the whole range); and the store requests a product
// start costs while products are held.
//
// References, in the same run: the bare transfer of the same rows (the three statements
// in one round trip, rows as text, nothing parsed) and of the same file's bytes, and the
// making of the same observations from values at hand (what a reader cannot spare). The
// figures are the fetch times, their ratio to the transfer, and the store requests per
// product start. Goals for 50,000 defects: from the database under 200 ms and at most 1.3
// times the transfer, from a report file under 100 ms.
#include "gui/models/tarnsqlobservationmodel.h"
#include "gui/models/tarntextfileobservationmodel.h"
#include "core/tarnproductid.h"
#include "platform/database/jivdatabaseuri.h"
#include "platform/database/jivpostgresconnection.h"
#include "platform/net/jivnetwork.h"
#include "platform/remote/jivremoteserver.h"
#include "bench/support/runtimes.h"
#include "tests/support/postgrestestserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int defectCount = 50000;
const Tarn::ProductId productId = Tarn::toProductId(QDateTime(QDate(2024, 6, 3), QTime(8, 15, 0, 125), Qt::UTC));

struct Stores
{
    PostgresTestServer database;
    QString databaseUri;
    QTemporaryDir folder;
    JivRemoteServer server;
    QString reportRoot;
};
Stores* stores = nullptr;

// A model that counts the store requests of its hooks.
template<class Model>
class Counting : public Model
{
public:
    using Model::Model;
    mutable int requests = 0;
    int fetchAll(QList<TarnImageObservation*>* defects) const { return fetchDefects(productId, defects, 0, INT_MAX); }

protected:
    bool isInDatabase(Tarn::ProductId id) const override
    {
        ++requests;
        return Model::isInDatabase(id);
    }
    bool fetchProductInfo(TarnProductInfo* product) const override { return Model::fetchProductInfo(product); }
    int fetchDefects(Tarn::ProductId id, QList<TarnImageObservation*>* defects, int first, int end) const override
    {
        ++requests;
        return Model::fetchDefects(id, defects, first, end);
    }
    Tarn::ProductId fetchPreviousProduct(Tarn::ProductId id) const override
    {
        ++requests;
        return Model::fetchPreviousProduct(id);
    }
    Tarn::ProductId fetchNextProduct(Tarn::ProductId id) const override
    {
        ++requests;
        return Model::fetchNextProduct(id);
    }
};

bool prepareDatabase(Stores* s)
{
    if (!PostgresTestServer::isAvailable() || !s->database.start() || !s->database.createDatabase(QStringLiteral("tarn")))
        return false;
    const QString script = QStringLiteral(QUALON_SOURCE_DIR "/scripts/create-result-database.sh");
    s->databaseUri = s->database.uri(QStringLiteral("tarn"));
    if (!s->database.runClient(QStringLiteral("bash"), {script, s->databaseUri}))
        return false;
    const QString key = QLatin1Char('\'') + Tarn::toDateTime(productId).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                        + QLatin1Char('\'');
    return s->database.runSql(
        QStringLiteral("tarn"),
        QStringLiteral("INSERT INTO product (start_time, stop_time, code, width, length) VALUES (%1, %1::timestamp + "
                       "interval '1 hour', 'R1', 1500, 2500);"
                       "INSERT INTO defect SELECT %1, i, %1::timestamp + i * interval '10 ms', 0, 100 + i %% 1300, "
                       "i * 4, 3, 5 FROM generate_series(0, %2 - 1) AS i;"
                       "INSERT INTO defect_measurement SELECT %1, i, 1.5 + m, 1000 + m FROM generate_series(0, %2 - 1) AS "
                       "i, generate_series(1, 3) AS m;"
                       "INSERT INTO defect_class_defect SELECT %1, i, i %% 5 FROM generate_series(0, %2 - 1) AS i;"
                       "ANALYZE;")
            .arg(key)
            .arg(defectCount)
            .replace(QLatin1String("%%"), QLatin1String("%")));
}

bool prepareReports(Stores* s)
{
    if (!s->folder.isValid())
        return false;
    const QByteArray id = Tarn::toString(productId).toLatin1();
    QFile index(s->folder.filePath(QStringLiteral("index.txt")));
    if (!index.open(QIODevice::WriteOnly))
        return false;
    index.write("#\ttime\tendTime\twidth\tleft\tright\t0\t2000\n" + id + '\t' + id + "\t1500\t10\t1510\t[1]\t2500.0000\n");
    // The writer's defect header and its role columns.
    QFile defects(s->folder.filePath(QString::fromLatin1(id) + QStringLiteral("_defects.txt")));
    if (!defects.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "#\ttime\tindex\tx\ty\t0\t5\t1000\t1001\t1002\t1003\t1004\t1005\t1006\t1007\t1008\t1009\t1010\t1011\t1012\n";
    for (int i = 0; i < defectCount; ++i)
        text += id + '\t' + QByteArray::number(i) + '\t' + QByteArray::number(100 + i % 1300) + ".0\t"
                + QByteArray::number(i * 4) + ".0\t[" + QByteArray::number(i % 5) + "]\t0\t1\t2.5000\t3.5000\t12.0000\t"
                + "3\t4\t\t\t\t\t250.0000\t1250.0000\t\t\n";
    defects.write(text);
    defects.close();
    s->server.serveFolder("/data/reports/", s->folder.path());
    s->server.listen(QHostAddress::LocalHost, 0);
    s->reportRoot = QStringLiteral("tcp://127.0.0.1:%1/data/reports/").arg(s->server.serverPort());
    return true;
}

template<class Model>
void fetchAll(benchmark::State& state, const Model& model)
{
    for (auto _ : state) {
        QList<TarnImageObservation*> defects;
        defects.reserve(defectCount);
        const int next = model.fetchAll(&defects);
        if (next != defectCount) {
            state.SkipWithError("the product was not read whole");
            qDeleteAll(defects);
            return;
        }
        qDeleteAll(defects);
    }
    state.counters["defects"] = defectCount;
}

void BM_SqlFetch(benchmark::State& state)
{
    Counting<TarnSqlObservationModel> model(stores->databaseUri);
    fetchAll(state, model);
}

void BM_SqlTransfer(benchmark::State& state)
{
    JivPostgresConnection connection;
    if (!connection.open(JivDatabaseUri(stores->databaseUri), 5000)) {
        state.SkipWithError("no connection");
        return;
    }
    const QByteArray key = Tarn::toDateTime(productId).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toLatin1();
    const QList<QByteArray> values{key, "0", QByteArray::number(INT_MAX)};
    const QList<JivPostgresConnection::Unit> units{
        {{"SELECT detect_time, index, x, y, width, length, source FROM defect WHERE product_id = ? AND index >= ? AND "
          "index < ? ORDER BY index",
          values}},
        {{"SELECT defect_index, value, measurement_info_id FROM defect_measurement WHERE product_id = ? AND defect_index "
          ">= ? AND defect_index < ? ORDER BY defect_index",
          values}},
        {{"SELECT defect_index, defect_class_id FROM defect_class_defect WHERE product_id = ? AND defect_index >= ? AND "
          "defect_index < ? ORDER BY defect_index",
          values}}};
    for (auto _ : state) {
        const QList<JivPostgresConnection::Result> results = connection.run(units, 30000);
        if (results.size() != 3 || results.first().rows.size() != defectCount) {
            state.SkipWithError("the rows were not read");
            return;
        }
        benchmark::DoNotOptimize(results);
    }
}

void BM_FileFetch(benchmark::State& state)
{
    Counting<TarnTextFileObservationModel> model(stores->reportRoot);
    fetchAll(state, model);
}

void BM_FileTransfer(benchmark::State& state)
{
    const QString address = stores->reportRoot + Tarn::toString(productId) + QStringLiteral("_defects.txt");
    for (auto _ : state) {
        const QByteArray bytes = JivNetwork::readFile(address, TarnTextFileObservationModel::maxDefectFileBytes);
        benchmark::DoNotOptimize(bytes.constData());
    }
}

// What no reader can spare: the same 50,000 observations, with the fields and role values
// of the report file's lines, made from values at hand and deleted again.
void BM_MakeObservations(benchmark::State& state)
{
    const int roles[] = {5, 1000, 1001, 1002, 1003, 1004, 1005, 1010, 1011};
    const JivVariant values[] = {JivVariant(0),   JivVariant(1), JivVariant(2.5),   JivVariant(3.5),   JivVariant(12.0),
                                 JivVariant(3),   JivVariant(4), JivVariant(250.0), JivVariant(1250.0)};
    const JivVariant classes[] = {JivMatrix<int>(1, 1, {0}), JivMatrix<int>(1, 1, {1}), JivMatrix<int>(1, 1, {2}),
                                  JivMatrix<int>(1, 1, {3}), JivMatrix<int>(1, 1, {4})};
    const QString images = stores->reportRoot + QStringLiteral("images/");
    for (auto _ : state) {
        QList<TarnImageObservation*> defects;
        defects.reserve(defectCount);
        for (int i = 0; i < defectCount; ++i) {
            auto* defect = new TarnImageObservation;
            // Room for its roles, as a reader that has counted a line's fields makes.
            defect->reserve(10);
            defect->setTime(Tarn::toDateTime(productId));
            defect->setProductId(productId);
            defect->setIndex(i);
            defect->setMmX(100 + i % 1300);
            defect->setMmY(i * 4);
            defect->setImageUri(images);
            defect->setData(Tarn::ClassificationRole, classes[i % 5]);
            for (int r = 0; r < 9; ++r)
                defect->setData(roles[r], values[r]);
            defects.append(defect);
        }
        qDeleteAll(defects);
    }
    state.counters["defects"] = defectCount;
}

// Products started live while the stored one is held: the requests of each start.
template<class Model>
void productStarts(benchmark::State& state, const QString& uri)
{
    Counting<Model> model(uri);
    Tarn::ProductId next = productId + 3600000;
    int starts = 0;
    for (auto _ : state) {
        model.requests = 0;
        state.PauseTiming();
        (void)model.product(productId); // a view holds the stored product
        const int before = model.requests;
        state.ResumeTiming();
        auto* defect = new TarnImageObservation;
        defect->setProductId(next);
        defect->setIndex(0);
        model.addObservation(defect);
        QCoreApplication::processEvents(); // the removal after the start
        next += 60000;
        ++starts;
        state.counters["requests_per_start"] = double(model.requests - before);
    }
}

void BM_SqlProductStart(benchmark::State& state)
{
    productStarts<TarnSqlObservationModel>(state, stores->databaseUri);
}

void BM_FileProductStart(benchmark::State& state)
{
    productStarts<TarnTextFileObservationModel>(state, stores->reportRoot);
}

} // namespace

BENCHMARK(BM_SqlFetch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqlTransfer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileFetch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileTransfer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MakeObservations)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqlProductStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_FileProductStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    Stores s;
    if (!prepareDatabase(&s)) {
        std::fprintf(stderr, "cannot prepare the database: %s\n", qPrintable(s.database.errorString()));
        return 1;
    }
    if (!prepareReports(&s)) {
        std::fprintf(stderr, "cannot prepare the report folder\n");
        return 1;
    }
    stores = &s;
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    const double sql = times.seconds("BM_SqlFetch/real_time");
    const double sqlTransfer = times.seconds("BM_SqlTransfer/real_time");
    const double file = times.seconds("BM_FileFetch/real_time");
    const double fileTransfer = times.seconds("BM_FileTransfer/real_time");
    if (sql > 0 && sqlTransfer > 0)
        std::printf("database: %d defects in %.1f ms (goal under 200 ms and 1.3 times), %.2f times the bare transfer\n",
                    defectCount, sql * 1e3, sql / sqlTransfer);
    const double made = times.seconds("BM_MakeObservations/real_time");
    if (file > 0 && fileTransfer > 0)
        std::printf("report file: %d defects in %.1f ms (goal under 100 ms), %.2f times the bare transfer\n", defectCount,
                    file * 1e3, file / fileTransfer);
    if (file > 0 && made > 0)
        std::printf("report file: %.2f times making the same observations (%.1f ms)\n", file / made, made * 1e3);
    benchmark::Shutdown();
    stores = nullptr;
    return 0;
}
