/*
 * JivRemoteFolder: a folder served read-only, and the check of every path asked of it.
 *
 * A request names a file relative to the folder ("index.txt", "images/2412/17/3.png").
 * The path is refused unless it is relative, has no empty, "." or ".." part and no
 * backslash or NUL, and unless its canonical form (symbolic links resolved) lies inside
 * the canonical root: a link inside the folder that points out of it is refused as well.
 * A path the system cannot resolve (a name longer than the file system allows, a loop of
 * links) does not exist. Files are opened up to a byte limit; a larger file is an error
 * naming both sizes, never a prefix.
 *
 * Thread safety: const after construction; any thread.
 */
#ifndef JIVREMOTEFOLDER_H
#define JIVREMOTEFOLDER_H

#include "platform/remote/jivremoteglobal.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QFile;

class JIVREMOTE_EXPORT JivRemoteFolder
{
public:
    explicit JivRemoteFolder(const QString& root);

    QString root() const { return _root; }
    // The canonical path of an existing file or folder inside the root, or an empty text
    // when it does not exist; throws JivException when the path is refused.
    QString resolve(const QString& relativePath) const;
    bool exists(const QString& relativePath) const;
    // The file opened for reading, no larger than maxBytes (0: no limit). Throws JivException.
    std::unique_ptr<QFile> open(const QString& relativePath, qint64 maxBytes) const;

private:
    QString _root;
};

#endif // JIVREMOTEFOLDER_H
