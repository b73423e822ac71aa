#include "base/storage/tarnreportfolder.h"

#include "base/tarnbaselog.h"
#include "core/tarnproductid.h"
#include "base/storage/tarnreportformat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int productFileNameLength = TarnReportFormat::idTextLength + 12; // + "_defects.txt"

QString tr(const char* text)
{
    return QCoreApplication::translate("TarnTextFileWriter", text);
}

// Logs the failure as a warning, or hands it to a caller that logs failures itself.
void warn(const char* text, const QString& argument, QString* error = nullptr)
{
    const QString message = tr(text).arg(argument);
    if (error)
        *error = message;
    else
        logWarning("%s", message.toLocal8Bit().constData());
}

// Makes a completely written ".part" file the file target: flushed to the disk, closed,
// then renamed over target in one step (rename(2) replaces an existing file atomically).
// On any failure the part file is removed and target is left alone.
bool commit(QFile& part, const QString& target)
{
    bool ok = part.flush() && ::fsync(part.handle()) == 0;
    part.close();
    ok = ok && part.error() == QFileDevice::NoError;
    ok = ok && std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(target).constData()) == 0;
    if (!ok)
        part.remove();
    return ok;
}

} // namespace

// Until a path is set the folder is the working folder, as for a QDir made without one.
TarnReportFolder::TarnReportFolder()
    : _path(QDir().path())
{
}

TarnReportFolder::~TarnReportFolder() = default;

QString TarnReportFolder::path() const
{
    QMutexLocker lock(&_lock);
    return _path;
}

void TarnReportFolder::setPath(const QString& path)
{
    QMutexLocker lock(&_lock);
    _path = QDir(path).path();
}

QString TarnReportFolder::filePath(const QString& name) const
{
    return path() + QLatin1Char('/') + name;
}

TarnReportFolder::Retention TarnReportFolder::retention(int maxFiles) const
{
    QDir folder(path(), QStringLiteral("*_defects.txt"), QDir::Name | QDir::IgnoreCase, QDir::Files);
    QStringList names = folder.entryList();
    std::sort(names.begin(), names.end());
    const qsizetype removedCount = std::clamp<qsizetype>(names.size() - qsizetype(maxFiles), 0, names.size());
    Retention result;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].size() != productFileNameLength)
            continue;
        const QString id = names[i].left(TarnReportFormat::idTextLength);
        if (i < removedCount)
            result.removed.append(id);
        else
            result.retained.insert(id);
    }
    return result;
}

void TarnReportFolder::removeFile(const QString& filePath) const
{
    if (!QFile::remove(filePath) && QFile::exists(filePath))
        warn("Could not delete %1.", filePath);
}

bool TarnReportFolder::writeCodeFile(Tarn::ProductId id, const QString& code, QString* error)
{
    // An invalid id would name a file "19691231235959999_code.txt" that no retention
    // ever removes.
    if (id == Tarn::invalidProductId)
        return true;
    QMutexLocker lock(&_lock);
    const QString name = _path + QLatin1Char('/') + Tarn::toString(id);
    QFile part(name + QStringLiteral("_code.part"));
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        warn("Cannot write to %1.", part.fileName(), error);
        return false;
    }
    const QByteArray bytes = code.toUtf8();
    if (part.write(bytes) != bytes.size() || !commit(part, name + QStringLiteral("_code.txt"))) {
        part.remove();
        warn("Cannot write to %1.", part.fileName(), error);
        return false;
    }
    return true;
}

bool TarnReportFolder::writeIndex(const QSet<QString>& retained, const QByteArray& finishedLines, QString* error)
{
    const QString indexPath = filePath(QStringLiteral("index.txt"));
    QFile old(indexPath);
    const bool hasOld = old.exists();
    if (hasOld && !old.open(QIODevice::ReadOnly)) {
        // Replacing it now would lose the lines of every retained product.
        warn("Cannot open %1 for reading.", indexPath, error);
        return false;
    }
    QFile part(filePath(QStringLiteral("index.part")));
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        warn("Cannot open %1 for writing.", part.fileName(), error);
        return false;
    }

    QByteArray content = TarnReportFormat::indexHeader();
    if (hasOld) {
        while (!old.atEnd()) {
            QByteArray line = old.readLine();
            if (line.startsWith('#') || line.size() < TarnReportFormat::idTextLength)
                continue;
            if (!retained.contains(QString::fromLatin1(line.left(TarnReportFormat::idTextLength))))
                continue;
            // A damaged last line without its LF would run into the next line.
            if (!line.endsWith('\n'))
                line += '\n';
            content += line;
        }
        const bool readWhole = old.error() == QFileDevice::NoError;
        old.close();
        if (!readWhole) {
            part.remove();
            warn("Cannot open %1 for reading.", indexPath, error);
            return false;
        }
    }
    content += finishedLines;

    if (part.write(content) != content.size() || !commit(part, indexPath)) {
        part.remove();
        warn("Cannot write to %1.", part.fileName(), error);
        return false;
    }
    return true;
}
