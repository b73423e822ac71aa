/*
 * TarnDatabaseWriter: the result writer for storage in the result database (PostgreSQL,
 * the nine tables of base/database/sql/qualon-schema.sql), with the defect images on the
 * HTTP image server beside it.
 *
 * Concept: each product id opens a product (a row in "product"); the defects that arrive
 * are filtered by storage level and by a per-product limit and buffered; the buffer is
 * written as one batch of at most three statements (defects, their measurements, their
 * class links) when more than 10 defects wait, when the save timer has raised its flag,
 * and at the product's end, when the product row is completed from the finished product
 * observation. Defects with storage level 2 that are image observations also go to a
 * TarnImageWriterThread whose base is "http://<host>:<imageServerPort>/<database>/" (an
 * IPv6 host in brackets, the database name percent-encoded).
 *
 * Sockets and framing: TarnResultStorage's; "product id" (group 0) carries the id of each
 * starting product, "observation" (group 1) the running product's observations, framed
 * by StartInput and EndInput:
 *   location and image observations   defects: an int under StorageLevelRole gives the
 *                level (2 without one); level 0 and defects beyond `maxLines` per product
 *                are dropped; level above 1 on an image observation queues the image
 *   finished product observation   kept for the closing update of the product row
 *   EndInput     writes the rest of the buffer and closes the product
 * A stop closes a running product the same way and stops the image thread.
 *
 * No product open (before the first id): defects stay buffered, at most 20 at a write
 * attempt, and are written under the next product that opens unless a product end
 * empties the buffer first.
 *
 * Nothing waits for the database: every product start, defect batch, product close, code
 * change and description update becomes statements at once and goes into a bounded
 * backlog (TarnDatabaseBacklog, `backlogLimit` MiB, 64 by default), which the writer's
 * database thread sends in order on its own session (TarnDatabaseSender), all work that
 * waits in one round trip; a batch is stored whole or not at all. While the server is away, stopped
 * or slow the backlog grows and is sent when the server takes it again, so a product that
 * starts during an outage is stored with all its defects; past the limit the oldest work
 * is dropped and counted (`lostDefects`, `lostProducts`). Connects and round trips end
 * after `connectTimeout` and `statementTimeout` seconds; the stop never waits for the
 * database. finishStoring() (a host calls it once the engine has stopped, the destructor
 * calls it too) waits while the database takes the queued work, however long that
 * takes, and gives up once the database has taken nothing for `drainTimeout` ms; what
 * is left then counts as lost, so the loss counts are final when it returns. A product
 * start that the server refuses loses that product's work.
 *
 * Statements: every value is bound, none is pasted into statement text. The rows of a
 * batch, of a product's measurements and of its classes go as one insert per table
 * whose columns are bound as arrays in binary form and unnested by the server; these
 * inserts, the product's start and its updates are prepared once per session, so the
 * server neither parses nor plans them again. Times are the UTC wall clock (the session
 * runs in UTC; a time that is invalid or outside the years 1 to 9999 is NULL); positions
 * are stored exactly; measurement doubles rounded to four decimals; NaN and infinities
 * as they are, so that one such value cannot make a whole batch fail. The closing and
 * code updates bind their values as text (a time as 'yyyy-MM-dd hh:mm:ss.zzz').
 *
 * Descriptions: check(true) brings "measurement_info" up to date; writing the properties
 * defectRuleClassifier and productRuleClassifier brings "defect_class" or
 * "product_class" up to date (the classifier is not kept; reading the property gives an
 * empty classifier, because Qt 6 has no write-only properties).
 *
 * Slot setProductCode(id, code): the code of the held finished product, or an update of
 * a stored product's row.
 *
 * Properties: saveInterval (10 s; 0 or less: no timer), maxLines (65535),
 * imageServerPort (3143, writable only while stopped), databaseUri (the base's);
 * backlogLimit (64 MiB), connectTimeout (5 s), statementTimeout (10 s), drainTimeout
 * (3000 ms without progress) and waitForImageWriter (false; set by the engine at each
 * start: a full image queue holds the processing back instead of refusing images, for a
 * camera that waits for the processing; TarnResultStorage), not stored in
 * configurations; lostDefects, lostProducts, lostImages (read only: what was not stored).
 *
 * Threads and locks: process() and syncEvent() run in the processing thread under the
 * process lock (read); the save timer (owner thread), setProductCode(), the classifier
 * setters (engine thread), check() and the stop take the process lock for writing, so
 * that the writer's state is never touched by two threads at once. They only queue
 * work; the backlog has its own lock, and every statement runs in the operation's
 * database thread. The image thread does its own locking. Call the slot and the setters
 * from outside a pass of this writer.
 */
