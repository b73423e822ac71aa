#include "platform/remote/jivremotefolder.h"

#include "platform/core/jivexception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

JivRemoteFolder::JivRemoteFolder(const QString& root) : _root(QDir::cleanPath(QFileInfo(root).absoluteFilePath()))
{
}

QString JivRemoteFolder::resolve(const QString& relativePath) const
{
    const auto refuse = [&relativePath] {
        return JivException(QStringLiteral("The path \"%1\" is not served.").arg(relativePath), QStringLiteral("JivRemoteFolder"));
    };
    if (relativePath.isEmpty() || relativePath.startsWith(QLatin1Char('/')) || relativePath.contains(QLatin1Char('\\'))
        || relativePath.contains(QChar(0)))
        throw refuse();
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        // A trailing slash names a folder; every other part must be a real name.
        if ((part.isEmpty() && i + 1 < parts.size()) || part == QLatin1String(".") || part == QLatin1String(".."))
            throw refuse();
    }
    const QString canonicalRoot = QFileInfo(_root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return QString();
    const QString canonical = QFileInfo(canonicalRoot + QLatin1Char('/') + relativePath).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    if (canonical != canonicalRoot && !canonical.startsWith(canonicalRoot + QLatin1Char('/')))
        throw refuse();
    return canonical;
}

bool JivRemoteFolder::exists(const QString& relativePath) const
{
    return !resolve(relativePath).isEmpty();
}

QByteArray JivRemoteFolder::read(const QString& relativePath, qint64 maxBytes) const
{
    const QString path = resolve(relativePath);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw JivException(QStringLiteral("The file \"%1\" does not exist.").arg(relativePath), QStringLiteral("JivRemoteFolder"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw JivException(QStringLiteral("Cannot read \"%1\": %2").arg(relativePath, file.errorString()), QStringLiteral("JivRemoteFolder"));
    if (maxBytes > 0 && file.size() > maxBytes)
        throw JivException(QStringLiteral("The file \"%1\" has %2 bytes, more than the limit of %3.")
                               .arg(relativePath).arg(file.size()).arg(maxBytes),
                           QStringLiteral("JivRemoteFolder"));
    // Read one byte beyond the limit: a file that grew since its size was taken still fails.
    const QByteArray bytes = maxBytes > 0 ? file.read(maxBytes + 1) : file.readAll();
    if (maxBytes > 0 && bytes.size() > maxBytes)
        throw JivException(QStringLiteral("The file \"%1\" is larger than the limit of %2 bytes.").arg(relativePath).arg(maxBytes),
                           QStringLiteral("JivRemoteFolder"));
    if (file.error() != QFileDevice::NoError)
        throw JivException(QStringLiteral("Cannot read \"%1\": %2").arg(relativePath, file.errorString()), QStringLiteral("JivRemoteFolder"));
    return bytes;
}
