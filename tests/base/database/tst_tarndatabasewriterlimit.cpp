// The per-product defect limit of the database writer against a real PostgreSQL server:
// a product that reached the limit must not cost the next product the defects that come
// before its id.
#include "tests/base/database/databasetestgraph.h"
#include "tests/support/postgrestestserver.h"
#include "base/database/tarndatabasewriter.h"
#include "core/observation/tarnimageobservation.h"
#include "core/tarnproductid.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// Fills the database through a TarnDatabaseWriter inside a DatabaseTestGraph, then reads it back
// over a separate SQL connection. The server, the database named limit and its tables are made
// once in initTestCase, which must succeed before the test can write anything. The test sends two
// products, the first with more defects than the limit and the second with some defects sent ahead
// of its id. The graph is stopped before the rows are counted, so the comparison sees what the
// writer finally stored.
const Tarn::ProductId firstProduct = 1711848600250LL;

JivVariant defect(Tarn::ProductId product, int index)
{
    TarnImageObservation observation(JivVariant(JivMatrix<uchar>(4, 6)), 10, 20);
    observation.setData(Tarn::StorageLevelRole, JivVariant(1));
    observation.setProductId(product);
    observation.setIndex(index);
    // The time follows from the product and the index, so the defects of one product lie 1 ms
    // apart, starting 100 ms after the product's own time.
    observation.setTime(Tarn::toDateTime(product).addMSecs(100 + index));
    return JivVariant::fromValue(observation, Tarn::ImageObservation);
}

} // namespace

class TestTarnDatabaseWriterLimit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fullProductDoesNotRefuseTheNextOnesEarlyDefects();

private:
    PostgresTestServer _server;
};

void TestTarnDatabaseWriterLimit::initTestCase()
{
    // A skip in initTestCase skips the whole test class, so a machine without the server binaries
    // reports no failure.
    if (!PostgresTestServer::isAvailable())
        QSKIP("PostgreSQL 15 server binaries are not installed");
    QVERIFY2(_server.start(), qPrintable(_server.errorString()));
    QVERIFY2(_server.createDatabase(QStringLiteral("limit")), qPrintable(_server.errorString()));
    const QString script = qEnvironmentVariable("QUALON_SOURCE_DIR") + QStringLiteral("/scripts/create-result-database.sh");
    QVERIFY2(_server.runClient(QStringLiteral("bash"), {script, _server.uri(QStringLiteral("limit"))}),
             qPrintable(_server.errorString()));
}

void TestTarnDatabaseWriterLimit::fullProductDoesNotRefuseTheNextOnesEarlyDefects()
{
    const Tarn::ProductId secondProduct = firstProduct + 1000;
    auto* writer = new TarnDatabaseWriter;
    writer->setDatabaseUri(_server.uri(QStringLiteral("limit")));
    writer->setMaxLines(3);
    {
        DatabaseTestGraph graph(writer);
        graph.start();
        // With a limit of 3, indexes 0 to 2 are stored and index 3 is left out; the empty error
        // list below shows that this is no error.
        graph.product(firstProduct, {defect(firstProduct, 0), defect(firstProduct, 1), defect(firstProduct, 2),
                                     defect(firstProduct, 3)});
        // Defects ahead of the next id wait for that product.
        graph.send(defect(secondProduct, 0));
        graph.send(defect(secondProduct, 1));
        // Together with the two defects sent ahead, this makes exactly three, so the limit allows
        // them all.
        graph.product(secondProduct, {defect(secondProduct, 2)});
        QVERIFY(graph.stop());
        QCOMPARE(graph.errors(), QStringList());
    }

    QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("reader"));
    reader.setHostName(_server.host());
    reader.setPort(_server.port());
    reader.setUserName(_server.userName());
    reader.setDatabaseName(QStringLiteral("limit"));
    QVERIFY2(reader.open(), qPrintable(reader.lastError().text()));
    QList<QList<int>> rows;
    {
        QSqlQuery query(reader);
        // The products are numbered by start time, so the expected rows can name them 1 and 2
        // instead of by their ids.
        QVERIFY2(query.exec(QStringLiteral("SELECT p.n, d.index FROM defect d JOIN (SELECT start_time, "
                                           "row_number() OVER (ORDER BY start_time) AS n FROM product) p "
                                           "ON p.start_time = d.product_id ORDER BY p.n, d.index")),
                 qPrintable(query.lastError().text()));
        while (query.next())
            rows.append({query.value(0).toInt(), query.value(1).toInt()});
    }
    reader.close();
    // Qt wants no query or handle left on a connection that is removed: the query ended with its
    // block, and this assignment lets go of the handle.
    reader = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    QCOMPARE(rows, (QList<QList<int>>{{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}));
}

QTEST_GUILESS_MAIN(TestTarnDatabaseWriterLimit)
#include "tst_tarndatabasewriterlimit.moc"
