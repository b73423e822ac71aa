/*
 * TarnEngineConnection: the client's connection to one inspection engine: the engine
 * object (made in this process or the proxy of an engine on an engine server), the
 * observation model fed by it, where that model reads back stored results, the health
 * check of a remote engine, the clock offset to the engine and the engine's geometry as
 * the client uses it (pixel size and product width).
 *
 * Addresses: without ":" the class name of an engine made in this process (created by
 * name, then started); with ":" an engine server, whose engine is the remote object at
 * the address + "/tarn/" and whose model reads the engine's result store.
 *
 * Life cycle: open() makes the engine and the model, connects the engine's observations
 * straight to the model and its output states to outputStatesReceived(), measures the
 * clock and starts the health check, and only then starts a local engine, so that its
 * threads find the model whole; it returns false with nothing open when the engine
 * cannot be made, started or reached or is no inspection engine, and errorString() then
 * says why (the reason of the remote layer as it stands: refused, no engine server there,
 * an engine that describes itself wrongly). close() stops a local engine
 * (waiting a moment for it) and deletes the engine and the model; destruction closes.
 * The owner (TarnApplication) does what a connection means to the client around both.
 *
 * Failures: every failed open() is logged through reportFailure(), which the owner also
 * calls when the engine fails it after open(): each reason once when it first comes, then
 * at most once per 10 s (JivLogThrottle) with the attempts the line stands for, so that an
 * owner that tries again every few seconds does not repeat it at every attempt. An
 * open() that succeeds forgets the reasons, so that a failure after it is told at once.
 *
 * Health: a remote engine reports its output states every few hundred milliseconds; every
 * 2000 ms the check closes the connection when it was silent for more than 10 s or when
 * the remote channel failed (logged at critical level, never shown), emitting lost()
 * first, so that receivers still find the engine and the model while they let go of them.
 * A local engine is never dropped.
 *
 * Geometry: pixelSize() is the engine's, read each time ((1, 1) without an engine);
 * setPixelSize() writes the engine's through TarnEngine::write and says whether it was
 * taken (not taken, with no reason, without an engine). productWidth(), in mm,
 * is the width of the engine's frame times the pixel width, computed when an engine opens
 * and when the pixel size is set through here, and kept after close(): the width each new
 * product is given (4096 before the first engine).
 *
 * Clock: the offset to the engine's clock is measured at every open() and every 15
 * minutes; an offset of 10 s or more is announced by clockSkewed(). currentDateTime() is
 * the local clock plus that offset and never goes backwards. Stopwatches and clocks read
 * the layer clock (Jiv::Clock), so tests drive them.
 *
 * Thread safety: GUI thread, except currentDateTime() and currentDateTimeUtc(), which
 * are serialised by their own mutex, and the engine's observations, which reach the model
 * in the thread that emits them (the model buffers them under its own lock).
 */
#ifndef TARNENGINECONNECTION_H
#define TARNENGINECONNECTION_H

#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/application/tarnengineinterface.h"
#include "gui/application/tarngui_global.h"
#include "gui/models/tarnobservationstore.h"
#include "platform/core/jivlogthrottle.h"
#include "platform/core/jivtimer.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <atomic>
#include <exception>
#include <mutex>

class TarnObservationModel;

class TARNGUI_EXPORT TarnEngineConnection : public QObject
{
    Q_OBJECT

public:
    explicit TarnEngineConnection(QObject* parent = nullptr);
    ~TarnEngineConnection() override;

    QString address() const { return _strAddress; }
    void setAddress(const QString& address) { _strAddress = address; }

    // Closes what is open, then opens the engine at address(); the model gets adapter.
    bool open(TarnAbstractObservationModel::Adapter* adapter);
    void close();

    bool isOpen() const { return _pEngine != nullptr; }
    QObject* engine() const { return _pEngine; }
    TarnAbstractObservationModel* model() const { return _pModel; }
    // Where the model of a remote engine reads back stored results; none for a local one.
    TarnObservationStore store() const { return _store; }
    bool isRemote() const { return _bRemote; }
    // Why the last open() failed, or what reportFailure() was last told; empty once an
    // open() succeeded.
    QString errorString() const { return _strError; }
    // Records why the connection cannot be used (errorString()) and logs it, throttled per
    // reason.
    void reportFailure(const QString& reason);

    QSizeF pixelSize() const;
    TarnEngine::Written setPixelSize(const QSizeF& size);
    double productWidth() const { return _dProductWidth; }

    void checkClockSkew();
    // Engine clock minus local clock, in milliseconds.
    qint64 clockOffset() const { return _iClockOffset; }
    QDateTime currentDateTime();
    QDateTime currentDateTimeUtc();

public slots:
    // The health check's tick (every 2000 ms while open).
    void checkHealth();

signals:
    // The health check is about to close the connection.
    void lost();
    // An output state report of the engine; every report also counts as a sign of life.
    void outputStatesReceived(const QVariantList& states);
    // The clock offset, in whole seconds, is 10 s or more either way.
    void clockSkewed(qint64 seconds);

private slots:
    void receiveOutputStates(QVariantList states);

private:
    bool openLocalEngine(TarnAbstractObservationModel::Adapter* adapter);
    bool openRemoteEngine(TarnAbstractObservationModel::Adapter* adapter);
    bool wireEngine();
    static TarnObservationModel* createStoreModel(const TarnObservationStore& store);
    void drop();
    void updateProductWidth();
    static QString reasonOf(const std::exception& e);

    QString _strAddress;
    QString _strError;
    // One throttle per failure reason (GUI thread).
    QHash<QString, JivLogThrottle> _failureLog;
    QObject* _pEngine = nullptr;
    TarnAbstractObservationModel* _pModel = nullptr;
    TarnObservationStore _store;
    bool _bRemote = false;
    double _dProductWidth = 4096.0;
    QTimer _healthTimer;
    JivTimer _statusTimer;
    JivTimer _clockSkewTimer;
    // Written in the GUI thread, read by currentDateTime() in any.
    std::atomic<qint64> _iClockOffset{0};
    QDateTime _lastDateTime;
    std::mutex _dateTimeMutex;
};

#endif // TARNENGINECONNECTION_H
