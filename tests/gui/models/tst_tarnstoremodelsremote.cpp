// The models of the result stores behind a real client: an engine server running the
// plastic film simulator stores its rolls in PostgreSQL (images on a WebDAV server) or
// as report files, the client joins after several rolls were stored, loses the engine
// when its server dies, and connects to the next server on the same store. Its model
// then shows every stored roll and every stored defect once, and the pictures of
// stored defects are readable. A database that goes down while the client browses, and
// report files that were damaged, give messages and leave the client working.
#include "tests/gui/guitestmain.h"

#include "gui/models/tarnsqlobservationmodel.h"
#include "gui/models/tarntextfileobservationmodel.h"
#include "core/tarnproductid.h"
#include "platform/core/jivlog.h"
#include "platform/remote/jivremoteqobject.h"
#include "tests/support/nginxwebdavserver.h"
#include "tests/support/postgrestestserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <memory>

namespace {

// The engine server (apps/qualonserver) with the plastic film simulator, as a process.
class EngineServer
{
public:
    ~EngineServer() { kill(); }

    bool start(const QStringList& settings)
    {
        QStringList arguments{"--listen", "127.0.0.1:0", "--quiet", "--seconds", "900"};
        for (const QString& setting : settings)
            arguments << QStringLiteral("-s") << setting;
        _process.setProcessChannelMode(QProcess::SeparateChannels);
        _process.start(qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/bin/qualonserver"),
                       arguments << QStringLiteral("TarnPlasticDemoEngine"));
        if (!_process.waitForStarted(10000))
            return false;
        static const QRegularExpression serving(QStringLiteral("Serving the engine at (tcp://127\\.0\\.0\\.1:\\d+)/tarn/"));
        QByteArray output;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            _process.waitForReadyRead(500);
            output += _process.readAllStandardOutput();
            const QRegularExpressionMatch match = serving.match(QString::fromUtf8(output));
            if (match.hasMatch()) {
                _address = match.captured(1);
                return true;
            }
            if (_process.state() == QProcess::NotRunning)
                break;
        }
        qWarning("%s", _process.readAllStandardError().constData());
        return false;
    }
    QString address() const { return _address; }
    void kill()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(10000);
        }
    }

private:
    QProcess _process;
    QString _address;
};

// What the client's model shows: each product's defect indices, oldest product first.
QMap<Tarn::ProductId, QList<int>> shownProducts(TarnAbstractObservationModel* model)
{
    QMap<Tarn::ProductId, QList<int>> shown;
    for (TarnProductIterator product = model->firstProduct(); product.isValid(); ++product) {
        const Tarn::ProductId id = product->productId();
        if (shown.contains(id)) {
            shown[id] << -1; // a product shown twice
            continue;
        }
        QList<int>& indices = shown[id];
        for (TarnDefectIterator defect = model->firstDefect(id); defect.isValid(); ++defect)
            indices << defect->index();
    }
    return shown;
}

} // namespace

class TestTarnStoreModelsRemote : public QObject
{
    Q_OBJECT

private:
    PostgresTestServer _database;
    NginxWebDavServer _images;
    QTemporaryDir _reports;
    std::unique_ptr<EngineServer> _engine;
    bool _databaseStore = false;