#ifndef TARNDATABASEWRITER_H
#define TARNDATABASEWRITER_H

#include "platform/core/jivmailbox.h"
#include "platform/database/jivdatabaseoperation.h"
#include "core/tarn.h"
#include "core/observation/tarnlocationobservation.h"
#include "core/observation/tarnproductobservation.h"
#include "core/classification/tarnruleclassifier.h"
#include "base/storage/tarnresultsink.h"
#include "base/storage/tarnresultstorage.h"
#include "base/database/tarndatabasebacklog.h"
#include "base/database/tarndatabasesender.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

class TarnClassInfo;
class TarnImageObservation;
class TarnObservation;

class TarnDatabaseWriter : public JivDatabaseOperation, private TarnResultSink
{
    Q_OBJECT
    Q_PROPERTY(int saveInterval READ saveInterval WRITE setSaveInterval)
    Q_PROPERTY(int maxLines READ maxLines WRITE setMaxLines)
    Q_PROPERTY(TarnRuleClassifier defectRuleClassifier READ emptyClassifier WRITE setDefectRuleClassifier STORED false)
    Q_PROPERTY(TarnRuleClassifier productRuleClassifier READ emptyClassifier WRITE setProductRuleClassifier STORED false)
    Q_PROPERTY(int imageServerPort READ imageServerPort WRITE setImageServerPort)
    Q_PROPERTY(int backlogLimit READ backlogLimit WRITE setBacklogLimit STORED false)
    Q_PROPERTY(int connectTimeout READ connectTimeout WRITE setConnectTimeout STORED false)
    Q_PROPERTY(int statementTimeout READ statementTimeout WRITE setStatementTimeout STORED false)
    Q_PROPERTY(int drainTimeout READ drainTimeout WRITE setDrainTimeout STORED false)
    Q_PROPERTY(qint64 lostDefects READ lostDefects)
    Q_PROPERTY(qint64 lostProducts READ lostProducts)
    Q_PROPERTY(qint64 lostImages READ lostImages)
    Q_PROPERTY(bool waitForImageWriter READ waitsForImageWriter WRITE setWaitForImageWriter STORED false)

public:
    TarnDatabaseWriter();
    ~TarnDatabaseWriter() override;

    const JivMetaObject* jivMetaObject() const override;
    void check(bool reset) override;
    void aboutToChangeState(JivOperation::State newState) override;
    void process() override;
    void syncEvent(JivFlowController::SyncEvent* event) override;

