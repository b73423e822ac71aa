/*
 * Works out the installation folder anew at each call unless an override is stored. The override
 * is a function-local static, and the getter and the setter reach it under the same mutex.
 */
#include "platform/core/jivapplicationpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <mutex>

namespace {

std::mutex& overrideMutex()
{
    static std::mutex m;
    return m;
}

QString& overridePath()
{
    static QString path;
    return path;
}

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before (or without) an application object: the running executable's folder.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    // Resolving the link first matters: the unresolved path would give /proc/self as the folder.
    return QFileInfo(exe.canonicalFilePath()).absolutePath();
}

} // namespace

namespace Jiv {

QString applicationBasePath()
{
    {
        QMutexLocker lock(&overrideMutex());
        if (!overridePath().isEmpty())
            return overridePath();
    }
    QString path = QDir::cleanPath(executableFolder());
    // "/opt/x/bin" becomes "/opt/x"; a plain "/bin" becomes empty and is turned into "/" below.
    if (path.endsWith(QLatin1String("/bin")))
        path.chop(4);
    if (path.isEmpty())
        path = QStringLiteral("/");
    return path;
}

void setApplicationBasePath(const QString& path)
{
    QMutexLocker lock(&overrideMutex());
    overridePath() = path;
}

} // namespace Jiv
