// The SQL model against a real PostgreSQL server (America/New_York) with the test in
// Europe/Helsinki, whose daylight-saving gap holds the stored wall clocks of the
// products: browsing the newest products, their descriptors, ranges of defects with
// their measures and classes, presence, the messages of bad URIs and failed reads, and
// a server that shuts down, stops answering and comes back; values that the text or the
// binary form could bend (NaN, infinities, -0, NULLs, extremes, times before 2000) read
// bit for bit. The same rows are read
// through the model's own PostgreSQL session and through a connection the host
// registered ("qt" scheme, Qt's driver).
#include "gui/models/tarnsqlobservationmodel.h"
#include "core/tarnproductid.h"
#include "platform/core/jivlog.h"
#include "tests/support/postgrestestserver.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTest>
#include <bit>
#include <climits>
#include <cmath>
#include <limits>

namespace {

class SqlModel : public TarnSqlObservationModel
{
public:
    using TarnSqlObservationModel::TarnSqlObservationModel;
    using TarnSqlObservationModel::fetchDefects;
    using TarnSqlObservationModel::fetchNextProduct;
    using TarnSqlObservationModel::fetchPreviousProduct;
    using TarnSqlObservationModel::fetchProductInfo;
    using TarnSqlObservationModel::isInDatabase;

    // All defects of a range; the caller owns nothing afterwards.
    int fetch(Tarn::ProductId id, int first, int end, QList<int>* indices = nullptr,
              QList<TarnImageObservation>* copies = nullptr) const
    {
        QList<TarnImageObservation*> list;
        const int next = fetchDefects(id, &list, first, end);
        for (TarnImageObservation* defect : list) {
            if (indices)
                indices->append(defect->index());
            if (copies)
                copies->append(*defect);
        }
        qDeleteAll(list);
        return next;
    }
};

// The stored wall clock of product i: 2024-03-31 03:30:00.250 UTC plus i minutes, inside
// the hour that Helsinki skips on that day.
QDateTime productStart(int i)
{
    return QDateTime(QDate(2024, 3, 31), QTime(3, 30, 0, 250), Qt::UTC).addSecs(60 * i);
}

QString literal(const QDateTime& time)
{
    return QLatin1Char('\'') + time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QLatin1Char('\'');
}

} // namespace

class TestTarnSqlObservationModel : public QObject
{
    Q_OBJECT

private:
    PostgresTestServer _server;
    const QString _database = QStringLiteral("tarn");

    QString uri() const { return _server.uri(_database); }
    Tarn::ProductId id(int i) const { return Tarn::toProductId(productStart(i)); }
    bool sql(const QString& text)
    {
        const bool ok = _server.runSql(_database, text);
        if (!ok)
            qWarning("%s", qPrintable(_server.errorString()));
        return ok;
    }

