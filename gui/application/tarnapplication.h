/*
 * TarnApplication: the client's process object. It holds what every view, page and the
 * demonstration plug-in share: the language and its translator, the configuration file
 * ("config.ini") and the services views call. It owns the services apart from it: the
 * connection to an engine with its health check and clock (engineConnection()), the
 * digital output states and their acknowledgement (outputAcknowledgement()), the defect
 * classes (classCatalogue()), the settings store (TarnClientSettings) and the export
 * thread with its settings (TarnExportSettings); the functions of the same names here
 * forward to them. connectToServer() is what a connection means to the client: the
 * engine's output channels, its defect classes, the product width, the export of
 * finished products and the address remembered. The views of this library never reach
 * it: whoever makes a view hands it the services it takes by setter.

 * Life cycle: the client program makes exactly one, before any window, and keeps it for
 * the life of the process. Construction, in order: the application base (with the
 * command line), the translator, the configuration file (which loads its plug-ins at
 * once, so their classes are creatable by name from then on), the connection timer,
 * the language ("-l", else the "lang" setting, else the system's) and the engine address
 * (the command line's, normalised; else the configuration file's, the "serverAddress"
 * setting or the built-in endpoint, as stored). Construction never connects: the host
 * calls connectToServer(). Destruction disconnects (stopping a local engine), removes
 * the translator and deletes the configuration handler; instance() is null afterwards.
 *
 * Addresses: without ":" the class name of an engine made in this process; with ":" an
 * engine server, whose engine is the remote object at the address + "/tarn/".
 *
 * Connection: TarnEngineConnection (addresses, health, clock offset). connectionLost()
 * follows the connection's lost() (receivers still find the proxy and the model) and a
 * failed reconnection of a connected client; a clock offset of 10 s or more is shown as
 * a text message.
 *
 * Settings: TarnClientSettings (the constructor gives the process its organisation and
 * application names); keys "lang" and "serverAddress".
 * Logging: module "Orvo"; an exception of the platform that escapes an event handler is
 * logged by notify() at critical level and the event loop goes on.
 *
 * Thread safety: everything runs in the GUI thread, except currentDateTime() (see
 * TarnEngineConnection) and the engine's observations, which reach the model directly in
 * the thread that emits them (the model buffers them under its own lock).
 */
#ifndef TARNAPPLICATION_H
#define TARNAPPLICATION_H

#include "gui/application/tarngui_global.h"
#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/application/tarnclasscatalogue.h"
#include "gui/application/tarnengineconnection.h"
#include "gui/export/tarnexportsettings.h"
#include "gui/application/tarnoutputacknowledgement.h"
#include "gui/models/tarnobservationstore.h"
#include "gui/application/tarnsingleapplication.h"
#include "core/classification/tarnclassinfo.h"

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QVariantMap>
#include <QList>
#include <QLocale>
#include <QSizeF>
#include <QStringList>
#include <QVariantList>

class QTranslator;
class TarnConfigFileHandler;
class TarnExportThread;

class TARNGUI_EXPORT TarnApplication : public TarnSingleApplication, public TarnAbstractObservationModel::Adapter
{
    Q_OBJECT

public:
    TarnApplication(int& argc, char** argv);
    ~TarnApplication() override;

    static TarnApplication* instance();

    // Translations live below it; a trailing "/debug" or else "/release" is cut off.
    static QString appPath();

    bool notify(QObject* receiver, QEvent* event) override;

    // Adapter hooks: the product width, nothing, and the three display roles.
    void prepareProduct(TarnProductInfo* product) override;
    void finishProduct(TarnProductInfo* product) override;
    void prepareDefect(TarnImageObservation* defect) override;

    // ---- Engine connection (TarnEngineConnection) ----
    TarnEngineConnection* engineConnection() { return &_engineConnection; }
    bool connectToServer();
    void disconnectFromServer();
    QObject* qualon() const { return _engineConnection.engine(); }
    TarnAbstractObservationModel* observationModel() const { return _engineConnection.model(); }
    // Where the model of the current remote engine reads back stored results.
    TarnObservationStore observationStore() const { return _engineConnection.store(); }
    bool isRemote() const { return _engineConnection.isRemote(); }
    QString serverAddress() const { return _engineConnection.address(); }
    void setServerAddress(const QString& address) { _engineConnection.setAddress(address); }

