#include "gui/application/tarnengineconnection.h"

#include "gui/application/tarnengineinterface.h"
#include "gui/application/tarnguilog.h"
#include "gui/models/tarnobservationmodel.h"
#include "gui/application/tarnremoteengine.h"
#include "gui/models/tarnsqlobservationmodel.h"
#include "gui/models/tarntextfileobservationmodel.h"
#include "platform/core/jivclock.h"
#include "platform/core/jivexception.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/keel/jivengine.h"

#include <QRect>


namespace {

// Check period of the connection, silence after which a remote engine counts as gone,
// and the period of the clock check.
constexpr int healthCheckInterval = 2000;
constexpr double statusTimeoutSeconds = 10.0;
constexpr double clockCheckMinutes = 15.0;
// Half a round trip and the engine's own reading time, taken off every measured offset.
constexpr qint64 clockReadingMilliseconds = 10;
constexpr qint64 clockWarningSeconds = 10;
// How long a local engine may take to stop before it is deleted anyway.
constexpr int engineStopTimeout = 2000;
// Distinct failure reasons whose log lines are held back at a time.
constexpr qsizetype maxLoggedReasons = 16;

} // namespace

TarnEngineConnection::TarnEngineConnection(QObject* parent) : QObject(parent)
{
    _healthTimer.setSingleShot(false);
    _healthTimer.setInterval(healthCheckInterval);
    connect(&_healthTimer, &QTimer::timeout, this, &TarnEngineConnection::checkHealth);
}

TarnEngineConnection::~TarnEngineConnection()
{
    close();
}

bool TarnEngineConnection::open(TarnAbstractObservationModel::Adapter* adapter)
{
    close();
    _strError.clear();
    bool opened = false;
    // A remote engine may fail while its properties are read: the half-made connection
    // is taken down like any other failed one instead of leaving an engine without model.
    try {
        const bool remote = _strAddress.contains(QLatin1Char(':'));
        opened = remote ? openRemoteEngine(adapter) && wireEngine() : openLocalEngine(adapter);
        if (opened)
            updateProductWidth();
    } catch (const std::exception& e) {
        _strError = reasonOf(e);
    }
    if (!opened) {
        if (_strError.isEmpty())
            _strError = tr("The engine at %1 is no inspection engine.").arg(_strAddress);
        close();
        reportFailure(_strError);
    } else {
        // A failure after a connection that worked is news: told at once, whatever was
        // told before.
        _failureLog.clear();
    }
    return opened;
}

bool TarnEngineConnection::openLocalEngine(TarnAbstractObservationModel::Adapter* adapter)
{
    const QByteArray className = _strAddress.toLocal8Bit();
    JivEngine* engine = JivKeel::createResource<JivEngine>(className.constData());
    if (!engine) {
        _strError = tr("Cannot create an instance of %1.").arg(_strAddress);
        return false;
    }
    _pEngine = engine;
    _bRemote = false;
    _store = TarnObservationStore();
    // The model is made and connected before the engine starts: the engine's threads
    // start after it is whole, so their first observation finds a finished object, and
    // an engine that is no inspection engine is never started.
    _pModel = new TarnObservationModel;
    _pModel->setAdapter(adapter);
    if (!wireEngine())
        return false;
    try {
        engine->execute();
    } catch (const std::exception& e) {
        _strError = tr("Cannot start the engine %1: %2").arg(_strAddress, reasonOf(e));
        return false;
    }
    return true;
}

bool TarnEngineConnection::openRemoteEngine(TarnAbstractObservationModel::Adapter* adapter)
{
    // What keeps the engine from being reached (refused, no engine server, an engine
    // that describes itself wrongly) leaves as the exception's message for open().
    _pEngine = TarnRemoteEngine::open(_strAddress + QStringLiteral("/tarn/"));
    // Set at once, so that a failure below tears the proxy down as a proxy.
    _bRemote = true;
    _store = TarnObservationStore::forRemoteEngine(_pEngine->property(TarnEngine::databaseUri).toString(), _strAddress);
    _pModel = createStoreModel(_store);
    _pModel->setAdapter(adapter);
    return true;
}

void TarnEngineConnection::reportFailure(const QString& reason)
{
    _strError = reason;
    // Retries come every few seconds for as long as the engine stays away: each reason is
    // logged when it first comes, then once per interval with the attempts it stands for.
    // Reasons that name something new each time must not pile up.
    if (_failureLog.size() >= maxLoggedReasons && !_failureLog.contains(reason))
        _failureLog.clear();
    const qint64 attempts = _failureLog[reason].take();
    if (attempts == 1)
        TarnGui::logWarning(tr("Not connected to %1: %2").arg(_strAddress, reason));
    else if (attempts > 1)
        TarnGui::logWarning(tr("Not connected to %1: %2 (%3 attempts since the last line)")
                                .arg(_strAddress, reason)
                                .arg(attempts));
}

