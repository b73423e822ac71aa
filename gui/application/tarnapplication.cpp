#include "gui/application/tarnapplication.h"

#include "qualonversion.h"

#include "gui/application/tarncommandline.h"
#include "gui/application/tarnconfigfilehandler.h"
#include "gui/export/tarnexportthread.h"
#include "gui/application/tarnguilog.h"
#include "gui/export/tarnproductreport.h"
#include "gui/export/tarnproductreportimage.h"
#include "gui/models/tarnobservationmodel.h"
#include "gui/models/tarnsqlobservationmodel.h"
#include "gui/models/tarntextfileobservationmodel.h"
#include "gui/application/tarnremoteengine.h"
#include "core/classification/tarnruleclassifier.h"
#include "core/observation/tarnimageobservation.h"
#include "core/tarnrounding.h"
#include "core/tarnunits.h"
#include "platform/core/jivclock.h"
#include "platform/core/jivexception.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/keel/jivengine.h"
#include "gui/application/tarnclientsettings.h"
#include "gui/application/tarnengineinterface.h"

#include <QDir>
#include <QLibraryInfo>
#include <QMutexLocker>
#include <QRect>
#include <QTranslator>

TarnApplication* TarnApplication::_pSelf = nullptr;

namespace {

// Check period of the connection, silence after which a remote engine counts as gone,
// and the period of the clock check.
constexpr int connectionCheckInterval = 2000;
constexpr double statusTimeoutSeconds = 10.0;
constexpr double clockCheckMinutes = 15.0;
// Half a round trip and the engine's own reading time, taken off every measured offset.
constexpr qint64 clockReadingMilliseconds = 10;
constexpr qint64 clockWarningSeconds = 10;
// How long the client's exit waits for the report being written before it abandons it.
constexpr int exportFinishTimeout = 3000;
// How long a local engine may take to stop before it is deleted anyway.
constexpr int engineStopTimeout = 2000;

} // namespace

TarnApplication::TarnApplication(int& argc, char** argv)
    : TarnSingleApplication(argc, argv),
      _pQtTranslator(new QTranslator(this)),
      _pExportThread(new TarnExportThread)
{
    // Named before the configuration loads plug-ins, which may open the settings store.
    setOrganizationName(TarnClientSettings::organizationName());
    setApplicationName(TarnClientSettings::applicationName());
    // Plug-ins that the configuration loads may already ask for the application.
    _pSelf = this;
    _pConfigFileHandler = new TarnConfigFileHandler;
    // The application relays the export thread's signals (queued, into the GUI thread).
    connect(_pExportThread, &TarnExportThread::exportStateChanged, this, &TarnApplication::exportStateChanged);
    connect(_pExportThread, &TarnExportThread::exportProgress, this, &TarnApplication::exportProgress);
    connect(_pExportThread, &TarnExportThread::exportError, this, &TarnApplication::exportError);
    _pExportThread->setAutomaticSettings(TarnExportSettings::stored());

    _connectionTimer.setSingleShot(false);
    _connectionTimer.setInterval(connectionCheckInterval);
    connect(&_connectionTimer, &QTimer::timeout, this, &TarnApplication::checkConnection);
    connect(&_outputAcknowledgement, &TarnOutputAcknowledgement::statesChanged, this,
            &TarnApplication::outputStatesChanged);
    connect(&_outputAcknowledgement, &TarnOutputAcknowledgement::acknowledgementStateChanged, this,
            &TarnApplication::outputAcknowledgementStateChanged);

    QString savedLanguage;
    QString savedAddress;
    {
        TarnClientSettings settings;
        savedLanguage = settings.value(QStringLiteral("lang")).toString();
        savedAddress = settings.value(QStringLiteral("serverAddress")).toString();
    }

    // argc and argv hold what the application base left of the command line.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLatin1(argv[i]));
    const TarnCommandLine commandLine = TarnCommandLine::parse(arguments);

    QLocale::Language chosen;
    if (!commandLine.language.isEmpty())
        chosen = QLocale(commandLine.language).language();
    else if (!savedLanguage.isEmpty())
        chosen = QLocale(savedLanguage).language();
    else
        chosen = QLocale::system().language();
    setLanguage(chosen);

    _strServerAddress = commandLine.engineAddress(_pConfigFileHandler->serverAddress(), savedAddress);
}

