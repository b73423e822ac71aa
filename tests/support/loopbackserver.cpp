/*
 * Runs a server program through a fixed sequence whose variable steps are virtual calls into the
 * subclass. start() makes a new folder and picks a port for each attempt and hands the port to
 * startOnce(), which prepares, launches and polls until a connection succeeds. The folder, the
 * process and the port belong to one attempt, and stop() drops them together, so a retry begins
 * from nothing. Only a port reported as taken leads to another attempt.
 */
#include "tests/support/loopbackserver.h"
#include "tests/support/childprocess.h"
#include "tests/support/loopbackport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace {

constexpr int startAttempts = 5;
constexpr int stopTimeoutMilliseconds = 5000;

} // namespace

LoopbackServer::LoopbackServer(const QString& name, int startTimeoutMilliseconds)
    : _name(name), _startTimeout(startTimeoutMilliseconds)
{
}

// By now the subclass part is gone, so the aboutToStop() reached from here is the empty one of
// this class.
LoopbackServer::~LoopbackServer()
{
    stop();
}

bool LoopbackServer::start()
{
    // Starting a running server replaces it: the old process and folder go first. The assignment
    // below also clears the error of an earlier start.
    stop();
    _error = missingPrograms();
    if (!_error.isEmpty())
        return false;
    for (int attempt = 0; attempt < startAttempts; ++attempt) {
        _folder = std::make_unique<QTemporaryDir>();
        if (!_folder->isValid()) {
            _error = QStringLiteral("cannot create a temporary folder");
            return false;
        }
        const quint16 port = LoopbackPort::freePort();
        if (port == 0) {
            _error = QStringLiteral("no free loopback port");
            return false;
        }
        bool portTaken = false;
        if (startOnce(port, &portTaken))
            return true;
        // stop() calls the subclass's aboutToStop(), which may set an error of its own; the copy
        // keeps the reason of the failed start.
        const QString error = _error;
        stop();
        _error = error;
        if (!portTaken)
            return false;
    }
    return false;
}

bool LoopbackServer::startOnce(quint16 port, bool* portTaken)
{
    if (!prepare(port))
        return false;
    _process = std::make_unique<QProcess>();
    _process->setProcessChannelMode(QProcess::MergedChannels);
    _process->start(program(), arguments());
    if (!_process->waitForStarted(_startTimeout)) {
        _error = QStringLiteral("cannot run %1: %2").arg(_name, _process->errorString());
        return false;
    }
    // The time allowed for listening counts from here, not from the launch: with 10000 ms,
    // launching and listening may each take up to 10 s.
    const QDeadlineTimer deadline(_startTimeout);
    while (!LoopbackPort::acceptsConnections(port)) {
        if (_process->state() != QProcess::Running || deadline.hasExpired()) {
            const QString output = QString::fromLocal8Bit(_process->readAll()) + log();
            *portTaken = output.contains(QStringLiteral("Address already in use"));
            _error = _process->state() == QProcess::Running
                         ? QStringLiteral("%1 did not accept connections within %2 ms").arg(_name).arg(_startTimeout)
                         : QStringLiteral("%1 ended at start: %2").arg(_name, output.trimmed());
            return false;
        }
        QThread::msleep(20);
    }
    // Set before setUp(), so that the subclass can already reach the server through port(). If
    // setUp() fails, portTaken is still false and start() gives up without a retry.
    _port = port;
    return setUp();
}

// The order matters: aboutToStop() still finds the process, port and folder, and the folder is
// removed only after the process has been stopped. Calling it with nothing started is allowed, as
// start() does.
void LoopbackServer::stop()
{
    aboutToStop();
    if (_process) {
        ChildProcess::stop(*_process, stopTimeoutMilliseconds);
        _process.reset();
    }
    _port = 0;
    _folder.reset();
}

bool LoopbackServer::isRunning() const
{
    return _process && _process->state() == QProcess::Running;
}

qint64 LoopbackServer::processId() const
{
    return _process ? _process->processId() : 0;
}

QString LoopbackServer::folder() const
{
    return _folder ? _folder->path() : QString();
}

bool LoopbackServer::writeFile(const QString& name, const QByteArray& content)
{
    QFile file(folder() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        _error = QStringLiteral("cannot write %1").arg(file.fileName());
        return false;
    }
    return true;
}

// A file that does not exist yet reads as empty, so a log can be asked for before the server has
// created it.
QString LoopbackServer::readFile(const QString& name) const
{
    if (!_folder)
        return QString();
    QFile file(folder() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}
