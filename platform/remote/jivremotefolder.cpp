/*
 * Turns a requested relative path into a canonical path below one root and opens files there. Both
 * exists and open go through resolve, which first checks the text of the path and only then asks
 * the file system. A refused path throws, while one that cannot be resolved gives an empty text,
 * which exists reports as false and open turns into an exception.
 */
#include "platform/remote/jivremotefolder.h"

#include "platform/core/jivexception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

namespace {

// The path with every link resolved, or an empty text when it cannot be resolved. Not
// QFileInfo::canonicalFilePath, which hands back the path unresolved for every failure
// but a missing file (a name of more than 255 bytes, for one).
QString canonicalPath(const QString& path)
{
    // With a null buffer realpath allocates the result itself, so it is copied into a QString
    // before it is freed.
    char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved)
        return QString();
    const QString canonical = QFile::decodeName(resolved);
    std::free(resolved);
    return canonical;
}

} // namespace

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
    // "images/" splits into "images" and an empty last part, which passes; "images//3.png" has its
    // empty part in the middle and is refused.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        // A trailing slash names a folder; every other part must be a real name.
        if ((part.isEmpty() && i + 1 < parts.size()) || part == QLatin1String(".") || part == QLatin1String(".."))
            throw refuse();
    }
    // The root is resolved on each call, so both sides of the comparison below are canonical even
    // when the root is itself a link.
    const QString canonicalRoot = canonicalPath(_root);
    if (canonicalRoot.isEmpty())
        return QString();
    const QString canonical = canonicalPath(canonicalRoot + QLatin1Char('/') + relativePath);
    if (canonical.isEmpty())
        return QString();
    // The slash in the prefix matters: with the root /srv/data, the path /srv/data2/a.txt would
    // otherwise count as inside.
    if (canonical != canonicalRoot && !canonical.startsWith(canonicalRoot + QLatin1Char('/')))
        throw refuse();
    return canonical;
}

bool JivRemoteFolder::exists(const QString& relativePath) const
{
    return !resolve(relativePath).isEmpty();
}

std::unique_ptr<QFile> JivRemoteFolder::open(const QString& relativePath, qint64 maxBytes) const
{
    const QString path = resolve(relativePath);
    // A folder resolves too, so it is turned away here with the same message as a missing file.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw JivException(QStringLiteral("The file \"%1\" does not exist.").arg(relativePath), QStringLiteral("JivRemoteFolder"));
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw JivException(QStringLiteral("Cannot read \"%1\": %2").arg(relativePath, file->errorString()), QStringLiteral("JivRemoteFolder"));
    if (maxBytes > 0 && file->size() > maxBytes)
        throw JivException(QStringLiteral("The file \"%1\" has %2 bytes, more than the limit of %3.")
                               .arg(relativePath).arg(file->size()).arg(maxBytes),
                           QStringLiteral("JivRemoteFolder"));
    return file;
}
