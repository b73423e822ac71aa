/*
 * Keeps defect images on a WebDAV server, with one HTTP client for uploads, folder creation and
 * deletion. An upload encodes the picture in memory, makes the product's folder when the product
 * differs from the remembered one, then sends the PUT. The status decides between Stored, Retry
 * and Failed, and whether the folder stays remembered. Folder creation and deletion throw on
 * failure; writing catches this and turns it into a log message and a result.
 */
#include "base/storage/tarnremoteimagestore.h"

#include "platform/core/jivexception.h"
#include "base/tarnbaselog.h"
#include "core/observation/tarnimageobservation.h"

#include <QBuffer>
#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("TarnImageWriterThread", text);
}

void logCritical(const QString& message)
{
    logCritical("%s", message.toLocal8Bit().constData());
}

// Shared by PUT, MKCOL and DELETE. The callers add the statuses that are harmless for their own
// request, 405 for MKCOL and 404 for DELETE.
bool isStored(int status)
{
    return status == 200 || status == 201 || status == 204;
}

} // namespace

TarnRemoteImageStore::TarnRemoteImageStore(const QString& baseUri, const JivProgressController* controller)
    : TarnDefectImageStore(baseUri)
{
    _client.setController(controller);
}

TarnRemoteImageStore::~TarnRemoteImageStore() = default;

TarnDefectImageStore::WriteResult TarnRemoteImageStore::writeImage(const TarnImageObservation& observation)
{
    const std::unique_ptr<QImage> image = storedImage(observation);
    if (!image)
        return WriteResult::Failed;
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    // A picture that could not be encoded is not sent: it would be stored broken.
    if (!encode(*image, &buffer, observation))
        return WriteResult::Failed;
    buffer.close();

    const QString fileUri = baseUri() + observation.relativeFileName();
    try {
        if (observation.productId() != _rememberedProduct) {
            _rememberedProduct = observation.productId();
            // The inner try keeps a folder failure from reaching the outer catch, which would give
            // up the image without sending the PUT.
            try {
                createRemoteDirectory(observation.relativePath());
            } catch (const JivException& e) {
                report(e.message());
                _rememberedProduct = Tarn::invalidProductId;
            }
        }
        // When an image is sent again after a Retry, its product is still remembered if the folder
        // was made, so the attempt goes straight to this PUT.
        const JivHttpClient::Response response = _client.send("PUT", fileUri, JivMimeHeader(), body);
        if (response.ok() && isStored(response.status))
            return WriteResult::Stored;
        // The folder is missing after all: the next image of the product makes it again.
        if (response.received && response.status == 409)
            _rememberedProduct = Tarn::invalidProductId;
        if (!response.received)
            report(tr("Failed to get a response from %1.").arg(fileUri));
        else
            report(tr("Failed to write image %1. HTTP server responded with status code %2.")
                            .arg(fileUri, QString::number(response.status)));
        // A 503 gives Retry, but a 409 gives Failed: the image that found its folder missing is
        // not sent again, and only later images gain from the forgotten product.
        return response.isTransient() ? WriteResult::Retry : WriteResult::Failed;
    } catch (const JivException& e) {
        report(e.message());
        return WriteResult::Failed;
    }
}

// Only writeImage() logs through here, so being quiet does not hide the exceptions of
// deleteFolder().
void TarnRemoteImageStore::report(const QString& message) const
{
    if (!_quiet)
        logCritical(message);
}

// Returns the response unjudged, because createRemoteDirectory() must tell 409 and 405 from other
// failures.
JivHttpClient::Response TarnRemoteImageStore::makeCollection(const QString& uri)
{
    JivMimeHeader header;
    header.setValue(QStringLiteral("Content-Length"), QStringLiteral("0"));
    header.setValue(QStringLiteral("Create-Parents"), QStringLiteral("true"));
    return _client.send("MKCOL", uri, header);
}

// For "2405/20240517101500123/" the month folder is "2405/". On a server without the base folder
// five requests go out: product folder (409), month (409), base, month, product folder.
void TarnRemoteImageStore::createRemoteDirectory(const QString& relativeFolder)
{
    const QString folderUri = baseUri() + relativeFolder;
    JivHttpClient::Response response = makeCollection(folderUri);
    if (response.received && response.status == 409) {
        // A parent is missing, and a WebDAV server makes one level at a time: the month
        // folder, and before it the base folder on a server that has never stored images.
        const QString monthUri = baseUri() + relativeFolder.section(QLatin1Char('/'), 0, 0) + QLatin1Char('/');
        const JivHttpClient::Response month = makeCollection(monthUri);
        if (month.received && month.status == 409) {
            // These two answers are not tested: if either request fails, the repeated MKCOL for
            // the product folder fails too and reports it.
            makeCollection(baseUri());
            makeCollection(monthUri);
        }
        response = makeCollection(folderUri);
    }
    if (!response.received)
        throw JivException(tr("Failed to create a directory at %1.").arg(folderUri));
    // A second 409 ends here as an exception, since parents are made only once per call.
    if (!isStored(response.status) && response.status != 405) {
        throw JivException(tr("Failed to create a directory at %1. HTTP server responded with status code %2.")
                               .arg(folderUri, QString::number(response.status)));
    }
}

void TarnRemoteImageStore::deleteFolder(const QString& relativeFolder)
{
    QString uri = baseUri() + relativeFolder;
    if (!uri.endsWith(QLatin1Char('/')))
        uri += QLatin1Char('/');
    const JivHttpClient::Response response = _client.send("DELETE", uri);
    if (!response.received)
        throw JivException(tr("Failed to get a response from %1.").arg(uri));
    if (!isStored(response.status) && response.status != 404) {
        throw JivException(tr("Cannot delete %1").arg(uri));
    }
}
