#include "tests/support/cupstestserver.h"
#include "tests/support/childprocess.h"
#include "tests/support/loopbackport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

namespace {

constexpr int startAttempts = 5;
constexpr int startTimeoutMilliseconds = 15000;
constexpr int commandTimeoutMilliseconds = 15000;
constexpr int stopTimeoutMilliseconds = 5000;

const QStringList sbin{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};

QString findProgram(const QString& name)
{
    const QString path = QStandardPaths::findExecutable(name);
    return path.isEmpty() ? QStandardPaths::findExecutable(name, sbin) : path;
}

// A printer description with one filter that passes PDF through unchanged
// (gziptoany only unpacks compressed documents), so the device file is the client's PDF.
const char printerDescription[] =
    "*PPD-Adobe: \"4.3\"\n"
    "*FormatVersion: \"4.3\"\n"
    "*FileVersion: \"1.0\"\n"
    "*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n"
    "*PCFileName: \"QUALONPDF.PPD\"\n"
    "*Manufacturer: \"Qualon tests\"\n"
    "*Product: \"(PDF file)\"\n"
    "*ModelName: \"Qualon PDF file\"\n"
    "*ShortNickName: \"Qualon PDF file\"\n"
    "*NickName: \"Qualon PDF file\"\n"
    "*PSVersion: \"(3010.000) 0\"\n"
    "*LanguageLevel: \"3\"\n"
    "*ColorDevice: True\n"
    "*DefaultColorSpace: RGB\n"
    "*FileSystem: False\n"
    "*Throughput: \"1\"\n"
    "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 gziptoany\"\n"
    "*OpenUI *PageSize/Media Size: PickOne\n"
    "*OrderDependency: 10 AnySetup *PageSize\n"
    "*DefaultPageSize: A4\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
    "*CloseUI: *PageSize\n"
    "*OpenUI *PageRegion: PickOne\n"
    "*OrderDependency: 10 AnySetup *PageRegion\n"
    "*DefaultPageRegion: A4\n"
    "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
    "*CloseUI: *PageRegion\n"
    "*DefaultImageableArea: A4\n"
    "*ImageableArea A4/A4: \"0 0 595 842\"\n"
    "*DefaultPaperDimension: A4\n"
    "*PaperDimension A4/A4: \"595 842\"\n";

} // namespace

CupsTestServer::CupsTestServer() = default;

CupsTestServer::~CupsTestServer()
{
    stop();
}

bool CupsTestServer::start()
{
    stop();
    _error.clear();
    for (const char* program : {"cupsd", "lpadmin", "lpstat", "cupsaccept", "cupsreject", "cupsenable", "cupsdisable"}) {
        if (findProgram(QLatin1String(program)).isEmpty()) {
            _error = QStringLiteral("%1 is not installed (cups, cups-client: scripts/setup.sh)").arg(QLatin1String(program));
            return false;
        }
    }
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/cups/filter/gziptoany"))) {
        _error = QStringLiteral("the CUPS filter gziptoany is not installed (cups-filters)");
        return false;
    }
    for (int attempt = 0; attempt < startAttempts; ++attempt) {
        _folder = std::make_unique<QTemporaryDir>();
        if (!_folder->isValid()) {
            _error = QStringLiteral("cannot create a temporary folder");
            return false;
        }
        // The filters run as "lp" and read the spool below this folder.
        QFile::setPermissions(_folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                   | QFileDevice::ReadOther | QFileDevice::ExeOther);
        const quint16 port = LoopbackPort::freePort();
        if (port == 0) {
            _error = QStringLiteral("no free loopback port");
            return false;
        }
        bool portTaken = false;
        if (startOnce(port, &portTaken))
            return true;
        const QString error = _error;
        stop();
        _error = error;
        if (!portTaken)
            return false;
    }
    return false;
}

bool CupsTestServer::writeFile(const QString& name, const QByteArray& content)
{
    QFile file(_folder->path() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        _error = QStringLiteral("cannot write %1").arg(file.fileName());
        return false;
    }
    return true;
}

