/*
 * Stores defect images as files beneath a local folder and removes whole product folders there. A
 * write turns the observation into a picture, makes its folder, opens a file that must not exist
 * yet and encodes into it; a failure on the way is logged or simply answered with Failed, and
 * Retry never comes from here. A failed deletion is thrown instead.
 */
#include "base/storage/tarnlocalimagestore.h"

#include "platform/core/jivexception.h"
#include "base/tarnbaselog.h"
#include "core/observation/tarnimageobservation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("TarnImageWriterThread", text);
}

void logCritical(const QString& message)
{
    logCritical("%s", message.toLocal8Bit().constData());
}

} // namespace

TarnLocalImageStore::TarnLocalImageStore(const QString& baseUri)
    : TarnDefectImageStore(baseUri)
    , _folder(baseUri.mid(7))
{
}

TarnLocalImageStore::~TarnLocalImageStore() = default;

TarnDefectImageStore::WriteResult TarnLocalImageStore::writeImage(const TarnImageObservation& observation)
{
    const std::unique_ptr<QImage> image = storedImage(observation);
    if (!image)
        return WriteResult::Failed;

    const QString folder = _folder + observation.relativePath();
    if (!QDir().mkpath(folder)) {
        logCritical(tr("Cannot create directory at %1.").arg(folder));
        return WriteResult::Failed;
    }
    QFile file(_folder + observation.relativeFileName());
    if (file.exists()) {
        logCritical(tr("%1 already exists.").arg(file.fileName()));
        return WriteResult::Failed;
    }
    // NewOnly: a file that appeared since the test above is not overwritten either.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // Tells a file that appeared after the first test from a real failure to open.
        if (file.exists())
            logCritical(tr("%1 already exists.").arg(file.fileName()));
        else
            logCritical(tr("Cannot open %1 for writing.").arg(file.fileName()));
        return WriteResult::Failed;
    }
    bool written = encode(*image, &file, observation);
    file.close(); // writes what the device still buffers
    // A full disk may show only when close() flushes the buffer, so the error is read after it.
    if (written && file.error() != QFileDevice::NoError) {
        logWarning("%s", tr("Failed to write image.").toLocal8Bit().constData());
        written = false;
    }
    // A leftover file would make a later write of this name fail as already existing.
    if (!written) {
        file.remove();
        return WriteResult::Failed;
    }
    return WriteResult::Stored;
}

void TarnLocalImageStore::deleteFolder(const QString& relativeFolder)
{
    QDir folder(_folder + relativeFolder);
    if (!folder.removeRecursively())
        throw JivException(tr("Cannot delete %1").arg(folder.path()));
}
