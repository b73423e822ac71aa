/*
 * Writes the folders, configuration and printer description for a private cupsd, then drives the
 * running server through the CUPS command line programs. prepare() must come first, since
 * arguments() and setUp() name files it writes; setUp() needs a server that answers. administer()
 * carries the later queries and commands, and gives the server's address in the child's own
 * environment, apart from the process-wide variables that useInThisProcess() sets and
 * restoreEnvironment() puts back.
 */
#include "tests/support/cupstestserver.h"
#include "tests/support/childprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

namespace {

constexpr int commandTimeoutMilliseconds = 15000;

// Searched second, because the PATH of an ordinary user often leaves out these folders, where
// daemons such as cupsd are installed.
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

CupsTestServer::CupsTestServer() : LoopbackServer(QStringLiteral("cupsd"), 15000) {}

CupsTestServer::~CupsTestServer()
{
    // Called here and not left to the base class: once this destructor has ended, virtual calls no
    // longer reach overrides such as aboutToStop().
    stop();
}

QString CupsTestServer::missingPrograms() const
{
    for (const char* program : {"cupsd", "lpadmin", "lpstat", "cupsaccept", "cupsreject", "cupsenable", "cupsdisable"}) {
        if (findProgram(QLatin1String(program)).isEmpty())
            return QStringLiteral("%1 is not installed (cups, cups-client: scripts/setup.sh)").arg(QLatin1String(program));
    }
    // Checked by its full path, as cupsd starts filters from its own filter folder and not by
    // PATH.
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/cups/filter/gziptoany")))
        return QStringLiteral("the CUPS filter gziptoany is not installed (cups-filters)");
    return QString();
}

bool CupsTestServer::prepare(quint16 port)
{
    const QString base = folder();
    // The filters run as "lp" and read the spool below this folder.
    QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                    | QFileDevice::ExeOther);
    // Opening a device file does not create its folder, so "printed" must exist before the first
    // job.
    for (const char* folder : {"spool", "cache", "state", "log", "tmp", "printed"})
        QDir(base).mkpath(QLatin1String(folder));
    // FileDevice Yes permits a queue whose device is a file, which cupsd refuses by default; the
    // single arg() fills in the base folder at every %1.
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
    return writeFile(QStringLiteral("cups-files.conf"), files.toUtf8())
           && writeFile(QStringLiteral("cupsd.conf"), server.toUtf8())
           && writeFile(QStringLiteral("qualon-pdf.ppd"), QByteArray(printerDescription));
}

QString CupsTestServer::program() const
{
    return findProgram(QStringLiteral("cupsd"));
}

QStringList CupsTestServer::arguments() const
{
    // -f keeps cupsd in the foreground, so that the process started is the server itself and can
    // be ended as such; -c and -s replace the system's two configuration files.
    const QString base = folder();
    return {QStringLiteral("-f"), QStringLiteral("-c"), base + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
            base + QStringLiteral("/cups-files.conf")};
}

bool CupsTestServer::setUp()
{
    // -E after -p enables the queue and lets it accept jobs.
    return administer(QStringLiteral("lpadmin"),
                      {QStringLiteral("-p"), queueName(), QStringLiteral("-E"), QStringLiteral("-v"),
                       QStringLiteral("file://%1/printed/page.pdf").arg(folder()), QStringLiteral("-P"),
                       folder() + QStringLiteral("/qualon-pdf.ppd")})
               .has_value()
           && administer(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queueName()}).has_value();
}

std::optional<QString> CupsTestServer::administer(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), serverName());
    // Both variables can name a default destination of the user's, which must not reach the client
    // programs.
    environment.remove(QStringLiteral("LPDEST"));
    environment.remove(QStringLiteral("PRINTER"));
    process.setProcessEnvironment(environment);
    if (!ChildProcess::run(process, findProgram(program), arguments, commandTimeoutMilliseconds)) {
        setError(QStringLiteral("%1 %2 failed: %3")
                     .arg(program, arguments.join(QLatin1Char(' ')),
                          QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
        return std::nullopt;
    }
    // An empty output is still a success and differs from nullopt; waitUntilIdle() relies on that.
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

void CupsTestServer::aboutToStop()
{
    restoreEnvironment();
}

QString CupsTestServer::serverName() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void CupsTestServer::useInThisProcess()
{
    // Only the first call saves: a second one would otherwise keep the test server's own values as
    // the ones to restore. An unset variable is kept as nullopt, apart from one set to an empty
    // value.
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

// Unsets what was not set before and clears the flag, so that a second call changes nothing and a
// later useInThisProcess() saves afresh.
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

// Unlike a rejecting queue, a disabled one still takes jobs but holds them, so waitUntilIdle()
// runs into its time-out while one is waiting.
bool CupsTestServer::setEnabled(bool enabled)
{
    return administer(enabled ? QStringLiteral("cupsenable") : QStringLiteral("cupsdisable"), {queueName()}).has_value();
}

bool CupsTestServer::waitUntilIdle(int timeoutMilliseconds)
{
    const QDeadlineTimer deadline(timeoutMilliseconds);
    // Asks at least once, even with a time-out of 0; the deadline is looked at only between
    // queries, so a slow lpstat can stretch the wait.
    do {
        const std::optional<QString> waiting = administer(QStringLiteral("lpstat"), {QStringLiteral("-o"), queueName()});
        // A failed query counts as not idle, so a server that does not answer ends in the time-out
        // and not in a false success.
        if (waiting && waiting->trimmed().isEmpty())
            return true;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    setError(QStringLiteral("jobs of %1 still waiting after %2 ms").arg(queueName()).arg(timeoutMilliseconds));
    return false;
}

int CupsTestServer::completedJobCount()
{
    const std::optional<QString> done =
        administer(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), queueName()});
    // One line per job: two lines, each with its newline, split into three parts, of which
    // SkipEmptyParts drops the empty last one, giving 2. No jobs give 0, a failed query -1.
    return done ? int(done->split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) : -1;
}

QString CupsTestServer::printedFile() const
{
    // Empty while there is no folder, so that no path at the file system's root comes out;
    // otherwise only a path, whether or not anything was printed.
    return folder().isEmpty() ? QString() : folder() + QStringLiteral("/printed/page.pdf");
}

QString CupsTestServer::errorLog() const
{
    return readFile(QStringLiteral("log/error_log"));
}

QString CupsTestServer::log() const
{
    return errorLog();
}
