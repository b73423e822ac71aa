/*
 * Runs a server program and searches its output for the line that announces its address. start()
 * ends an earlier run first, then reads until the line appears, the process ends or 60 seconds
 * pass. waitForFinished() adds later output to the same _output, which the next start() clears.
 */
#include "tests/support/tarngui/engineserverprocess.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>

EngineServerProcess::EngineServerProcess(const QString& program)
    : _program(program.isEmpty() ? qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/bin/qualonserver")
                                 : program)
{
}

EngineServerProcess::~EngineServerProcess()
{
    kill();
}

bool EngineServerProcess::start(const QString& engine, const QStringList& arguments)
{
    const QStringList listen{QStringLiteral("--quiet"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")};
    return start(listen + arguments + QStringList{engine});
}

bool EngineServerProcess::start(const QStringList& arguments)
{
    // A QProcess cannot be started while it still runs.
    kill();
    _output.clear();
    _address.clear();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets a program built on Qt's GUI run without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    _process.setProcessEnvironment(environment);
    _process.setProcessChannelMode(QProcess::MergedChannels);
    _process.start(_program, arguments);
    if (!_process.waitForStarted(10000))
        return false;
    // "Serving the engine at tcp://127.0.0.1:<port>/tarn/" once the engine runs.
    const QRegularExpression serving(QStringLiteral("Serving the engine at (tcp://[^/\\s]+)/tarn/"));
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && _process.state() == QProcess::Running) {
        _process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        _output += _process.readAll();
        // Matched against all output so far, because the line may arrive in pieces. The group
        // stops at the slash, so _address has no "/tarn/".
        const QRegularExpressionMatch match = serving.match(QString::fromLocal8Bit(_output));
        if (match.hasMatch()) {
            _address = match.captured(1);
            return true;
        }
    }
    return false;
}

bool EngineServerProcess::waitForFinished(int msecs)
{
    const QDeadlineTimer deadline(msecs);
    while (_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        // At most one second at a time, so that the state and the deadline are checked again even
        // when the server prints nothing.
        _process.waitForReadyRead(int(qBound(qint64(1), deadline.remainingTime(), qint64(1000))));
        _output += _process.readAll();
    }
    _output += _process.readAll();
    // A server that crashed or was killed has ended too, but gives false.
    return _process.state() == QProcess::NotRunning && _process.exitStatus() == QProcess::NormalExit;
}

void EngineServerProcess::terminate()
{
    if (_process.state() != QProcess::NotRunning)
        _process.terminate();
}

void EngineServerProcess::kill()
{
    if (_process.state() != QProcess::NotRunning) {
        _process.kill();
        // Waits until the process is really gone, which brings the state to NotRunning.
        _process.waitForFinished(10000);
    }
}
