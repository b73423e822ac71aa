/*
 * Supplies the nginx side of the base class's start sequence: which program to run, the
 * configuration it reads and the log that explains a failed start. prepare() creates the document
 * root and writes nginx.conf into the temporary folder, and arguments() then points nginx at that
 * same file. The paths are all built from folder(), so they hold only for the current start and
 * change with the next one.
 */
#include "tests/support/nginxwebdavserver.h"

#include "tests/support/childprocess.h"

#include <QDir>
#include <QStandardPaths>

NginxWebDavServer::NginxWebDavServer() : LoopbackServer(QStringLiteral("nginx"), 10000) {}

// Called here, while the object is still complete, rather than left to the base destructor.
NginxWebDavServer::~NginxWebDavServer()
{
    stop();
}

QString NginxWebDavServer::executable()
{
    // Searched once per test process and then remembered, an empty result included: an nginx
    // installed later is not noticed until the next run.
    static const QString program = [] {
        QString path = QStandardPaths::findExecutable(QStringLiteral("nginx"));
        // The search path of a normal user often lacks the sbin folders, where nginx is commonly
        // installed.
        if (path.isEmpty())
            path = QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
        if (path.isEmpty())
            return QString();
        QProcess version;
        if (!ChildProcess::run(version, path, {QStringLiteral("-V")}, 5000))
            return QString();
        // nginx prints its build options on standard error.
        const QByteArray options = version.readAllStandardError() + version.readAllStandardOutput();
        // An nginx built without the module counts as not installed, so start() fails with a clear
        // message instead of nginx rejecting the dav_ directives.
        return options.contains("--with-http_dav_module") ? path : QString();
    }();
    return program;
}

QString NginxWebDavServer::missingPrograms() const
{
    return executable().isEmpty() ? QStringLiteral("nginx with the DAV module is not installed") : QString();
}

bool NginxWebDavServer::prepare(quint16 port)
{
    if (!QDir(folder()).mkpath(QStringLiteral("root"))) {
        setError(QStringLiteral("cannot create a temporary folder"));
        return false;
    }
    return writeFile(QStringLiteral("nginx.conf"), configuration(port).toUtf8());
}

QString NginxWebDavServer::program() const
{
    return executable();
}

QStringList NginxWebDavServer::arguments() const
{
    // -e puts the log of the start-up phase, before the configuration is read, into the
    // temporary folder too: the distribution's log folder is not writable for a normal user.
    const QString base = folder();
    return {QStringLiteral("-p"), base + QLatin1Char('/'), QStringLiteral("-c"), base + QStringLiteral("/nginx.conf"),
            QStringLiteral("-e"), base + QStringLiteral("/error.log")};
}

QString NginxWebDavServer::configuration(quint16 port) const
{
    const QString base = folder();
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

QString NginxWebDavServer::rootPath() const
{
    // Without the check a stopped server would yield "/root", a real folder of the system.
    return folder().isEmpty() ? QString() : folder() + QStringLiteral("/root");
}

QString NginxWebDavServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(port()).arg(path);
}

QString NginxWebDavServer::errorLog() const
{
    return readFile(QStringLiteral("error.log"));
}

QString NginxWebDavServer::log() const
{
    return errorLog();
}
