// The client program: one TarnApplication, the plug-ins and page table of its
// configuration file, the main window with every page, connected to the engine the
// command line or the configuration names (in this process or on an engine server).
//
//     qualonclient [--config FILE] [-l LANGUAGE] [ADDRESS]
//
// --config FILE reads FILE instead of "config.ini" in the installation folder; its style
// sheets are looked for beside it. A second instance for the same user hands over to the
// running one (which comes to the front) and ends.
#include "apps/qualonclient/tarnclientpages.h"
#include "apps/qualonclient/tarnclientwindow.h"
#include "gui/application/tarnapplication.h"
#include "gui/application/tarnconfigfilehandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char usage[] =
    "Usage: qualonclient [--config FILE] [-l LANGUAGE] [ADDRESS]\n"
    "  --config FILE  the client configuration to read instead of config.ini in the installation folder\n"
    "  -l LANGUAGE    the user-interface language (a code such as de or fi)\n"
    "  ADDRESS        the engine: the class name of an engine to run in this process, or the address\n"
    "                 of an engine server (host[:port], port 3142 by default)\n";

// The style sheets of the configuration, one after the other; a relative name is beside
// the configuration file.
QString readStyleSheets(const QStringList& names, const QDir& folder)
{
    QString sheet;
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        QFile file(folder.absoluteFilePath(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "qualonclient: cannot read the style sheet %s\n", qPrintable(file.fileName()));
            continue;
        }
        sheet += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    // The host's own options leave the command line before TarnApplication reads it
    // (its last argument is the engine address).
    std::vector<char*> arguments{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--config") == 0) {
            if (i + 1 >= argc) {
                std::fputs("qualonclient: --config needs a file\n", stderr);
                return 2;
            }
            const QString file = QFileInfo(QFile::decodeName(argv[++i])).absoluteFilePath();
            const QString reason = TarnConfigFileHandler::unusableReason(file, true);
            if (!reason.isEmpty()) {
                std::fprintf(stderr, "qualonclient: cannot use the configuration: %s\n", qPrintable(reason));
                return 2;
            }
            TarnConfigFileHandler::setFilePath(file);
            continue;
        }
        // The application would take a trailing "-l" for the engine address.
        if (std::strcmp(argv[i], "-l") == 0 && i + 1 >= argc) {
            std::fputs("qualonclient: -l needs a language\n", stderr);
            std::fputs(usage, stderr);
            return 2;
        }
        arguments.push_back(argv[i]);
    }
    // Without --config the installation's own file is read; none at all means the
    // defaults, but one that is there must be readable.
    const QString configFile = TarnConfigFileHandler::filePath();
    if (QFileInfo::exists(configFile)) {
        const QString reason = TarnConfigFileHandler::unusableReason(configFile, false);
        if (!reason.isEmpty()) {
            std::fprintf(stderr, "qualonclient: cannot use the configuration: %s\n", qPrintable(reason));
            return 2;
        }
    }
    int count = int(arguments.size());
    arguments.push_back(nullptr);

    TarnApplication application(count, arguments.data());
    if (application.isRunning()) {
        application.sendMessage(QStringLiteral("activate"));
        return 0;
    }
    application.setStyleSheet(readStyleSheets(application.styleSheets(), QFileInfo(configFile).absoluteDir()));

    TarnClientWindow window{TarnClientPages(configFile)};
    QObject::connect(&application, &TarnApplication::messageReceived, &window, &TarnClientWindow::activate);
    window.show();
    window.start();
    return application.exec();
}
