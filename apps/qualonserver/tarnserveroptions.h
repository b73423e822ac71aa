/*
 * TarnServerOptions: what the engine server is asked to do, read from its command line.
 *
 *   qualonserver [options] <engine>
 *
 * <engine> is the class name of an engine (TarnPlasticDemoEngine) or the path of an
 * engine file. Options: -p, --plugin NAME (repeatable; default jivops, jivemulator,
 * tarnbase, qualon, qualondemo), -s, --set NAME=VALUE (repeatable, in order; dotted names
 * reach child operations and their drivers), --settings FILE (repeatable: the name=value
 * lines of a file, applied before the --set ones, so that a password never stands on the
 * command line, where every local user can read it; blank lines and lines starting with
 * "#" are skipped, the value is taken as written), --frames N, --length METRES, --seconds S
 * (stop conditions; none means until a signal), --quiet (progress only, no line per
 * defect), --listen ADDRESS:PORT (where remote clients reach the engine; 127.0.0.1:3142
 * unless given, port 0 for any free one).
 *
 * parse() returns false with a message for anything it cannot use: a missing engine,
 * a setting without "=", a name that is empty, a count that is not a positive
 * number, or a frame count beyond what an int holds. A value type.
 */
#ifndef TARNSERVEROPTIONS_H
#define TARNSERVEROPTIONS_H

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TarnServerOptions
{
public:
    static QStringList defaultPlugins();

    // args includes the program name first, as QCoreApplication::arguments().
    bool parse(const QStringList& args);
    // Appends the settings of a settings file; false with a message (which never quotes
    // a line: it may hold a secret) when the file cannot be read or a line is no setting.
    static bool readSettingsFile(const QString& fileName, QList<QPair<QByteArray, QString>>* settings,
                                 QString* error);
    // What the exit codes of the server mean (also in the help text).
    static QString exitCodeText();
    QString errorText() const { return _error; }
    QString helpText() const { return _help; }
    bool helpRequested() const { return _helpRequested; }

    QString engine;
    QStringList plugins;
    QList<QPair<QByteArray, QString>> settings;
    qint64 frames = 0;
    double metres = 0.0;
    double seconds = 0.0;
    bool quiet = false;
    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 listenPort = 3142;

private:
    QString _error;
    QString _help;
    bool _helpRequested = false;
};

#endif // TARNSERVEROPTIONS_H