    // The model's own PostgreSQL session and the host's connection through Qt's driver.
    void addSessions()
    {
        QTest::addColumn<QString>("uri");
        QTest::newRow("own session") << uri();
        QTest::newRow("host's connection") << QStringLiteral("qt://hostConnection");
    }

private slots:
    void initTestCase()
    {
        if (!PostgresTestServer::isAvailable())
            QSKIP("PostgreSQL 15 server binaries are not installed");
        QVERIFY2(_server.start(), qPrintable(_server.errorString()));
        QVERIFY2(_server.createDatabase(_database), qPrintable(_server.errorString()));
        const QString script = qEnvironmentVariable("QUALON_SOURCE_DIR") + QStringLiteral("/scripts/create-result-database.sh");
        QVERIFY2(_server.runClient(QStringLiteral("bash"), {script, uri()}), qPrintable(_server.errorString()));

        // Eleven products, as the writer stores them: product 10 is the newest, product 3
        // is still running (no stop time), product 5 has no defects.
        QString rows;
        for (int i = 0; i <= 10; ++i) {
            const QString stop = i == 3 ? QStringLiteral("NULL") : literal(productStart(i).addSecs(50));
            rows += QStringLiteral("INSERT INTO product (start_time, stop_time, code, width, length) VALUES (%1, %2, 'R%3', %4, 1500.5);")
                        .arg(literal(productStart(i)), stop)
                        .arg(i)
                        .arg(1000.0 + i);
        }
        // Product 9: its measures (one with an empty value), two classes; 42 defects
        // with measures and classes; a defect with classes 3 and 7 and one without.
        const QString p9 = literal(productStart(9));
        rows += QStringLiteral("INSERT INTO product_measurement VALUES (%1, 37, 2005), (%1, 0.25, 2006), (%1, NULL, 2007);"
                               "INSERT INTO product_class_product VALUES (%1, 4), (%1, 11);")
                    .arg(p9);
        rows += QStringLiteral("INSERT INTO defect SELECT %1, i, %1::timestamp + i * interval '1 second', 1, i * 10.5,"
                               " 2000 + i, 3, 4 FROM generate_series(0, 41) AS i;"
                               "INSERT INTO defect_measurement SELECT %1, i, 12, 1006 FROM generate_series(0, 41) AS i;"
                               "INSERT INTO defect_measurement SELECT %1, i, 12, 1001 FROM generate_series(0, 41) AS i;"
                               "INSERT INTO defect_measurement VALUES (%1, 2, NULL, 1003);"
                               "INSERT INTO defect_class_defect VALUES (%1, 1, 3), (%1, 1, 7), (%1, 2, 5);")
                    .arg(p9);
        // Product 7: the values a text round trip could bend: NaN, infinities, -0, NULLs,
        // extremes of double and int, the largest index.
        const QString p7 = literal(productStart(7));
        rows += QStringLiteral("INSERT INTO defect VALUES (%1, 0, %1, 2, 'NaN', 'Infinity', '-Infinity', '-0'),"
                               " (%1, 1, NULL, NULL, NULL, 1e-300, 1.7976931348623157e308, 0.1),"
                               " (%1, 3, 'infinity', 0, 0, 0, 0, 0),"
                               " (%1, 2147483646, '1999-12-31 23:59:59.999', -2147483648, 4.9e-324, -2.2250738585072014e-308, 0.30000000000000004, 1e22);"
                               // Stored out of the defects' order, and a defect's classes apart.
                               "INSERT INTO defect_measurement VALUES (%1, 2147483646, 1e-300, 1001), (%1, 0, 'NaN', 1001),"
                               " (%1, 0, 'Infinity', 1002), (%1, 0, '-Infinity', 1003), (%1, 0, '-0', 1004),"
                               " (%1, 0, NULL, 1005), (%1, 0, 2147483647, 1006), (%1, 0, -2147483648, 5),"
                               " (%1, 0, 0.1, 2147483647);"
                               "INSERT INTO defect_class_defect VALUES (%1, 0, 2147483647), (%1, 1, 0), (%1, 0, -3),"
                               " (%1, 2147483646, 7);")
                    .arg(p7);
        QVERIFY(sql(rows));

        // The same database through a connection that the host program registered.
        QSqlDatabase host = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("hostConnection"));
        host.setHostName(_server.host());
        host.setPort(_server.port());
        host.setUserName(_server.userName());
        host.setDatabaseName(_database);
        QVERIFY2(host.open(), qPrintable(host.lastError().text()));
    }

    void browsingOffersTheTenNewestProducts_data() { addSessions(); }
    void browsingOffersTheTenNewestProducts()
    {
        QFETCH(QString, uri);
        SqlModel model(uri);
        QVERIFY(model.isConnected());
        // The descriptor hook never loads the cache itself.
        TarnProductInfo before(id(9));
        QVERIFY(!model.fetchProductInfo(&before));

        QCOMPARE(model.fetchPreviousProduct(Tarn::invalidProductId), id(10));
        QCOMPARE(model.fetchNextProduct(Tarn::invalidProductId), id(1));
        QCOMPARE(model.fetchNextProduct(id(4)), id(5));
        QCOMPARE(model.fetchPreviousProduct(id(4)), id(3));
        QCOMPARE(model.fetchPreviousProduct(id(1)), Tarn::invalidProductId);
        QCOMPARE(model.fetchNextProduct(id(10)), Tarn::invalidProductId);
        TarnProductInfo oldest(id(0));
        QVERIFY(!model.fetchProductInfo(&oldest));

        TarnProductInfo info(id(9));
        QVERIFY(model.fetchProductInfo(&info));
        QCOMPARE(info.productId(), id(9));
        QCOMPARE(info.endTime(), productStart(9).addSecs(50));
        QCOMPARE(info.productCode(), QStringLiteral("R9"));
        QCOMPARE(info.width(), 1009.0);
        QCOMPARE(info.data(Tarn::ProductLengthRole).value<double>(), 1500.5);
        QCOMPARE(info.data(Tarn::DefectCountRole).type(), int(JivVariant::Int));
        QCOMPARE(info.data(Tarn::DefectCountRole).value<int>(), 37);
        QCOMPARE(info.data(Tarn::MeanDefectDensityRole).value<double>(), 0.25);
        QVERIFY(!info.data(Tarn::LeftEdgeMeanRole).isValid());
        QCOMPARE(info.data(Tarn::ClassificationRole).value<JivMatrix<int>>(), JivMatrix<int>(2, 1, {4, 11}));

        TarnProductInfo running(id(3));
        QVERIFY(model.fetchProductInfo(&running));
        QVERIFY(!running.endTime().isValid());
        QVERIFY(!running.data(Tarn::ClassificationRole).isValid());
    }

    void rangesOfDefects_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("count");
        QTest::newRow("all") << uri() << 9 << 0 << 100 << 42 << 42;
        QTest::newRow("middle") << uri() << 9 << 5 << 8 << 8 << 3;
        QTest::newRow("past the end") << uri() << 9 << 50 << 60 << 50 << 0;
        QTest::newRow("no defect rows") << uri() << 5 << 0 << 100 << 0 << 0;
        QTest::newRow("all, host's connection") << QStringLiteral("qt://hostConnection") << 9 << 0 << 100 << 42 << 42;
    }
    void rangesOfDefects()
    {
        QFETCH(QString, uri);
        QFETCH(int, product);
        QFETCH(int, first);
        QFETCH(int, end);
        QFETCH(int, next);
        QFETCH(int, count);
        SqlModel model(uri);
        QList<int> indices;
        QCOMPARE(model.fetch(id(product), first, end, &indices), next);
        QCOMPARE(indices.size(), count);
        for (int i = 0; i < indices.size(); ++i)
            QCOMPARE(indices.at(i), first + i);
    }

    void defectFieldsMeasuresAndClasses_data() { addSessions(); }
    void defectFieldsMeasuresAndClasses()
    {
        QFETCH(QString, uri);
        SqlModel model(uri);
        model.setImageServerPort(8123);
        QList<TarnImageObservation> defects;
        QCOMPARE(model.fetch(id(9), 0, 4, nullptr, &defects), 4);
        QCOMPARE(defects.size(), 4);
        const TarnImageObservation& d2 = defects.at(2);
        QCOMPARE(d2.productId(), id(9));
        QCOMPARE(d2.index(), 2);
        QCOMPARE(d2.time(), productStart(9).addSecs(2));
        QCOMPARE(d2.time().timeSpec(), Qt::UTC);
        QCOMPARE(d2.source(), 1);
        QCOMPARE(d2.mmX(), 21.0);
        QCOMPARE(d2.mmY(), 2002.0);
        QCOMPARE(d2.mmWidth(), 3.0);
        QCOMPARE(d2.mmLength(), 4.0);
        // The same text is an int under an int role and a double under any other.
        QCOMPARE(d2.data(Tarn::RepetitionCountRole).type(), int(JivVariant::Int));
        QCOMPARE(d2.data(Tarn::RepetitionCountRole).value<int>(), 12);
        QCOMPARE(d2.data(Tarn::DefectContrastRole).type(), int(JivVariant::Double));
        QCOMPARE(d2.data(Tarn::DefectContrastRole).value<double>(), 12.0);
        QVERIFY(!d2.data(Tarn::DefectAreaRole).isValid());
        QCOMPARE(defects.at(1).data(Tarn::ClassificationRole).value<JivMatrix<int>>(), JivMatrix<int>(2, 1, {3, 7}));
        QCOMPARE(d2.data(Tarn::ClassificationRole).value<JivMatrix<int>>(), JivMatrix<int>(1, 1, {5}));
        QVERIFY(!defects.at(0).data(Tarn::ClassificationRole).isValid());
        // Pictures come from the writer's image store on first use.
        if (uri.startsWith(QLatin1String("psql")))
            QCOMPARE(d2.imageUri(), QStringLiteral("http://127.0.0.1:8123/tarn/"));
    }

    void valuesSurviveTheTextForm_data() { addSessions(); }
    void valuesSurviveTheTextForm()
    {
        QFETCH(QString, uri);
        SqlModel model(uri);
        QList<TarnImageObservation> defects;
        QCOMPARE(model.fetch(id(7), 0, INT_MAX, nullptr, &defects), INT_MAX);
        QCOMPARE(defects.size(), 4);
        const auto bits = [](double value) { return std::bit_cast<quint64>(value); };
        const double inf = std::numeric_limits<double>::infinity();

        // Positions and sizes are held in pixels: as the setters make them of the stored values.
        const auto sameLocation = [](const TarnImageObservation& got, double x, double y, double width, double length) {
            TarnImageObservation expected;
            expected.setMmX(x);
            expected.setMmY(y);
            expected.setMmWidth(width);
            expected.setMmLength(length);
            return got.mmX() == expected.mmX() && got.mmY() == expected.mmY() && got.mmWidth() == expected.mmWidth()
                   && got.mmLength() == expected.mmLength();
        };

        const TarnImageObservation& d0 = defects.at(0);
        QVERIFY(sameLocation(d0, std::numeric_limits<double>::quiet_NaN(), inf, -inf, -0.0));
        QCOMPARE(d0.source(), 2);
        QVERIFY(std::isnan(d0.data(Tarn::DefectContrastRole).value<double>()));
        QCOMPARE(d0.data(Tarn::DefectDiameterRole).value<double>(), inf);
        QCOMPARE(d0.data(Tarn::DefectAreaRole).value<double>(), -inf);
        // Qt's driver gives -0 as 0; the own session keeps the sign.
        QCOMPARE(bits(d0.data(Tarn::DefectWidthRole).value<double>()), bits(uri.startsWith(QLatin1String("psql")) ? -0.0 : 0.0));
        QVERIFY(!d0.data(Tarn::DefectLengthRole).isValid());
        QCOMPARE(d0.data(Tarn::RepetitionCountRole).value<int>(), INT_MAX);
        QCOMPARE(d0.data(Tarn::LaneIndexRole).value<int>(), INT_MIN);
        QCOMPARE(bits(d0.data(INT_MAX).value<double>()), bits(0.1));
        QCOMPARE(d0.data(Tarn::ClassificationRole).value<JivMatrix<int>>(), JivMatrix<int>(2, 1, {INT_MAX, -3}));

        const TarnImageObservation& d1 = defects.at(1);
        QVERIFY(!d1.time().isValid());
        QCOMPARE(d1.source(), 0);
        QVERIFY(sameLocation(d1, 0.0, 1e-300, 1.7976931348623157e308, 0.1));
        QCOMPARE(d1.data(Tarn::ClassificationRole).value<JivMatrix<int>>(), JivMatrix<int>(1, 1, {0}));

        QVERIFY(!defects.at(2).time().isValid()); // 'infinity'

        const TarnImageObservation& last = defects.at(3);
        QCOMPARE(last.index(), INT_MAX - 1);
        QCOMPARE(last.time(), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
        QCOMPARE(last.source(), INT_MIN);
        QVERIFY(sameLocation(last, 4.9e-324, -2.2250738585072014e-308, 0.30000000000000004, 1e22));
        QCOMPARE(bits(last.data(Tarn::DefectContrastRole).value<double>()), bits(1e-300));
        QCOMPARE(last.data(Tarn::ClassificationRole).value<JivMatrix<int>>(), JivMatrix<int>(1, 1, {7}));
    }

    void presenceAmongTheNewest()
    {
        SqlModel model(uri());
        QVERIFY(model.isInDatabase(id(1)));
        QVERIFY(model.isInDatabase(id(10)));
        QVERIFY(!model.isInDatabase(id(0)));
        QVERIFY(!model.isInDatabase(id(10) + 1));
        // A product found missing leaves the cache.
        QCOMPARE(model.fetchNextProduct(Tarn::invalidProductId), id(1));
        QVERIFY(!model.isInDatabase(id(1) + 1));
        TarnProductInfo info(id(4));
        QVERIFY(model.fetchProductInfo(&info));
    }

    void uriWithoutPathReadsTheDefaultDatabase()
    {
        SqlModel model(QStringLiteral("psql://%1@%2:%3").arg(_server.userName(), _server.host()).arg(_server.port()));
        QVERIFY(model.isConnected());
        QCOMPARE(model.fetchPreviousProduct(Tarn::invalidProductId), id(10));
    }

    void unusableUrisAreReportedWithoutThePassword_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << "Database uri has not been set or it is incorrectly formatted.";
        QTest::newRow("no driver") << "mysql://tarn:hunter2@127.0.0.1/tarn"
                                   << "There is no database driver available for \"mysql\"";
        QTest::newRow("unknown named connection") << "qt://nobody" << "Cannot open database connection \"nobody\"";
        // A port where nothing listens (the fixture's own, on another address).
        QTest::newRow("no server") << QStringLiteral("psql://tarn:hunter2@127.0.0.2:%1/tarn").arg(_server.port())
                                   << "Cannot open database connection to 127.0.0.2/tarn";
    }
    void unusableUrisAreReportedWithoutThePassword()
    {
        QFETCH(QString, uri);
        QFETCH(QString, message);
        Jiv::LogCapture log;
        SqlModel model(uri);
        QVERIFY(!model.isConnected());
        QCOMPARE(log.count("Orvo", QtWarningMsg, message), 1);
        QCOMPARE(log.count("Orvo", QtWarningMsg, QStringLiteral("Couldn't open database connection to ")), 1);
        for (const Jiv::LogRecord& record : log.records())
            QVERIFY2(!record.text.contains(QLatin1String("hunter2")), qPrintable(record.text));
        // The model works from the live feed alone: nothing stored is offered.
        QCOMPARE(model.fetchPreviousProduct(Tarn::invalidProductId), Tarn::invalidProductId);
        QCOMPARE(model.fetch(id(9), 0, 100), -1);
    }

    void failedStatementsDropOnlyProductsTheCacheKnows()
    {
        SqlModel model(uri());
        QCOMPARE(model.fetchPreviousProduct(Tarn::invalidProductId), id(10));
        QVERIFY(sql(QStringLiteral("ALTER TABLE defect RENAME TO defect_away")));
        Jiv::LogCapture log;
        // Newer than every cached product: asked again later, without a message.
        QCOMPARE(model.fetch(id(10) + 5000, 3, 8), 3);
        QCOMPARE(log.count("Orvo", QtWarningMsg, QStringLiteral("Couldn't read defects from database.")), 0);
        log.clear();
        QCOMPARE(model.fetch(id(9), 0, 100), -1);
        QVERIFY(sql(QStringLiteral("ALTER TABLE defect_away RENAME TO defect")));
        QCOMPARE(log.count("Orvo", QtWarningMsg, QStringLiteral("Couldn't read defects from database.")), 1);
        // The statement is named by its first 97 characters.
        QCOMPARE(log.count("Orvo", QtWarningMsg,
                           QStringLiteral("Failed SQL query: SELECT detect_time, index, x, y, width, length, source FROM "
                                          "defect WHERE product_id = ? AND index...\n\tError type: 2\n\tError number: 42P01")),
                 1);
        TarnProductInfo dropped(id(9));
        QVERIFY(!model.fetchProductInfo(&dropped));
        QCOMPARE(model.fetch(id(9), 0, 100), 42);
    }

    void serverThatGoesAwayAndComesBack()
    {
        SqlModel model(uri());
        QCOMPARE(model.fetchPreviousProduct(Tarn::invalidProductId), id(10));
        QVERIFY2(_server.stop(), qPrintable(_server.errorString()));
        Jiv::LogCapture log;
        QCOMPARE(model.fetch(id(9), 0, 100), -1);
        QCOMPARE(log.count("Orvo", QtWarningMsg, QStringLiteral("Couldn't read defects from database.")), 1);
        QVERIFY(!model.isConnected());
        QVERIFY(!model.isInDatabase(id(8)));
        QVERIFY2(_server.start(), qPrintable(_server.errorString()));
        // A new session once the pause after the failed opening has passed.
        QTRY_COMPARE_WITH_TIMEOUT(model.fetch(id(8), 0, 100), 0, 10000);
        QVERIFY(model.isConnected());
        QCOMPARE(model.fetch(id(9), 40, 100), 42);
    }

    void serverThatStopsAnsweringHoldsTheCallerForOneTimeOut()
    {
        SqlModel model(uri());
        QVERIFY(model.isConnected());
        QVERIFY(_server.pause());
        QElapsedTimer clock;
        clock.start();
        const int first = model.fetch(id(9), 0, 100);
        // Then the failed opening is not tried again at every call.
        const bool present = model.isInDatabase(id(9));
        const bool next = model.fetch(id(9), 0, 100) >= 0;
        const qint64 waited = clock.elapsed();
        QVERIFY(_server.resume());
        QCOMPARE(first, -1);
        QVERIFY(!present);
        QVERIFY(!next);
        // One time-out for the query, then none (far below one wait per call).
        QVERIFY2(waited < 3 * TarnSqlObservationModel::queryTimeout, qPrintable(QString::number(waited)));
        QTRY_COMPARE_WITH_TIMEOUT(model.fetch(id(9), 0, 100), 42, 15000);
    }
};

QTEST_GUILESS_MAIN(TestTarnSqlObservationModel)
#include "tst_tarnsqlobservationmodel.moc"
