/*
 * TarnCommandLine: what the client's command line asks for: a language ("-l" and the
 * text after it) and an engine address (the last argument, even when it is "-l" itself).
 * Everything else is ignored. Only a command-line address is normalised: "class://" is
 * removed (leaving the class name of an engine to make in this process); an address
 * without a scheme of lower-case letters gets "tcp://" in front and then, without a port
 * at its end, ":3142" behind. Addresses from "config.ini" and the settings are used as
 * stored. A value type.
 */
#ifndef TARNCOMMANDLINE_H
#define TARNCOMMANDLINE_H

#include "gui/application/tarngui_global.h"

#include <QString>
#include <QStringList>

class TARNGUI_EXPORT TarnCommandLine
{
public:
    // arguments: argv[1] to argv[argc - 1].
    static TarnCommandLine parse(const QStringList& arguments);
    static QString normalizeAddress(const QString& address);
    // Any TCP address of the engine server on port 3142.
    static QString defaultServerAddress();

    // The address to connect to: the command line's, normalised; else configured, else
    // saved, else the built-in endpoint.
    QString engineAddress(const QString& configured, const QString& saved) const;

    QString language;
    QString address;
    bool hasAddress = false;
};

#endif // TARNCOMMANDLINE_H
