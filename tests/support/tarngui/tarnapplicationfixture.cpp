/*
 * Prepares folder, environment, config file and settings before it makes TarnApplication, because
 * what the application reads at its start must already be in place. Connecting is a separate step,
 * which makes the application create the engine double by its registered class name and returns
 * that object to the test.
 */
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "tests/support/tarngui/harnessengine.h"
#include "gui/application/tarnapplication.h"
#include "platform/core/jivapplicationpath.h"
#include "gui/application/tarnclientsettings.h"
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

TarnApplicationFixture::TarnApplicationFixture(const char* program) : TarnApplicationFixture(program, Options()) {}

TarnApplicationFixture::TarnApplicationFixture(const char* program, const Options& options)
{
    if (!_folder.isValid())
        qFatal("TarnApplicationFixture: no temporary folder");
    // Has to precede the TarnClientSettings object below, so that the test's settings land in the
    // temporary folder and not in the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsFolder()));
    // QLocale::system() reads these once, when the application is made.
    const QByteArray localeName = options.locale.name().toLatin1() + ".UTF-8";
    // LC_ALL overrides any other LC_ variable of the machine. With the default options it becomes
    // "en_IE.UTF-8", while LANGUAGE takes the bare "en_IE".
    qputenv("LC_ALL", localeName);
    qputenv("LANG", localeName);
    qputenv("LANGUAGE", options.locale.name().toLatin1());
    Jiv::setApplicationBasePath(_folder.path());
    // Plug-ins load by name as in the client program: from "plugins" below the base path,
    // which is the build tree's plug-in folder beside the test's "bin".
    const QString plugins =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath() + QStringLiteral("/../plugins");
    if (QFileInfo::exists(plugins))
        QFile::link(QFileInfo(plugins).canonicalFilePath(), _folder.filePath(QStringLiteral("plugins")));
    QByteArray configIni = options.configIni;
    // With the simulator option the text is never empty, so the file is written even if the test
    // gave no configIni.
    if (options.simulator)
        configIni.prepend("plugins=" + simulatorPlugins().join(QLatin1Char(' ')).toLocal8Bit() + '\n');
    if (!configIni.isEmpty()) {
        QFile config(_folder.filePath(QStringLiteral("config.ini")));
        if (!config.open(QIODevice::WriteOnly) || config.write(configIni) != configIni.size())
            qFatal("TarnApplicationFixture: cannot write config.ini");
    }
    if (!options.settings.isEmpty()) {
        TarnClientSettings settings;
        for (auto entry = options.settings.cbegin(); entry != options.settings.cend(); ++entry)
            settings.setValue(entry.key(), entry.value());
    }
    HarnessEngine::registerByName();

    // TarnApplication keeps argc and argv: they live as long as the fixture.
    _arguments = QList<QByteArray>{QByteArray(program)} + options.arguments;
    // _argv points into the byte arrays of _arguments, so that list must not change afterwards.
    for (QByteArray& argument : _arguments)
        _argv.push_back(argument.data());
    // By C convention argv ends with a null pointer that argc does not count: a program name and
    // two arguments give _argc 3 and four entries.
    _argv.push_back(nullptr);
    _argc = int(_arguments.size());
    _application = std::make_unique<TarnApplication>(_argc, _argv.data());
    QLocale::setDefault(options.locale);
}

// Members die in reverse order of declaration: the application goes first, while its arguments and
// folder still exist.
TarnApplicationFixture::~TarnApplicationFixture() = default;

QString TarnApplicationFixture::settingsFolder() const
{
    return _folder.filePath(QStringLiteral("settings"));
}

HarnessEngine* TarnApplicationFixture::connectHarnessEngine()
{
    _application->engineConnection()->setAddress(QString::fromLatin1(HarnessEngine::className()));
    if (!_application->connectToServer()) {
        qWarning("TarnApplicationFixture: the harness engine did not connect");
        return nullptr;
    }
    // The application owns the engine; the cast gives null if the connection holds an object of
    // another class.
    return qobject_cast<HarnessEngine*>(_application->engineConnection()->engine());
}

QStringList TarnApplicationFixture::simulatorPlugins()
{
    // QUALON_BUILD_DIR must be set; without it the paths start at "/plugins/".
    const QString folder = qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/plugins/");
    QStringList files;
    for (const char* name : {"libjivops.so", "libjivemulator.so", "libtarnbase.so", "libqualon.so", "libqualondemo.so"})
        files << folder + QLatin1String(name);
    return files;
}

TarnPageServices TarnApplicationFixture::pageServices()
{
    // Static, so it uses the process's application instance and needs a fixture to be alive.
    return TarnPageServices(TarnApplication::instance());
}
