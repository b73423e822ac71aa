/*
 * Runs a private Xvfb server and works on it through command-line tools. start() has to succeed
 * first: it checks the tools, tries display numbers in turn and records the name that
 * environment() passes on as DISPLAY. The window and screen calls all end in run(), which starts a
 * new process for each command with that environment.
 */
#include "tests/support/xvfbdisplay.h"

#include "tests/support/childprocess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

XvfbDisplay::~XvfbDisplay()
{
    ChildProcess::stop(_server);
}

bool XvfbDisplay::start()
{
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            _error = QStringLiteral("%1 is not installed (scripts/setup.sh installs it)").arg(QLatin1String(tool));
            return false;
        }
    }
    for (int number = 90; number < 140; ++number) {
        // Either file marks the number as taken, even if a server that has died left it behind.
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
            || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            continue;
        const QString display = QStringLiteral(":%1").arg(number);
        _server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With -noreset the server keeps its state when the last client disconnects, which matters
        // here because each xdotool call is a short-lived client.
        _server.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1280x800x24"), QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp")});
        if (!_server.waitForStarted(5000))
            continue;
        QElapsedTimer clock;
        clock.start();
        // A started process does not accept clients yet; its socket shows that it does. The loop
        // also ends early when the server exits, and the next number is tried.
        while (clock.elapsed() < 10000 && _server.state() == QProcess::Running
               && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            QThread::msleep(50);
        if (_server.state() == QProcess::Running) {
            _name = display;
            return true;
        }
        _server.waitForFinished();
    }
    _error = QStringLiteral("no virtual X display could be started on :90 to :139");
    return false;
}

QProcessEnvironment XvfbDisplay::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), _name);
    // An inherited value such as "offscreen" would keep Qt programs off the X display.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

bool XvfbDisplay::run(const QString& program, const QStringList& arguments, QString* output) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    if (!ChildProcess::run(process, program, arguments, 10000))
        return false;
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return true;
}

QString XvfbDisplay::xdotool(const QStringList& arguments, bool* ok) const
{
    QString output;
    const bool done = run(QStringLiteral("xdotool"), arguments, &output);
    if (ok)
        *ok = done;
    // Stays empty when the command failed, which waitForWindow() takes as "not there yet".
    return output;
}

QString XvfbDisplay::waitForWindow(const QString& namePattern, int timeout) const
{
    QElapsedTimer clock;
    clock.start();
    // Searches at least once, even with a timeout of 0. The time is checked only between searches,
    // so a slow search can overrun it.
    do {
        const QString found =
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), namePattern});
        if (!found.isEmpty())
            return found.section(QLatin1Char('\n'), 0, 0);
        QThread::msleep(200);
    } while (clock.elapsed() < timeout);
    return QString();
}

QString XvfbDisplay::windowName(const QString& window) const
{
    return xdotool({QStringLiteral("getwindowname"), window});
}

bool XvfbDisplay::saveScreen(const QString& fileName) const
{
    return run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), fileName}, nullptr);
}