QString TarnEngineConnection::reasonOf(const std::exception& e)
{
    if (const auto* jiv = dynamic_cast<const JivException*>(&e))
        return jiv->message();
    return QString::fromLocal8Bit(e.what());
}

TarnObservationModel* TarnEngineConnection::createStoreModel(const TarnObservationStore& store)
{
    if (store.kind == TarnObservationStore::ReportFiles)
        return new TarnTextFileObservationModel(store.uri);
    // The remote engine does not tell where its writer's image store listens: the model
    // assumes the writer's default port.
    return new TarnSqlObservationModel(store.uri);
}

bool TarnEngineConnection::wireEngine()
{
    _healthTimer.start();
    _statusTimer.restart();
    checkClockSkew();
    // Not an inspection engine when it lacks either signal: Qt has said which.
    return connect(_pEngine, TarnEngine::Signals::observation.code, _pModel, SLOT(addObservation(JivVariant)),
                   Qt::DirectConnection)
           && connect(_pEngine, TarnEngine::Signals::digitalOutputStates.code, this,
                      SLOT(receiveOutputStates(QVariantList)));
}

void TarnEngineConnection::close()
{
    _healthTimer.stop();
    if (!_bRemote && _pEngine) {
        if (auto* engine = qobject_cast<JivEngine*>(_pEngine)) {
            engine->interrupt();
            engine->wait(JivOperation::Stopped, engineStopTimeout);
        }
    }
    delete _pEngine;
    _pEngine = nullptr;
    delete _pModel;
    _pModel = nullptr;
}

void TarnEngineConnection::drop()
{
    _healthTimer.stop();
    // Receivers still find the old proxy and model while they handle the signal.
    emit lost();
    delete _pEngine;
    _pEngine = nullptr;
    delete _pModel;
    _pModel = nullptr;
}

void TarnEngineConnection::receiveOutputStates(QVariantList states)
{
    _statusTimer.restart();
    emit outputStatesReceived(states);
}

void TarnEngineConnection::checkHealth()
{
    if (!_pEngine || !_bRemote)
        return;
    bool lost = false;
    if (_statusTimer.seconds() > statusTimeoutSeconds) {
        TarnGui::logCritical(tr("No server status updates received in %1 seconds.").arg(int(statusTimeoutSeconds)));
        lost = true;
    }
    const int failures = TarnRemoteEngine::failureCount(_pEngine);
    if (failures == 0 && !lost) {
        if (_clockSkewTimer.minutes() > clockCheckMinutes) {
            try {
                checkClockSkew();
            } catch (const JivException&) {
                // The failed read shows in the failure count at the next tick.
            }
            _clockSkewTimer.restart();
        }
        return;
    }
    if (failures > 0)
        TarnGui::logCritical(tr("Failure in communication between client and server."));
    drop();
}

QSizeF TarnEngineConnection::pixelSize() const
{
    return _pEngine ? _pEngine->property(TarnEngine::pixelSize).toSizeF() : QSizeF(1.0, 1.0);
}

TarnEngine::Written TarnEngineConnection::setPixelSize(const QSizeF& size)
{
    if (!_pEngine)
        return {};
    TarnEngine::Written written = TarnEngine::write(_pEngine, TarnEngine::pixelSize, size);
    if (written)
        updateProductWidth();
    return written;
}

void TarnEngineConnection::updateProductWidth()
{
    if (!_pEngine)
        return;
    const QRect frame = _pEngine->property(TarnEngine::frameRect).toRect();
    _dProductWidth = double(frame.right() + 1 - frame.left()) * pixelSize().width();
}

void TarnEngineConnection::checkClockSkew()
{
    if (!_pEngine)
        return;
    const QDateTime local = Jiv::currentDateTimeUtc();
    const QDateTime engine = _pEngine->property(TarnEngine::time).toDateTime();
    if (!engine.isValid())
        return;
    _iClockOffset = local.msecsTo(engine) - clockReadingMilliseconds;
    const qint64 seconds = _iClockOffset / 1000;
    if (qAbs(seconds) >= clockWarningSeconds)
        emit clockSkewed(seconds);
}

QDateTime TarnEngineConnection::currentDateTime()
{
    const QDateTime now = Jiv::currentDateTimeUtc().toLocalTime().addMSecs(_iClockOffset);
    const std::lock_guard lock(_dateTimeMutex);
    if (!_lastDateTime.isValid() || _lastDateTime.msecsTo(now) > 0)
        _lastDateTime = now;
    return _lastDateTime;
}

QDateTime TarnEngineConnection::currentDateTimeUtc()
{
    return currentDateTime().toUTC();
}
