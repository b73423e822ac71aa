/*
 * TarnApplication: the client's process object and its composition root. What is its own:
 * the language and its translators, the configuration file ("config.ini": visibility
 * switches, page classes, style sheets), operator messages (textMessage()), the defect
 * display request (showDefect()) and the export thread with its settings
 * (TarnExportSettings). It owns the services apart from it and hands them out; callers
 * use them directly: the connection to an engine with its health check, clock and
 * geometry (engineConnection()), the digital output states and their acknowledgement
 * (outputAcknowledgement()) and the defect classes (classCatalogue()). It is the model's
 * adapter: a new product gets the connection's product width, a new defect its class's
 * display roles from the catalogue.
 *
 * connectToServer() is what a connection means to the client: the engine's output
 * channels, its defect classes, the export of finished products and the address
 * remembered. acknowledgeOutputs() ties the acknowledgement to the connection's engine
 * and clock. The views of this library never reach the application: whoever makes a view
 * hands it the services it takes by setter; pages get them as TarnPageServices.
 *
 * Life cycle: the client program makes exactly one, before any window, and keeps it for
 * the life of the process. Construction, in order: the application base (with the
 * command line), the organisation and application names, the configuration file (which
 * loads its plug-ins at once, so their classes are creatable by name from then on), the
 * export thread's automatic settings, the language ("-l", else the "lang" setting, else
 * the system's) and the engine address (the command line's, normalised; else the
 * configuration file's, the "serverAddress" setting or the built-in endpoint, as
 * stored). Construction never connects: the host calls connectToServer(). Destruction
 * disconnects (stopping a local engine), removes the translators and deletes the
 * configuration handler; instance() is null afterwards.
 *
 * Addresses: without ":" the class name of an engine made in this process; with ":" an
 * engine server, whose engine is the remote object at the address + "/tarn/".
 *
 * Connection: connectionLost() follows the connection's lost() (receivers still find the
 * proxy and the model) and a failed reconnection of a connected client; a clock offset of
 * 10 s or more is shown as a text message.
 *
 * Settings: TarnClientSettings (the constructor gives the process its organisation and
 * application names); keys "lang" and "serverAddress".
 * Logging: module "Orvo"; an exception of the platform that escapes an event handler is
 * logged by notify() at critical level and the event loop goes on.
 *
 * Thread safety: everything runs in the GUI thread, except the connection's
 * currentDateTime() (see TarnEngineConnection) and the engine's observations, which reach
 * the model directly in the thread that emits them (the model buffers them under its own
 * lock).
 */
#ifndef TARNAPPLICATION_H
#define TARNAPPLICATION_H

#include "gui/application/tarngui_global.h"
#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/application/tarnclasscatalogue.h"
#include "gui/application/tarnengineconnection.h"
#include "gui/export/tarnexportsettings.h"
#include "gui/application/tarnoutputacknowledgement.h"
#include "gui/application/tarnsingleapplication.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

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

    // ---- The services it owns ----
    TarnEngineConnection* engineConnection() { return &_engineConnection; }
    TarnOutputAcknowledgement* outputAcknowledgement() { return &_outputAcknowledgement; }
    TarnClassCatalogue* classCatalogue() { return &_classCatalogue; }

    // ---- Connection ----
    // Opens the engine at engineConnection()'s address and takes it (see above); false,
    // with nothing open, when that fails.
    bool connectToServer();
    void disconnectFromServer();
    // The operator's acknowledgement of every latched output of the connected engine, at
    // the engine's time (nothing without an engine).
    void acknowledgeOutputs();
    // The engine's version ("Not available" without an engine) and this client's.
    QString serverVersion() const;
    QString clientVersion() const;

    // ---- Language ----
    QLocale::Language language() const { return _language; }
    void setLanguage(QLocale::Language language);
    // English and every language with a "tarn_<code>.qm" in the translations folder.
    QList<QLocale::Language> languages() const;

    // ---- Configuration file ----
    bool checkVisibility(const QString& key) const;
    QString resourceName(const QString& key) const;
    QStringList resourceNames() const;
    QStringList styleSheets() const;

    // ---- Operator messages ----
    void sendTextMessage(const QString& msg, int severity, int time);

    // ---- Product reports ----
    // Exports the products under one export setting in the export thread; refused while
    // an export runs (see isExportRunning()).
    void exportProducts(const QList<TarnProductIterator>& products, const TarnExportSettings& settings);
    // The export settings page's list ("exportSettings"): stored, and its automatic
    // settings handed to the export thread, which works them for every finished product.
    void setExportSettings(const QList<TarnExportSettings>& settings);
    bool isExportRunning() const;

public slots:
    void showDefectDisplay(TarnDefectIterator it);

signals:
    void textMessage(QString msg, int severity, int time);
    void showDefect(TarnDefectIterator it);
    void exportStateChanged(bool running);
    void exportProgress(int value);
    void exportError(QString msg);
    void connectionLost();
    void connectionEstablished();

private:
    // What a new engine means to the client: its output channels and classes.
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
    QLocale::Language _language = QLocale::English;
};



#endif // TARNAPPLICATION_H