TarnApplication::~TarnApplication()
{
    // A report half written is finished when that takes a moment; one that would hold
    // the client's exit longer (a huge product, a slow disk) is abandoned and removed.
    _pExportThread->finish(exportFinishTimeout);
    delete _pExportThread;
    disconnectFromServer();
    for (QTranslator* translator : std::as_const(_moduleTranslators))
        removeTranslator(translator);
    removeTranslator(_pQtTranslator);
    delete _pConfigFileHandler;
    _pConfigFileHandler = nullptr;
    if (_pSelf == this)
        _pSelf = nullptr;
}

TarnApplication* TarnApplication::instance()
{
    return _pSelf;
}

QString TarnApplication::appPath()
{
    QString path = QCoreApplication::applicationDirPath();
    if (path.endsWith(QLatin1String("/debug")))
        path.chop(6);
    else if (path.endsWith(QLatin1String("/release")))
        path.chop(8);
    return path;
}

bool TarnApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return TarnSingleApplication::notify(receiver, event);
    } catch (const JivException& e) {
        TarnGui::logCritical(e.location() + QStringLiteral(": ") + e.message());
        return false;
    }
}

// ---- Engine connection ----

bool TarnApplication::connectToServer()
{
    const bool wasConnected = _pQualon != nullptr;
    disconnectFromServer();

    bool connected = false;
    // A remote engine may fail while its properties are read: the half-made connection
    // is taken down like any other failed one instead of leaving an engine without model.
    try {
        const bool remote = _strServerAddress.contains(QLatin1Char(':'));
        connected = (remote ? openRemoteEngine() : openLocalEngine()) && wireConnection();
    } catch (const JivException& e) {
        TarnGui::logWarning(e.message());
    }
    if (!connected) {
        disconnectFromServer();
        if (wasConnected)
            emit connectionLost();
        return false;
    }

    TarnClientSettings().setValue(QStringLiteral("serverAddress"), _strServerAddress);
    emit connectionEstablished();
    return true;
}

bool TarnApplication::openLocalEngine()
{
    const QByteArray className = _strServerAddress.toLocal8Bit();
    JivEngine* engine = JivKeel::createResource<JivEngine>(className.constData());
    if (!engine) {
        TarnGui::logWarning(tr("Cannot create an instance of %1.").arg(_strServerAddress));
        return false;
    }
    try {
        engine->execute();
    } catch (...) {
        delete engine;
        return false;
    }
    _pQualon = engine;
    _bRemote = false;
    _observationStore = TarnObservationStore();
    _pObservationModel = new TarnObservationModel;
    _pObservationModel->setAdapter(this);
    return true;
}

bool TarnApplication::openRemoteEngine()
{
    try {
        _pQualon = TarnRemoteEngine::open(_strServerAddress + QStringLiteral("/tarn/"));
    } catch (...) {
        return false;
    }
    // Set at once, so that a failure below tears the proxy down as a proxy.
    _bRemote = true;
    _observationStore = TarnObservationStore::forRemoteEngine(_pQualon->property(TarnEngine::databaseUri).toString(),
                                                              _strServerAddress);
    _pObservationModel = createStoreModel(_observationStore);
    _pObservationModel->setAdapter(this);
    return true;
}

TarnObservationModel* TarnApplication::createStoreModel(const TarnObservationStore& store) const
{
    if (store.kind == TarnObservationStore::ReportFiles)
        return new TarnTextFileObservationModel(store.uri);
    // The remote engine does not tell where its writer's image store listens: the model
    // assumes the writer's default port.
    return new TarnSqlObservationModel(store.uri);
}

bool TarnApplication::wireConnection()
{
    _connectionTimer.start();
    _statusTimer.restart();
    checkClockSkew();
    _outputAcknowledgement.reset(0);

    if (!connect(_pQualon, TarnEngine::Signals::observation.code, _pObservationModel, SLOT(addObservation(JivVariant)),
                 Qt::DirectConnection)
        || !connect(_pQualon, TarnEngine::Signals::digitalOutputStates.code, this,
                    SLOT(checkDigitalOutputStates(QVariantList)))) {
        // Not an inspection engine: Qt has said which signal it lacks.
        return false;
    }

    connect(_pObservationModel, &TarnAbstractObservationModel::productFinished, _pExportThread,
            &TarnExportThread::productFinished);

    _outputAcknowledgement.reset(int(_pQualon->property(TarnEngine::digitalOutputStates).toList().size()));

    const QVariant classifier = _pQualon->property(TarnEngine::defectRuleClassifier);
    setClassInfos(QStringLiteral("defect"), qvariant_cast<TarnRuleClassifier>(classifier).classInfos());
    updateProductWidth();
    return true;
}

