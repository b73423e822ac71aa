/*
 * Builds the client's long-lived parts, joins them by signals and takes them down again.
 * Connecting runs through connectToServer(): the old connection is closed, a new one opened,
 * takeEngine() hands the engine's model, output count and defect classes to the parts that need
 * them, and connectionEstablished() follows last. A failure at either step ends in the same
 * clean-up. The language path swaps translators as a set and saves the choice, which the next
 * start reads back. Much of the rest passes calls on to the owned objects.
 */
#include "gui/application/tarnapplication.h"

#include "qualonversion.h"

#include "gui/application/tarncommandline.h"
#include "gui/application/tarnconfigfilehandler.h"
#include "gui/export/tarnexportthread.h"
#include "gui/application/tarnguilog.h"
#include "core/classification/tarnruleclassifier.h"
#include "core/observation/tarnimageobservation.h"
#include "platform/core/jivexception.h"
#include "gui/application/tarnclientsettings.h"
#include "gui/application/tarnengineinterface.h"

#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

TarnApplication* TarnApplication::_pSelf = nullptr;

namespace {

// How long the client's exit waits for the report being written before it abandons it.
constexpr int exportFinishTimeout = 3000;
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

    // Joined before anything can open the connection, so no signal of the first connection is
    // missed.
    connect(&_engineConnection, &TarnEngineConnection::lost, this, &TarnApplication::connectionLost);
    connect(&_engineConnection, &TarnEngineConnection::outputStatesReceived, &_outputAcknowledgement,
            &TarnOutputAcknowledgement::update);
    connect(&_engineConnection, &TarnEngineConnection::clockSkewed, this, &TarnApplication::showClockSkew);

    QString savedLanguage;
    QString savedAddress;
    {
        // Read before setLanguage() below, which writes "lang" itself; the block ends this
        // settings object first.
        TarnClientSettings settings;
        savedLanguage = settings.value(QStringLiteral("lang")).toString();
        savedAddress = settings.value(QStringLiteral("serverAddress")).toString();
    }

    // argc and argv hold what the application base left of the command line.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLatin1(argv[i]));
    const TarnCommandLine commandLine = TarnCommandLine::parse(arguments);

    // The first source that is not empty wins: the command line, then the saved setting, then the
    // system.
    QLocale::Language chosen;
    if (!commandLine.language.isEmpty())
        chosen = QLocale(commandLine.language).language();
    else if (!savedLanguage.isEmpty())
        chosen = QLocale(savedLanguage).language();
    else
        chosen = QLocale::system().language();
    // Also stores the choice, so a language given on the command line becomes the saved one for
    // later starts.
    setLanguage(chosen);

    _engineConnection.setAddress(commandLine.engineAddress(_pConfigFileHandler->serverAddress(), savedAddress));
}

TarnApplication::~TarnApplication()
{
    // A report half written is finished when that takes a moment; one that would hold
    // the client's exit longer (a huge product, a slow disk) is abandoned and removed.
    _pExportThread->finish(exportFinishTimeout);
    // The thread has no parent, so it is deleted by hand, and before the connection whose model
    // takeEngine() gave it is closed.
    delete _pExportThread;
    disconnectFromServer();
    // Only uninstalled here: the translators are children of the application, and QObject's
    // destructor deletes them.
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
    // The cut lengths include the slash: "/opt/client/debug" loses 6 characters and becomes
    // "/opt/client". At most one of the two endings is cut.
    if (path.endsWith(QLatin1String("/debug")))
        path.chop(6);
    else if (path.endsWith(QLatin1String("/release")))
        path.chop(8);
    return path;
}

bool TarnApplication::notify(QObject* receiver, QEvent* event)
{
    // Exceptions must not travel through Qt's event loop, so they stop here. Only JivException is
    // caught; other types pass through. The false result tells Qt that the event was not handled.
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
    // Must be read before the close on the next line. It decides whether a failure below is a lost
    // connection or just a first attempt that did not work.
    const bool wasConnected = _engineConnection.isOpen();
    disconnectFromServer();
    // No channels are known until takeEngine() reads their number from the new engine.
    _outputAcknowledgement.reset(0);

    bool connected = _engineConnection.open(this);
    // A remote engine may fail while its properties are read: the half-made connection
    // is taken down like any other failed one.
    try {
        if (connected)
            takeEngine();
    } catch (const JivException& e) {
        _engineConnection.reportFailure(e.message());
        connected = false;
    }
    // Both failures meet here: open() returning false and an exception out of takeEngine().
    if (!connected) {
        disconnectFromServer();
        if (wasConnected)
            emit connectionLost();
        return false;
    }

    // Saved only after success, so a failed attempt leaves the remembered address as it was.
    TarnClientSettings().setValue(QStringLiteral("serverAddress"), _engineConnection.address());
    // Emitted after takeEngine(), so receivers already find the new output count and defect
    // classes.
    emit connectionEstablished();
    return true;
}