    int saveInterval() const { return _saveInterval.load(); }
    void setSaveInterval(int seconds) { _saveInterval.store(seconds); }
    int maxLines() const { return _maxLines.load(); }
    void setMaxLines(int lines) { _maxLines.store(lines); }
    int imageServerPort() const { return _imageServerPort.load(); }
    void setImageServerPort(int port) { _imageServerPort.store(port); }
    void setDefectRuleClassifier(const TarnRuleClassifier& classifier);
    void setProductRuleClassifier(const TarnRuleClassifier& classifier);
    TarnRuleClassifier emptyClassifier() const { return TarnRuleClassifier(); }
    // MiB of queued statements past which the oldest work is dropped.
    int backlogLimit() const { return int(_backlog.limit() / (1024 * 1024)); }
    void setBacklogLimit(int mebibytes) { _backlog.setLimit(qint64(qMax(mebibytes, 1)) * 1024 * 1024); }
    int connectTimeout() const { return _sender.connectTimeoutMs.load() / 1000; }
    void setConnectTimeout(int seconds) { _sender.connectTimeoutMs.store(qMax(seconds, 1) * 1000); }
    int statementTimeout() const { return _sender.statementTimeoutMs.load() / 1000; }
    void setStatementTimeout(int seconds) { _sender.statementTimeoutMs.store(qMax(seconds, 1) * 1000); }
    int drainTimeout() const { return _drainTimeout.load(); }
    void setDrainTimeout(int msecs) { _drainTimeout.store(qMax(msecs, 0)); }
    qint64 lostDefects() const { return _storage.lostDefects() + _backlog.lostDefects(); }
    qint64 lostProducts() const { return _storage.lostProducts() + _backlog.lostProducts(); }
    // Queued work not yet stored, and a wait (at most msecs) until there is none; true
    // when everything was stored or dealt with.
    int pendingWork() const { return _backlog.pendingCount(); }
    bool waitUntilStored(int msecs);
    // Waits until the queued work is stored, or until the database has taken nothing for
    // drainTimeout ms; then drops what is left, counted lost. True when all was stored.
    // Any thread; not from inside a pass of this writer.
    Q_INVOKABLE bool finishStoring();
    qint64 lostImages() const { return _storage.lostImages(); }
    bool waitsForImageWriter() const { return _storage.waitsForImageWriter(); }
    void setWaitForImageWriter(bool wait) { _storage.setWaitForImageWriter(wait); }

    // The root of the image store on the image server; empty before the first check or
    // connection.
    QString imageBaseUrl() const;

    // Value forms (pure; public for their tests).
    // The literal of a time: 'yyyy-MM-dd hh:mm:ss.zzz' of its UTC value, NULL when invalid.
    static QString formatTime(const QDateTime& time);
    // The product key literal: formatTime of the product id's UTC time.
    static QString formatProductId(long long id);
    // The number a measurement value is stored as: an int as it is, a double rounded to
    // four decimals (NaN and infinities as they are); false for a value that is not stored.
    static bool measurementValue(const JivVariant& value, double* stored);

    static const QList<int>& defectMeasurementRoles();
    static const QList<int>& productMeasurementRoles();

public slots:
    void setProductCode(Tarn::ProductId id, const QString& code);

protected:
    void timerEvent(QTimerEvent* event) override;
    QSqlDatabase createDatabase(const QString& scheme, const QString& user, const QString& password,
                                const QString& host, int port, const QString& database) override;

private:
    // TarnResultSink
    void productIdReceived(Tarn::ProductId id) override;
    void defectReceived(const TarnLocationObservation& defect, const JivVariant& object, int storageLevel) override;
    void finishedProductReceived(const TarnProductObservation& product) override;
    void frameEnded() override;
    QString imageBaseUri() const override { return imageBaseUrl(); }

    void queue(TarnDatabaseWork work);
    void setImageBaseUrl(const QString& host, const QString& database);
    void storeBufferedData();
    void storeDefectBatch();
    void finishProduct();
    void closeProduct();
    void resetProduct();
    void checkFields();
    void storeClasses(const QString& type, const QList<TarnClassInfo>& classes);
    void changeCode(long long id, const QString& code);
    void restartSaveTimer(int seconds);

    TarnResultStorage _storage;
    // Touched only in the owner thread.
    int _saveTimerId = -1;
    std::atomic<int> _saveInterval{10};
    std::atomic<int> _maxLines{65535};
    std::atomic<int> _imageServerPort{3143};

    // Product state: under the process lock (read during passes, write elsewhere).
    QString _openProductKey;
    // The same time as a bound value (binary; null for NULL).
    QByteArray _openProductKeyValue;
    Tarn::ProductId _openProductId = Tarn::invalidProductId;
    TarnProductObservation _finishedProduct;
    QList<TarnLocationObservation> _buffer;
    int _acceptedCount = 0;
    std::atomic<bool> _saveFlag{false};

    mutable std::mutex _imageBaseMutex;
    QString _imageBaseUrl;

    std::atomic<int> _drainTimeout{3000};
    TarnDatabaseBacklog _backlog;
    // Used in the database thread; destroyed before the backlog it reads.
    TarnDatabaseSender _sender;
    JivMailbox _mailbox{this};   // timer requests from the processing thread
};

#endif // TARNDATABASEWRITER_H