    // The store's finished and running products with their defect counts.
    QMap<Tarn::ProductId, int> stored()
    {
        QMap<Tarn::ProductId, int> products;
        if (_databaseStore) {
            QString rows;
            if (!_database.runSql(QStringLiteral("tarn"),
                                  QStringLiteral("SELECT to_char(p.start_time, 'YYYYMMDDHH24MISSMS'), (SELECT count(*) FROM "
                                                 "defect d WHERE d.product_id = p.start_time) FROM product p"),
                                  &rows))
                return products;
            for (const QString& row : rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                products.insert(Tarn::toProductId(row.section(QLatin1Char('|'), 0, 0)),
                                row.section(QLatin1Char('|'), 1, 1).toInt());
            return products;
        }
        // The products the index lists: a product whose engine died before it ended has a
        // defect file but no index line, and is not offered for browsing.
        for (const QString& id : indexedIds()) {
            QFile file(QDir(_reports.path()).filePath(id + QStringLiteral("_defects.txt")));
            if (file.open(QIODevice::ReadOnly))
                products.insert(Tarn::toProductId(id), int(file.readAll().count('\n')) - 1);
        }
        return products;
    }
    // The defects stored so far of the newest product.
    int runningDefects()
    {
        if (_databaseStore) {
            QString count;
            _database.runSql(QStringLiteral("tarn"),
                             QStringLiteral("SELECT count(*) FROM defect WHERE product_id = (SELECT max(start_time) FROM product)"),
                             &count);
            return count.trimmed().toInt();
        }
        const QDir folder(_reports.path());
        const QStringList files =
            folder.entryList({QStringLiteral("?????????????????_defects.txt")}, QDir::Files, QDir::Name | QDir::Reversed);
        QFile newest(files.isEmpty() ? QString() : folder.filePath(files.first()));
        return newest.open(QIODevice::ReadOnly) ? int(newest.readAll().count('\n')) - 1 : 0;
    }
    // The id texts of the products in "index.txt", oldest first.
    QStringList indexedIds() const
    {
        QFile index(QDir(_reports.path()).filePath(QStringLiteral("index.txt")));
        if (!index.open(QIODevice::ReadOnly))
            return {};
        QStringList ids;
        for (const QByteArray& line : index.readAll().split('\n'))
            if (line.size() >= 17 && !line.startsWith('#'))
                ids << QString::fromLatin1(line.left(17));
        ids.sort();
        return ids;
    }
    bool startEngine()
    {
        _engine = std::make_unique<EngineServer>();
        QStringList settings;
        if (_databaseStore)
            settings << QStringLiteral("databaseUri=") + _database.uri(QStringLiteral("tarn"))
                     << QStringLiteral("databaseWriter.imageServerPort=%1").arg(_images.port());
        else
            settings << QStringLiteral("databaseUri=file://") + _reports.path() + QLatin1Char('/');
        return _engine->start(settings);
    }
    // Ends the running roll through the engine and waits until the store has one more.
    // The engine cuts at most once per second and ignores a cut in the second of the
    // last one, so the cut is asked for again until it comes.
    void changeRoll(QObject* engine)
    {
        // A roll with defects to read back.
        QTRY_VERIFY_WITH_TIMEOUT(runningDefects() >= 3, 120000);
        const int before = int(stored().size());
        for (int attempt = 0; attempt < 20 && stored().size() <= before; ++attempt) {
            QVERIFY(QMetaObject::invokeMethod(engine, "changeRoll", Qt::DirectConnection));
            QTest::qWait(3000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(stored().size() > before, 30000);
    }
    void connectClient()
    {
        connection()->setAddress(_engine->address());
        QVERIFY(app()->connectToServer());
        // The client cannot ask a remote engine where its image store listens.
        if (auto* model = dynamic_cast<TarnSqlObservationModel*>(connection()->model()))
            model->setImageServerPort(_images.port());
    }

private slots:
    void init()
    {
        QVERIFY(_reports.isValid());
    }
    void cleanup()
    {
        app()->disconnectFromServer();
        _engine.reset();
    }

    void everyStoredProductOnceAfterLateJoinAndReconnect_data()
    {
        QTest::addColumn<bool>("database");
        QTest::newRow("database") << true;
        QTest::newRow("report files") << false;
    }
    void everyStoredProductOnceAfterLateJoinAndReconnect()
    {
        QFETCH(bool, database);
        _databaseStore = database;
        if (database) {
            if (!PostgresTestServer::isAvailable() || NginxWebDavServer::executable().isEmpty())
                QSKIP("PostgreSQL 15 or nginx with WebDAV is not installed");
            QVERIFY2(_database.start(), qPrintable(_database.errorString()));
            QVERIFY2(_database.createDatabase(QStringLiteral("tarn")), qPrintable(_database.errorString()));
            const QString script = qEnvironmentVariable("QUALON_SOURCE_DIR") + QStringLiteral("/scripts/create-result-database.sh");
            QVERIFY2(_database.runClient(QStringLiteral("bash"), {script, _database.uri(QStringLiteral("tarn"))}),
                     qPrintable(_database.errorString()));
            QVERIFY2(_images.start(), qPrintable(_images.errorString()));
        }

        // Rolls stored before the client comes.
        QVERIFY(startEngine());
        {
            JivRemoteQObject<QObject> early(_engine->address() + QStringLiteral("/tarn/"));
            changeRoll(&early);
            changeRoll(&early);
        }
        connectClient();
        changeRoll(connection()->engine());

        // The server dies; the client notices, and connects to the next one.
        QSignalSpy lost(app(), &TarnApplication::connectionLost);
        _engine->kill();
        QTRY_VERIFY_WITH_TIMEOUT(lost.count() >= 1, 30000);
        QVERIFY(startEngine());
        connectClient();
        changeRoll(connection()->engine());

        auto* model = qobject_cast<TarnObservationModel*>(connection()->model());
        QVERIFY(model);
        const QMap<Tarn::ProductId, int> store = stored();
        // Three rolls of the first server and one of the second ended (a database also has
        // the rolls that were running when a server went).
        QVERIFY2(store.size() >= 4, qPrintable(QString::number(store.size())));
        const QMap<Tarn::ProductId, QList<int>> shown = shownProducts(model);
        int withDefects = 0;
        for (auto product = store.cbegin(); product != store.cend(); ++product) {
            // The running roll is still being stored.
            if (product.key() == model->currentProductId())
                continue;
            QVERIFY2(shown.contains(product.key()), qPrintable(Tarn::toString(product.key())));
            const QList<int>& indices = shown.value(product.key());
            QCOMPARE(QSet<int>(indices.cbegin(), indices.cend()).size(), indices.size());
            QCOMPARE(int(indices.size()), product.value());
            withDefects += product.value() > 0;
        }
        QVERIFY(withDefects > 0);

        // Pictures of stored defects from the store beside the results.
        int pictures = 0;
        for (auto product = shown.cbegin(); product != shown.cend() && pictures == 0; ++product) {
            if (product.key() == model->currentProductId())
                continue;
            for (TarnDefectIterator defect = model->firstDefect(product.key()); defect.isValid(); ++defect) {
                if (defect->imageUri().isEmpty())
                    continue;
                if (defect->image().isValid())
                    ++pictures;
                break;
            }
        }
        QVERIFY(pictures > 0);
    }

    void databaseDownWhileBrowsing()
    {
        if (!_database.isRunning())
            QSKIP("needs the database of the run before");
        _databaseStore = true;
        QVERIFY(startEngine());
        connectClient();
        TarnAbstractObservationModel* model = connection()->model();
        QVERIFY2(_database.stop(), qPrintable(_database.errorString()));
        Jiv::LogCapture log;
        // Browsing goes to the store, which is not there.
        const QMap<Tarn::ProductId, QList<int>> shown = shownProducts(model);
        QVERIFY(log.count("Orvo", QtWarningMsg) >= 1);
        QVERIFY(connection()->engine());
        QVERIFY2(_database.start(), qPrintable(_database.errorString()));
        // Once it is back, a new connection to the engine browses the store again.
        app()->disconnectFromServer();
        connectClient();
        QTRY_VERIFY_WITH_TIMEOUT(shownProducts(connection()->model()).size() >= 4, 10000);
        QVERIFY(shown.size() <= shownProducts(connection()->model()).size());
    }

    void damagedReportFiles()
    {
        _databaseStore = false;
        const QStringList ids = indexedIds();
        if (ids.size() < 3)
            QSKIP("needs the report files of the run before");
        // One defect file cut inside a line, one over the read limit.
        const QDir folder(_reports.path());
        {
            QFile cut(folder.filePath(ids.at(0) + QStringLiteral("_defects.txt")));
            QVERIFY(cut.open(QIODevice::ReadWrite));
            const QByteArray bytes = cut.readAll();
            QVERIFY(cut.resize(bytes.indexOf('\n') + 4));
            QFile big(folder.filePath(ids.at(1) + QStringLiteral("_defects.txt")));
            QVERIFY(big.open(QIODevice::ReadWrite));
            QVERIFY(big.resize(TarnTextFileObservationModel::maxDefectFileBytes + 10));
        }
        QVERIFY(startEngine());
        connectClient();
        Jiv::LogCapture log;
        const QMap<Tarn::ProductId, QList<int>> shown = shownProducts(connection()->model());
        QCOMPARE(log.count("Orvo", QtWarningMsg, ids.at(0) + QStringLiteral("_defects.txt ends inside a line")), 1);
        QCOMPARE(log.count("Orvo", QtWarningMsg, QStringLiteral("Unable to read ")), 1);
        // The product whose file cannot be read shows no defect and is then left out; the
        // others are there.
        QVERIFY(shown.value(Tarn::toProductId(ids.at(1))).isEmpty());
        QVERIFY(!connection()->model()->product(Tarn::toProductId(ids.at(1))).isValid());
        QVERIFY(shown.contains(Tarn::toProductId(ids.at(0))));
        QVERIFY(shown.contains(Tarn::toProductId(ids.at(2))));
        QVERIFY(connection()->engine());
    }
};

int main(int argc, char** argv)
{
    GuiTestSetup setup;
    setup.arguments = {"-l", "en"};
    return guiTestMain<TestTarnStoreModelsRemote>(argc, argv, setup);
}

#include "tst_tarnstoremodelsremote.moc"
