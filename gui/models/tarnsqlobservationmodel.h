/*
 * TarnSqlObservationModel: the observation model of a remote engine that stores its
 * results in the result database. It is the live model (TarnObservationModel), fed by
 * the engine's observation signal, and reads back through its five store hooks what the
 * live feed did not bring: the newest products for browsing, the descriptor of a product
 * not in memory, and ranges of defects that were missed or released.
 *
 * Database URI: scheme "://" user [":" password] "@" host [":" port] "/" database, read
 * by JivDatabaseUri. "psql" reaches PostgreSQL through a session whose connect and every
 * round trip end after queryTimeout ms (TarnPostgresSqlSession); the schemes "null" and
 * "qt" use the connection the host program registered under the host part's name, and
 * every other scheme the Qt SQL driver "Q" + the scheme in upper case
 * (TarnQtSqlSession). The session runs in UTC; times read are UTC wall clock, and times
 * are bound as "yyyy-MM-dd hh:mm:ss.zzz" text. The password is never logged.
 *
 * Reads: every statement is fixed text with bound values. The newest products (at most
 * productLimit) are read once, when browsing first needs them, with their measures and
 * classes in one more round trip; a range of defects costs one round trip for the
 * defects, their measures and their classes (measures without a value stay on the
 * server), merged in one pass over the three results, each field read once where the
 * session holds it. A query that fails
 * with a connection error is tried again retryCount times, retryDelay ms apart, while
 * the session stays open; a session that broke is reopened by the next read. After an
 * opening failed, reads for reopenInterval ms fail without trying again, so that a
 * server that does not answer holds the GUI thread once, not once per product.
 *
 * Without a URI (an engine without a result writer) the model keeps its newest products
 * in memory as the live model does, since the store can give none back.
 *
 * Defect images: a defect read here has the image address of the writer's image store,
 * "http://<host>:<imageServerPort>/<database>/", from which the core reads its picture
 * on first use.
 *
 * Life cycle: made by TarnEngineConnection (createStoreModel) for a remote engine whose
 * databaseUri does not start with "file://"; the constructor opens the connection, the
 * destructor closes it.
 * Thread: the GUI thread, as the live model; reads block it for at most one time-out.
 */
#ifndef TARNSQLOBSERVATIONMODEL_H
#define TARNSQLOBSERVATIONMODEL_H

#include "gui/models/tarnobservationmodel.h"
#include "gui/models/tarnproductcache.h"
#include "gui/models/tarnsqlsession.h"

#include <QHash>
#include <memory>

class TARNGUI_EXPORT TarnSqlObservationModel : public TarnObservationModel
{
public:
    class TARNGUI_EXPORT Data : public TarnObservationModel::Data
    {
    public:
        Data();
        ~Data() override;

        TarnProductCache productCache;
        int productLimit = 10;
        QString connectionName;
        QString databaseUri;
        QString defaultDatabaseName = QStringLiteral("tarn");
        std::unique_ptr<TarnSqlSession> database;
        int retryCount = 3;
        int retryDelay = 100;
        int imageServerPort = 3143;
        // Monotonic milliseconds of the last failed opening; 0 for none.
        qint64 failedOpenAt = 0;
    };

    static constexpr int queryTimeout = 5000;
    static constexpr int reopenInterval = 2000;

    TarnSqlObservationModel();
    explicit TarnSqlObservationModel(const QString& uri);
    ~TarnSqlObservationModel() override;

    QString databaseUri() const;
    // Takes effect at the next openConnection(); an open connection stays open.
    void setDatabaseUri(const QString& uri);
    int imageServerPort() const;
    void setImageServerPort(int port);

    bool isConnected() const;
    bool openConnection();
    void closeConnection();
    // A new open session, or null after logging why.
    std::unique_ptr<TarnSqlSession> createDatabase(const QString& scheme, const QString& user, const QString& password,
                                                   const QString& host, int port, const QString& database) const;
    static int defaultPort(const QString& scheme);

protected:
    bool isInDatabase(Tarn::ProductId id) const override;
    bool fetchProductInfo(TarnProductInfo* product) const override;
    int fetchDefects(Tarn::ProductId id, QList<TarnImageObservation*>* defects, int first, int end) const override;
    Tarn::ProductId fetchPreviousProduct(Tarn::ProductId id) const override;
    Tarn::ProductId fetchNextProduct(Tarn::ProductId id) const override;

private:
    Data* data() const { return static_cast<Data*>(d); }
    void init();
    bool ensureConnected() const;
    // Runs the statements with the retries; logs the first failure. False when any failed.
    bool exec(const QList<TarnSqlSession::Statement>& statements, QList<TarnSqlSession::Result>* results) const;
    void fetchProducts() const;
    QString imageBaseUri() const;

    // Store the measures and the classes of rows [begin, end), the rows of one observation.
    static void setCustomFields(TarnObservation* observation, const TarnSqlRows& rows, qsizetype begin, qsizetype end);
    // Lists of a single class share one value per class id, kept in singles when given.
    static void setClasses(TarnObservation* observation, const TarnSqlRows& rows, qsizetype begin, qsizetype end,
                           QHash<int, JivVariant>* singles = nullptr);

    static int _iConnectionIndex;
};

#endif // TARNSQLOBSERVATIONMODEL_H