bool CupsTestServer::startOnce(quint16 port, bool* portTaken)
{
    const QString base = _folder->path();
    for (const char* folder : {"spool", "cache", "state", "log", "tmp", "printed"})
        QDir(base).mkpath(QLatin1String(folder));
    const QString files = QStringLiteral("FileDevice Yes\n"
                                         "ServerRoot %1\n"
                                         "RequestRoot %1/spool\n"
                                         "TempDir %1/tmp\n"
                                         "CacheDir %1/cache\n"
                                         "StateDir %1/state\n"
                                         "ErrorLog %1/log/error_log\n"
                                         "AccessLog %1/log/access_log\n"
                                         "PageLog %1/log/page_log\n"
                                         "SystemGroup root\n")
                              .arg(base);
    // Open to everyone on loopback: the tests administer the queue without a password.
    const QString server = QStringLiteral("LogLevel info\n"
                                          "Listen 127.0.0.1:%1\n"
                                          "Browsing Off\n"
                                          "BrowseLocalProtocols none\n"
                                          "DefaultAuthType None\n"
                                          "WebInterface No\n"
                                          "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                          "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                               .arg(port);
    if (!writeFile(QStringLiteral("cups-files.conf"), files.toUtf8()) || !writeFile(QStringLiteral("cupsd.conf"), server.toUtf8())
        || !writeFile(QStringLiteral("qualon-pdf.ppd"), QByteArray(printerDescription)))
        return false;

    _process = std::make_unique<QProcess>();
    _process->setProcessChannelMode(QProcess::MergedChannels);
    _process->start(findProgram(QStringLiteral("cupsd")),
                    {QStringLiteral("-f"), QStringLiteral("-c"), base + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
                     base + QStringLiteral("/cups-files.conf")});
    if (!_process->waitForStarted(startTimeoutMilliseconds)) {
        _error = QStringLiteral("cannot run cupsd: %1").arg(_process->errorString());
        return false;
    }
    const QDeadlineTimer deadline(startTimeoutMilliseconds);
    while (!LoopbackPort::acceptsConnections(port)) {
        if (_process->state() != QProcess::Running || deadline.hasExpired()) {
            const QString log = QString::fromLocal8Bit(_process->readAll()) + errorLog();
            *portTaken = log.contains(QStringLiteral("Address already in use"));
            _error = _process->state() == QProcess::Running
                         ? QStringLiteral("cupsd did not accept connections within %1 ms").arg(startTimeoutMilliseconds)
                         : QStringLiteral("cupsd ended at start: %1").arg(log.trimmed());
            return false;
        }
        QThread::msleep(20);
    }
    _port = port;
    // -E after -p enables the queue and lets it accept jobs.
    return administer(QStringLiteral("lpadmin"),
                      {QStringLiteral("-p"), queueName(), QStringLiteral("-E"), QStringLiteral("-v"),
                       QStringLiteral("file://%1/printed/page.pdf").arg(base), QStringLiteral("-P"),
                       base + QStringLiteral("/qualon-pdf.ppd")})
               .has_value()
           && administer(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queueName()}).has_value();
}

std::optional<QString> CupsTestServer::administer(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), serverName());
    environment.remove(QStringLiteral("LPDEST"));
    environment.remove(QStringLiteral("PRINTER"));
    process.setProcessEnvironment(environment);
    if (!ChildProcess::run(process, findProgram(program), arguments, commandTimeoutMilliseconds)) {
        _error = QStringLiteral("%1 %2 failed: %3")
                     .arg(program, arguments.join(QLatin1Char(' ')),
                          QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

void CupsTestServer::stop()
{
    restoreEnvironment();
    if (_process) {
        ChildProcess::stop(*_process, stopTimeoutMilliseconds);
        _process.reset();
    }
    _port = 0;
    _folder.reset();
}

bool CupsTestServer::isRunning() const
{
    return _process && _process->state() == QProcess::Running;
}

QString CupsTestServer::serverName() const
{
    return QStringLiteral("127.0.0.1:%1").arg(_port);
}

void CupsTestServer::useInThisProcess()
{
    if (!_environmentSet) {
        const auto saved = [](const char* name) -> std::optional<QByteArray> {
            return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
        };
        _savedServer = saved("CUPS_SERVER");
        _savedDestination = saved("LPDEST");
        _environmentSet = true;
    }
    qputenv("CUPS_SERVER", serverName().toLocal8Bit());
    qputenv("LPDEST", queueName().toLocal8Bit());
}

void CupsTestServer::restoreEnvironment()
{
    if (!_environmentSet)
        return;
    const auto restore = [](const char* name, const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    };
    restore("CUPS_SERVER", _savedServer);
    restore("LPDEST", _savedDestination);
    _environmentSet = false;
}

bool CupsTestServer::setAcceptingJobs(bool accepting)
{
    return administer(accepting ? QStringLiteral("cupsaccept") : QStringLiteral("cupsreject"), {queueName()}).has_value();
}

bool CupsTestServer::setEnabled(bool enabled)
{
    return administer(enabled ? QStringLiteral("cupsenable") : QStringLiteral("cupsdisable"), {queueName()}).has_value();
}

bool CupsTestServer::waitUntilIdle(int timeoutMilliseconds)
{
    const QDeadlineTimer deadline(timeoutMilliseconds);
    do {
        const std::optional<QString> waiting = administer(QStringLiteral("lpstat"), {QStringLiteral("-o"), queueName()});
        if (waiting && waiting->trimmed().isEmpty())
            return true;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    _error = QStringLiteral("jobs of %1 still waiting after %2 ms").arg(queueName()).arg(timeoutMilliseconds);
    return false;
}

int CupsTestServer::completedJobCount()
{
    const std::optional<QString> done =
        administer(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), queueName()});
    return done ? int(done->split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) : -1;
}

QString CupsTestServer::printedFile() const
{
    return _folder ? _folder->path() + QStringLiteral("/printed/page.pdf") : QString();
}

QString CupsTestServer::errorLog() const
{
    if (!_folder)
        return QString();
    QFile log(_folder->path() + QStringLiteral("/log/error_log"));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(log.readAll());
}