// Needs an open connection, as the engine is used without a null check. It may throw a
// JivException, which connectToServer() handles.
void TarnApplication::takeEngine()
{
    QObject* engine = _engineConnection.engine();
    _pExportThread->setObservationModel(_engineConnection.model());

    // One channel per list entry: 8 states give 8 channels. A property that holds no list counts
    // as 0.
    _outputAcknowledgement.reset(int(engine->property(TarnEngine::digitalOutputStates).toList().size()));

    const QVariant classifier = engine->property(TarnEngine::defectRuleClassifier);
    // A value that cannot be converted gives a default-constructed classifier, whose classes are
    // then used.
    _classCatalogue.setClassInfos(QStringLiteral("defect"), qvariant_cast<TarnRuleClassifier>(classifier).classInfos());
}

void TarnApplication::disconnectFromServer()
{
    // Also reached with nothing open, as connectToServer() and the destructor call it without
    // asking.
    _engineConnection.close();
}

// ---- Product reports ----

void TarnApplication::exportProducts(const QList<TarnProductIterator>& products, const TarnExportSettings& settings)
{
    _pExportThread->startExport(products, settings);
}

void TarnApplication::setExportSettings(const QList<TarnExportSettings>& settings)
{
    // The constructor hands this stored list to the thread at the next start.
    TarnExportSettings::store(settings);
    _pExportThread->setAutomaticSettings(settings);
}

bool TarnApplication::isExportRunning() const
{
    return _pExportThread->isRunning();
}

void TarnApplication::showClockSkew(qint64 seconds)
{
    // The sign is dropped: -12 and 12 both show as 12 seconds.
    emit textMessage(tr("The clock skew between this computer and the server is %1 seconds.").arg(qAbs(seconds)), 1, 0);
}

// ---- Digital outputs ----

void TarnApplication::acknowledgeOutputs()
{
    if (QObject* engine = _engineConnection.engine())
        _outputAcknowledgement.acknowledge(engine, _engineConnection.currentDateTimeUtc());
}

// ---- Services for views ----

void TarnApplication::prepareProduct(TarnProductInfo* product)
{
    if (product)
        product->setWidth(_engineConnection.productWidth());
}

void TarnApplication::finishProduct(TarnProductInfo*) {}

void TarnApplication::prepareDefect(TarnImageObservation* defect)
{
    _classCatalogue.decorate(defect);
}

void TarnApplication::setLanguage(QLocale::Language language)
{
    // Without a territory the name is short: German gives "de", which picks the files below and is
    // the value saved.
    const QString code = QLocale(language, QLocale::AnyTerritory).bcp47Name().left(2);
    for (QTranslator* translator : std::as_const(_moduleTranslators)) {
        removeTranslator(translator);
        delete translator;
    }
    // Emptied because the pointers are now deleted; the destructor and the next language change
    // walk this list.
    _moduleTranslators.clear();
    // This translator is reused, so it is taken out before it loads another file. If that load
    // fails it stays out, and Qt's texts appear untranslated.
    removeTranslator(_pQtTranslator);

    const QDir folder(appPath() + QStringLiteral("/translations"));
    const QFileInfoList files = folder.entryInfoList(QStringList(QStringLiteral("*_%1.qm").arg(code)),
                                                     QDir::Files | QDir::Readable, QDir::Name);
    // Qt asks the translator installed last first, so where two files translate the same text, the
    // later one in name order wins.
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
        // Takes the two letters before ".qm": "tarn_de.qm" has 10 characters, so mid(5, 2) gives
        // "de".
        list.append(QLocale(name.mid(name.size() - 5, 2)).language());
    }
    return list;
}

QString TarnApplication::serverVersion() const
{
    const QObject* engine = _engineConnection.engine();
    return engine ? engine->property(TarnEngine::version).toString() : QStringLiteral("Not available");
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
    // Nothing is kept: a message sent before a receiver is connected is not shown later.
    emit textMessage(msg, severity, time);
}

void TarnApplication::showDefectDisplay(TarnDefectIterator it)
{
    emit showDefect(it);
}