void TarnApplication::disconnectFromServer()
{
    _connectionTimer.stop();
    if (!_bRemote && _pQualon) {
        if (auto* engine = qobject_cast<JivEngine*>(_pQualon)) {
            engine->interrupt();
            engine->wait(JivOperation::Stopped, engineStopTimeout);
        }
    }
    delete _pQualon;
    _pQualon = nullptr;
    delete _pObservationModel;
    _pObservationModel = nullptr;
}

void TarnApplication::dropConnection()
{
    _connectionTimer.stop();
    // Receivers still find the old proxy and model while they handle the signal.
    emit connectionLost();
    delete _pQualon;
    _pQualon = nullptr;
    delete _pObservationModel;
    _pObservationModel = nullptr;
}

// ---- Product reports ----

void TarnApplication::exportProducts(const QList<TarnProductIterator>& products, const TarnExportSettings& settings)
{
    _pExportThread->startExport(products, settings);
}

void TarnApplication::setExportSettings(const QList<TarnExportSettings>& settings)
{
    TarnExportSettings::store(settings);
    _pExportThread->setAutomaticSettings(settings);
}

bool TarnApplication::isExportRunning() const
{
    return _pExportThread->isRunning();
}

QImage TarnApplication::createProductThumbnailImage(const QString& title, TarnProductIterator product,
                                                    const QList<int>& classes, const QSize& size, bool flipX,
                                                    bool flipY) const
{
    const TarnProductReport report = TarnProductReport::take(product, _pObservationModel, classes);
    return TarnProductReportImage::create(title, report, size, flipX, flipY);
}

// ---- Connection health and clock ----

void TarnApplication::checkConnection()
{
    if (!_pQualon || !_bRemote)
        return;
    bool lost = false;
    if (_statusTimer.seconds() > statusTimeoutSeconds) {
        TarnGui::logCritical(tr("No server status updates received in %1 seconds.").arg(int(statusTimeoutSeconds)));
        lost = true;
    }
    const int failures = TarnRemoteEngine::failureCount(_pQualon);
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
    dropConnection();
}

void TarnApplication::checkClockSkew()
{
    if (!_pQualon)
        return;
    const QDateTime local = Jiv::currentDateTimeUtc();
    const QDateTime engine = _pQualon->property(TarnEngine::time).toDateTime();
    if (!engine.isValid())
        return;
    _iClockOffset = local.msecsTo(engine) - clockReadingMilliseconds;
    const qint64 seconds = _iClockOffset / 1000;
    if (qAbs(seconds) >= clockWarningSeconds) {
        emit textMessage(tr("The clock skew between this computer and the server is %1 seconds.").arg(qAbs(seconds)), 1,
                         0);
    }
}

QDateTime TarnApplication::currentDateTime()
{
    const QDateTime now = Jiv::currentDateTimeUtc().toLocalTime().addMSecs(_iClockOffset);
    QMutexLocker lock(&_dateTimeMutex);
    if (!_lastDateTime.isValid() || _lastDateTime.msecsTo(now) > 0)
        _lastDateTime = now;
    return _lastDateTime;
}

QDateTime TarnApplication::currentDateTimeUtc()
{
    return currentDateTime().toUTC();
}

// ---- Digital outputs ----

void TarnApplication::checkDigitalOutputStates(QVariantList states)
{
    _outputAcknowledgement.update(states);
    _statusTimer.restart();
}

QDateTime TarnApplication::outputAcknowledgementTime(int channel) const
{
    return _outputAcknowledgement.acknowledgementTime(channel);
}

void TarnApplication::acknowledgeOutputs()
{
    if (_pQualon)
        _outputAcknowledgement.acknowledge(_pQualon, currentDateTimeUtc());
}

Tarn::AcknowledgementState TarnApplication::acknowledgementState(TarnDefectIterator it) const
{
    return _outputAcknowledgement.state(it);
}

// ---- Services for views ----

void TarnApplication::prepareProduct(TarnProductInfo* product)
{
    if (product)
        product->setWidth(productWidth());
}

void TarnApplication::finishProduct(TarnProductInfo*) {}

void TarnApplication::prepareDefect(TarnImageObservation* defect)
{
    _classCatalogue.decorate(defect);
}

QList<TarnClassInfo> TarnApplication::classInfos(const QString& type) const
{
    return _classCatalogue.classInfos(type);
}

