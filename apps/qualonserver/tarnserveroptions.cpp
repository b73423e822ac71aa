/*
 * Turns the command line into the fields a server run needs: engine, plug-ins, settings, limits
 * and listening address. parse() declares the options, lets QCommandLineParser split the
 * arguments, then checks each value and stops at the first one it cannot use, leaving one line of
 * text in _error. Settings files are read by readSettingsFile() into the same list that the --set
 * options are appended to afterwards. Nothing is loaded, set or opened here except the settings
 * files.
 */
#include "apps/qualonserver/tarnserveroptions.h"

#include "apps/qualonserver/tarnremoteservice.h"

#include <QCommandLineParser>
#include <QFile>
#include <cmath>
#include <limits>

QStringList TarnServerOptions::defaultPlugins()
{
    return {QStringLiteral("jivops"), QStringLiteral("jivemulator"), QStringLiteral("tarnbase"),
            QStringLiteral("qualon"), QStringLiteral("qualondemo")};
}

// Appends to settings as it goes, so when a later line is refused the pairs before it are already
// in the list; a caller must drop the list on false.
bool TarnServerOptions::readSettingsFile(const QString& fileName, QList<QPair<QByteArray, QString>>* settings,
                                         QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("Cannot read the settings file %1: %2").arg(fileName, file.errorString());
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // The value is not trimmed, so a carriage return left here would become its last
        // character.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The trimmed copy serves only this test: blank lines and indented # lines are skipped,
        // while the value is cut from the untrimmed line.
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // The value is taken as written, spaces included: it may be a password.
        const int equals = line.indexOf(QLatin1Char('='));
        // A line without an equals sign and one that starts with it both end up with an empty name
        // and are refused together.
        const QString name = equals < 0 ? QString() : line.left(equals).trimmed();
        if (name.isEmpty()) {
            // The line is not shown: it may hold a secret.
            *error = QStringLiteral("%1, line %2: a setting must read name=value.").arg(fileName).arg(i + 1);
            return false;
        }
        // Only the first equals sign separates: "a = b=c" gives the name "a" and the value " b=c",
        // leading space included.
        settings->append(qMakePair(name.toUtf8(), line.mid(equals + 1)));
    }
    return true;
}

// The numbers must agree with TarnEngineServer::ExitCode; parse() puts this text into the
// description that the help shows.
QString TarnServerOptions::exitCodeText()
{
    return QStringLiteral("Exit codes: 0 the run ended and everything found was stored; 1 the engine could not be "
                          "set up or started, or failed while it ran; 2 the command line or a settings file cannot "
                          "be used; 3 the storage cannot be used (database or report folder); 4 results were found "
                          "that were not stored.");
}

// Expects the program name as the first argument, as QCommandLineParser does. True can also mean
// that only help was asked for, with engine still unset, so _helpRequested has to be looked at
// before the fields are used. After false the fields may be partly filled.
bool TarnServerOptions::parse(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs one inspection engine and reports what it inspects.\n")
                                     + exitCodeText());
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("engine"), QStringLiteral("Engine class name or engine file."));
    const QCommandLineOption plugin(QStringList{QStringLiteral("p"), QStringLiteral("plugin")}, QStringLiteral("Plug-in to load (repeatable)."),
                                    QStringLiteral("name"));
    const QCommandLineOption set(QStringList{QStringLiteral("s"), QStringLiteral("set")}, QStringLiteral("Engine property to set (repeatable)."),
                                 QStringLiteral("name=value"));
    const QCommandLineOption settingsFile(
        QStringLiteral("settings"),
        QStringLiteral("Read settings from a file of name=value lines (repeatable; before the --set ones). "
                       "Give passwords this way, never on the command line."),
        QStringLiteral("file"));
    const QCommandLineOption frameCount(QStringLiteral("frames"), QStringLiteral("Stop after this many frames."),
                                        QStringLiteral("n"));
    const QCommandLineOption length(QStringLiteral("length"),
                                    QStringLiteral("Stop after this length of material, in metres."),
                                    QStringLiteral("metres"));
    const QCommandLineOption time(QStringLiteral("seconds"), QStringLiteral("Stop after this many seconds."),
                                  QStringLiteral("s"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"), QStringLiteral("Print progress only."));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Where remote clients reach the engine (default 127.0.0.1:3142)."),
                                    QStringLiteral("address:port"));
    parser.addOptions({plugin, set, settingsFile, frameCount, length, time, quietOption, listen});
    // Taken before parsing, so the help text exists even when the arguments are refused.
    _help = parser.helpText();
    // Unlike process(), parse() neither prints nor exits, which leaves the reporting to the
    // caller.
    if (!parser.parse(args)) {
        _error = parser.errorText();
        return false;
    }
    // Comes before the check for an engine, so that --help works alone.
    if (parser.isSet(QStringLiteral("help"))) {
        _helpRequested = true;
        return true;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        _error = positional.isEmpty() ? QStringLiteral("No engine given.") : QStringLiteral("Give one engine only.");
        return false;
    }
    engine = positional.first();
    // Naming a single plug-in replaces the whole default list instead of adding to it.
    plugins = parser.isSet(plugin) ? parser.values(plugin) : defaultPlugins();
    for (const QString& fileName : parser.values(settingsFile))
        if (!readSettingsFile(fileName, &settings, &_error))
            return false;
    for (const QString& s : parser.values(set)) {
        const int equals = s.indexOf(QLatin1Char('='));
        // Covers both a missing equals sign (-1) and an empty name (0); an empty value, as in
        // "name=", is accepted.
        if (equals <= 0) {
            _error = QStringLiteral("A setting must read name=value: \"%1\".").arg(s);
            return false;
        }
        settings.append(qMakePair(s.left(equals).toUtf8(), s.mid(equals + 1)));
    }
    const auto positiveNumber = [this](const QString& text, const QString& what, double* out) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value) || value <= 0) {
            _error = QStringLiteral("The %1 must be a positive number: \"%2\".").arg(what, text);
            return false;
        }
        *out = value;
        return true;
    };
    if (parser.isSet(frameCount)) {
        double value = 0;
        if (!positiveNumber(parser.value(frameCount), QStringLiteral("frame count"), &value))
            return false;
        // The camera numbers its frames with an int.
        if (std::ceil(value) > std::numeric_limits<int>::max()) {
            _error = QStringLiteral("The frame count must be at most %1: \"%2\".")
                         .arg(std::numeric_limits<int>::max())
                         .arg(parser.value(frameCount));
            return false;
        }
        // Rounding up keeps a fraction from becoming 0, which would mean no limit: 0.2 gives 1
        // frame, 2.5 gives 3.
        frames = qint64(std::ceil(value));
    }
    if (parser.isSet(length) && !positiveNumber(parser.value(length), QStringLiteral("length"), &metres))
        return false;
    if (parser.isSet(time) && !positiveNumber(parser.value(time), QStringLiteral("time"), &seconds))
        return false;
    quiet = parser.isSet(quietOption);
    // Without --listen, or when the text is refused, the address and port keep the values they
    // had.
    if (parser.isSet(listen) && !TarnRemoteService::parseListenAddress(parser.value(listen), &listenAddress, &listenPort, &_error))
        return false;
    return true;
}
