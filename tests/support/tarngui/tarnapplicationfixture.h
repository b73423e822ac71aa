/*
 * TarnApplicationFixture: the client's application object for a GUI test, isolated from
 * the machine it runs on.
 *
 * Construction, in order: a temporary folder; the settings go below it (XDG_CONFIG_HOME),
 * and so does the application base path, where "config.ini" (written from the options
 * when given; with the option simulator it first loads the plug-ins of the simulators) is
 * looked for and where "plugins" links to the build's plug-in folder; the system locale and Qt's default
 * locale are fixed (by default English in Ireland: metric units, a decimal point, 24-hour
 * times); the in-process HarnessEngine is registered by name; then TarnApplication is
 * made with the options' command line. Nothing connects: connectHarnessEngine() does.
 * Destruction deletes the application (disconnecting it) and the folder.
 *
 *     int main(int argc, char** argv)
 *     {
 *         TarnApplicationFixture fixture(argv[0]);
 *         MyViewTest test;
 *         return QTest::qExec(&test, argc, argv);
 *     }
 *
 * Views take the services they use by setter; provide(view) hands a view every one of the
 * application's that it has a setter for, as the client's pages do (the model is the test's
 * to set).
 *
 * The fixture must outlive every widget of the test and be the process's only
 * application object. Thread: GUI thread only.
 */
#ifndef TARNAPPLICATIONFIXTURE_H
#define TARNAPPLICATIONFIXTURE_H

#include "gui/application/tarnapplication.h"
#include "gui/application/tarnpageservices.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>
#include <vector>

class HarnessEngine;

class TarnApplicationFixture
{
public:
    struct Options
    {
        QByteArray configIni;          // written as "config.ini" unless empty
        bool simulator = false;        // "config.ini" loads the build's engine and simulator plug-ins
        QList<QByteArray> arguments;   // the command line after the program's name
        QVariantMap settings;          // saved in the client's settings before it starts
        QLocale locale{QLocale::English, QLocale::Ireland};
    };

    explicit TarnApplicationFixture(const char* program);
    TarnApplicationFixture(const char* program, const Options& options);
    ~TarnApplicationFixture();
    TarnApplicationFixture(const TarnApplicationFixture&) = delete;
    TarnApplicationFixture& operator=(const TarnApplicationFixture&) = delete;

    // The files of the build's plug-ins that an engine with the simulators needs, in the
    // order a host loads them (for a config.ini line or an engine server's --plugin).
    static QStringList simulatorPlugins();

    TarnApplication& application() const { return *_application; }
    // What the client program hands a page it makes: the running application's services.
    static TarnPageServices pageServices();
    QString settingsFolder() const;
    QString baseFolder() const { return _folder.path(); }

    // Connects the application to a new HarnessEngine; null (and a warning) when it fails.
    HarnessEngine* connectHarnessEngine();

    // Sets on view each of the application's services it takes (setEngineConnection,
    // setOutputAcknowledgement, setClassCatalogue); returns view.
    template<class View>
    View* provide(View* view) const
    {
        TarnApplication& app = *_application;
        if constexpr (requires { view->setClassCatalogue(app.classCatalogue()); })
            view->setClassCatalogue(app.classCatalogue());
        if constexpr (requires { view->setEngineConnection(app.engineConnection()); })
            view->setEngineConnection(app.engineConnection());
        if constexpr (requires { view->setOutputAcknowledgement(app.outputAcknowledgement()); })
            view->setOutputAcknowledgement(app.outputAcknowledgement());
        return view;
    }

private:
    QTemporaryDir _folder;
    QList<QByteArray> _arguments;
    std::vector<char*> _argv;
    int _argc = 0;
    std::unique_ptr<TarnApplication> _application;
};

#endif // TARNAPPLICATIONFIXTURE_H