void TarnApplication::setClassInfos(const QString& type, const QList<TarnClassInfo>& infos)
{
    _classCatalogue.setClassInfos(type, infos);
}

QString TarnApplication::measurementToString(int role, double value) const
{
    switch (role) {
    case Tarn::DefectAreaRole:
        return Tarn::areaToString(value);
    case Tarn::DefectContrastRole:
        return QStringLiteral("%1 %").arg(QString::number(value, 'f', 1));
    case Tarn::RepetitionCountRole:
        return QString::number(Tarn::roundHalfUp(value));
    case Tarn::AspectRatioRole:
        return QLocale().toString(value, 'f', 2);
    default:
        return Tarn::lengthToString(value, -1);
    }
}

QString TarnApplication::timeName(int seconds) const
{
    if (seconds < 60)
        return tr("just now");
    if (seconds < 3600)
        return tr("%1 min ago").arg(seconds / 60);
    if (seconds < 86400)
        return tr("%1 h ago").arg(seconds / 3600);
    return tr("%1 d ago").arg(seconds / 86400);
}

void TarnApplication::setLanguage(QLocale::Language language)
{
    const QString code = QLocale(language, QLocale::AnyTerritory).bcp47Name().left(2);
    for (QTranslator* translator : std::as_const(_moduleTranslators)) {
        removeTranslator(translator);
        delete translator;
    }
    _moduleTranslators.clear();
    removeTranslator(_pQtTranslator);

    const QDir folder(appPath() + QStringLiteral("/translations"));
    const QFileInfoList files = folder.entryInfoList(QStringList(QStringLiteral("*_%1.qm").arg(code)),
                                                     QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        auto* translator = new QTranslator(this);
        if (translator->load(file.filePath()) && installTranslator(translator))
            _moduleTranslators.append(translator);
        else
            delete translator;
    }
    if (_pQtTranslator->load(
            QStringLiteral("%1/qtbase_%2").arg(QLibraryInfo::path(QLibraryInfo::TranslationsPath), code)))
        installTranslator(_pQtTranslator);
    _language = language;
    TarnClientSettings().setValue(QStringLiteral("lang"), code);
}

QList<QLocale::Language> TarnApplication::languages() const
{
    QList<QLocale::Language> list{QLocale::English};
    const QDir folder(appPath() + QStringLiteral("/translations"));
    const QFileInfoList files =
        folder.entryInfoList(QStringList(QStringLiteral("tarn_*.qm")), QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        list.append(QLocale(name.mid(name.size() - 5, 2)).language());
    }
    return list;
}

QSizeF TarnApplication::pixelSize() const
{
    return _pQualon ? _pQualon->property(TarnEngine::pixelSize).toSizeF() : QSizeF(1.0, 1.0);
}

void TarnApplication::setPixelSize(const QSizeF& size)
{
    if (!_pQualon)
        return;
    _pQualon->setProperty(TarnEngine::pixelSize, size);
    updateProductWidth();
}

void TarnApplication::updateProductWidth()
{
    if (!_pQualon)
        return;
    const QRect frame = _pQualon->property(TarnEngine::frameRect).toRect();
    _dProductWidth = double(frame.right() + 1 - frame.left()) * pixelSize().width();
}

QString TarnApplication::imageSaveDirectory() const
{
    return QStringLiteral("%1/qualon/defects").arg(QDir::toNativeSeparators(QDir::homePath()));
}

QString TarnApplication::serverVersion() const
{
    return _pQualon ? _pQualon->property(TarnEngine::version).toString() : QStringLiteral("Not available");
}

QString TarnApplication::clientVersion() const
{
    return QStringLiteral(QUALON_VERSION);
}

bool TarnApplication::checkVisibility(const QString& key) const
{
    return _pConfigFileHandler->checkVisibility(key);
}

QString TarnApplication::resourceName(const QString& key) const
{
    return _pConfigFileHandler->resourceName(key);
}

QStringList TarnApplication::resourceNames() const
{
    return _pConfigFileHandler->resourceNames();
}

QStringList TarnApplication::styleSheets() const
{
    return _pConfigFileHandler->styleSheets();
}

void TarnApplication::sendTextMessage(const QString& msg, int severity, int time)
{
    emit textMessage(msg, severity, time);
}

void TarnApplication::showDefectDisplay(TarnDefectIterator it)
{
    emit showDefect(it);
}
