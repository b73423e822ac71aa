#include "tests/support/nginxwebdavserver.h"
#include "tests/support/childprocess.h"
#include "tests/support/loopbackport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace {

constexpr int startAttempts = 5;
constexpr int startTimeoutMilliseconds = 10000;
constexpr int stopTimeoutMilliseconds = 5000;

} // namespace

NginxWebDavServer::NginxWebDavServer() = default;

NginxWebDavServer::~NginxWebDavServer()
{
    stop();
}

QString NginxWebDavServer::executable()
{
    static const QString program = [] {
        QString path = QStandardPaths::findExecutable(QStringLiteral("nginx"));
        if (path.isEmpty())
            path = QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
        if (path.isEmpty())
            return QString();
        QProcess version;
        version.start(path, {QStringLiteral("-V")});
        if (!version.waitForFinished(5000))
            return QString();
        // nginx prints its build options on standard error.
        const QByteArray options = version.readAllStandardError() + version.readAllStandardOutput();
        return options.contains("--with-http_dav_module") ? path : QString();
    }();
    return program;
}

bool NginxWebDavServer::start()
{
    stop();
    _error.clear();
    if (executable().isEmpty()) {
        _error = QStringLiteral("nginx with the DAV module is not installed");
        return false;
    }
    for (int attempt = 0; attempt < startAttempts; ++attempt) {
        _folder = std::make_unique<QTemporaryDir>();
        if (!_folder->isValid() || !QDir(_folder->path()).mkpath(QStringLiteral("root"))) {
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
        _folder.reset();
        if (!portTaken)
            return false;
    }
    return false;
}

bool NginxWebDavServer::startOnce(quint16 port, bool* portTaken)
{
    const QString base = _folder->path();
    QFile config(base + QStringLiteral("/nginx.conf"));
    if (!config.open(QIODevice::WriteOnly) || config.write(configuration(port).toUtf8()) < 0) {
        _error = QStringLiteral("cannot write %1").arg(config.fileName());
        return false;
    }
    config.close();

    _process = std::make_unique<QProcess>();
    _process->setProcessChannelMode(QProcess::MergedChannels);
    // -e puts the log of the start-up phase, before the configuration is read, into the
    // temporary folder too: the distribution's log folder is not writable for a normal user.
    _process->start(executable(), {QStringLiteral("-p"), base + QLatin1Char('/'), QStringLiteral("-c"), config.fileName(),
                                   QStringLiteral("-e"), base + QStringLiteral("/error.log")});
    if (!_process->waitForStarted(startTimeoutMilliseconds)) {
        _error = QStringLiteral("cannot run %1: %2").arg(executable(), _process->errorString());
        _process.reset();
        return false;
    }
    const QDeadlineTimer deadline(startTimeoutMilliseconds);
    while (!deadline.hasExpired()) {
        if (_process->state() != QProcess::Running) {
            const QString log = QString::fromUtf8(_process->readAll()) + errorLog();
            *portTaken = log.contains(QStringLiteral("Address already in use"));
            _error = QStringLiteral("nginx ended at start: %1").arg(log.trimmed());
            _process.reset();
            return false;
        }
        if (LoopbackPort::acceptsConnections(port)) {
            _port = port;
            return true;
        }
        QThread::msleep(20);
    }
    _error = QStringLiteral("nginx did not accept connections within %1 ms").arg(startTimeoutMilliseconds);
    stop();
    return false;
}

QString NginxWebDavServer::configuration(quint16 port) const
{
    const QString base = _folder->path();
    // Every path nginx would otherwise take from its build (temporary body files, the pid
    // file, the logs) points into the temporary folder.
    return QStringLiteral(
               "daemon off;\n"
               "master_process off;\n"
               "worker_processes 1;\n"
               "pid %1/nginx.pid;\n"
               "error_log %1/error.log info;\n"
               "events { worker_connections 64; }\n"
               "http {\n"
               "  access_log off;\n"
               "  client_body_temp_path %1/body;\n"
               "  proxy_temp_path %1/proxy;\n"
               "  fastcgi_temp_path %1/fastcgi;\n"
               "  uwsgi_temp_path %1/uwsgi;\n"
               "  scgi_temp_path %1/scgi;\n"
               "  server {\n"
               "    listen 127.0.0.1:%2;\n"
               "    root %1/root;\n"
               "    client_max_body_size 0;\n"
               "    location / {\n"
               "      dav_methods PUT DELETE MKCOL;\n"
               "      create_full_put_path off;\n"
               "      dav_access user:rw group:r all:r;\n"
               "    }\n"
               "  }\n"
               "}\n")
        .arg(base)
        .arg(port);
}

void NginxWebDavServer::stop()
{
    if (_process) {
        ChildProcess::stop(*_process, stopTimeoutMilliseconds);
        _process.reset();
    }
    _port = 0;
    _folder.reset();
}

bool NginxWebDavServer::isRunning() const
{
    return _process && _process->state() == QProcess::Running;
}

qint64 NginxWebDavServer::processId() const
{
    return _process ? _process->processId() : 0;
}

QString NginxWebDavServer::rootPath() const
{
    return _folder ? _folder->path() + QStringLiteral("/root") : QString();
}

QString NginxWebDavServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(_port).arg(path);
}

QString NginxWebDavServer::errorLog() const
{
    if (!_folder)
        return QString();
    QFile log(_folder->path() + QStringLiteral("/error.log"));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(log.readAll());
}