    // ---- Clock ----
    void checkClockSkew() { _engineConnection.checkClockSkew(); }
    QDateTime currentDateTime() { return _engineConnection.currentDateTime(); }
    QDateTime currentDateTimeUtc() { return _engineConnection.currentDateTimeUtc(); }
    // Engine clock minus local clock, in milliseconds.
    qint64 clockOffset() const { return _engineConnection.clockOffset(); }

    // ---- Digital outputs (TarnOutputAcknowledgement) ----
    TarnOutputAcknowledgement* outputAcknowledgement() { return &_outputAcknowledgement; }
    QList<int> outputStates() const { return _outputAcknowledgement.states(); }
    QList<QDateTime> outputAcknowledgementTimes() const { return _outputAcknowledgement.acknowledgementTimes(); }
    QDateTime outputAcknowledgementTime(int channel) const;
    bool outputNeedsAcknowledgement() const { return _outputAcknowledgement.needsAcknowledgement(); }
    void acknowledgeOutputs();
    Tarn::AcknowledgementState acknowledgementState(TarnDefectIterator it) const;

    // ---- Services for views ----
    // The defect classes (TarnClassCatalogue).
    TarnClassCatalogue* classCatalogue() { return &_classCatalogue; }
    QList<TarnClassInfo> classInfos(const QString& type) const;
    void setClassInfos(const QString& type, const QList<TarnClassInfo>& infos);
    QLocale::Language language() const { return _language; }
    void setLanguage(QLocale::Language language);
    QList<QLocale::Language> languages() const;
    QSizeF pixelSize() const;
    void setPixelSize(const QSizeF& size);
    void updateProductWidth();
    double productWidth() const { return _dProductWidth; }
    QString serverVersion() const;
    QString clientVersion() const;
    bool checkVisibility(const QString& key) const;
    QString resourceName(const QString& key) const;
    QStringList resourceNames() const;
    QStringList styleSheets() const;
    void sendTextMessage(const QString& msg, int severity, int time);

    // ---- Product reports ----
    // Exports the products under one export setting in the export thread; refused while
    // an export runs (see isExportRunning()).
    void exportProducts(const QList<TarnProductIterator>& products, const TarnExportSettings& settings);
    // The export settings page's list ("exportSettings"): stored, and its automatic
    // settings handed to the export thread, which works them for every finished product.
    void setExportSettings(const QList<TarnExportSettings>& settings);
    bool isExportRunning() const;
    // The report page of a product, its defects read from the current model.
    QImage createProductThumbnailImage(const QString& title, TarnProductIterator product, const QList<int>& classes,
                                       const QSize& size, bool flipX, bool flipY) const;


public slots:
    void showDefectDisplay(TarnDefectIterator it);

signals:
    void textMessage(QString msg, int severity, int time);
    void showDefect(TarnDefectIterator it);
    void exportStateChanged(bool running);
    void exportProgress(int value);
    void exportError(QString msg);
    void outputAcknowledgementStateChanged();
    void outputStatesChanged();
    void connectionLost();
    void connectionEstablished();

private:
    // What a new engine means to the client: its output channels, classes and width.
    void takeEngine();
    void showClockSkew(qint64 seconds);

    static TarnApplication* _pSelf;

    // One translator per module of the client ("<module>_<code>.qm" in the translations
    // folder: tarngui, the platform widgets, the pages' plug-in), so that a plug-in's texts
    // follow the language without tarngui knowing the plug-in; Qt's own (standard buttons
    // and dialogs) follow it too.
    QList<QTranslator*> _moduleTranslators;
    QTranslator* _pQtTranslator;
    TarnExportThread* _pExportThread;
    TarnConfigFileHandler* _pConfigFileHandler;
    TarnEngineConnection _engineConnection;
    TarnOutputAcknowledgement _outputAcknowledgement;
    TarnClassCatalogue _classCatalogue;
    double _dProductWidth = 4096.0;
    QLocale::Language _language = QLocale::English;
};



#endif // TARNAPPLICATION_H
