#include "base/storage/tarndefectimagestore.h"

#include "platform/core/jivexception.h"
#include "platform/core/jivimageconversion.h"
#include "base/tarnbaselog.h"
#include "core/observation/tarnimageobservation.h"
#include "base/storage/tarnlocalimagestore.h"
#include "base/storage/tarnremoteimagestore.h"
#include "core/tarnvaluetext.h"

#include <QCoreApplication>
#include <QImageWriter>

namespace {

// QImageWriter's quality for PNG maps 0 to 100 onto zlib's levels 9 to 0; 80 gives 1.
constexpr int fastCompressionQuality = 80;

QString tr(const char* text)
{
    return QCoreApplication::translate("TarnImageWriterThread", text);
}

} // namespace

TarnDefectImageStore::TarnDefectImageStore(const QString& baseUri)
    : _baseUri(baseUri)
{
}

TarnDefectImageStore::~TarnDefectImageStore() = default;

bool TarnDefectImageStore::isLocal(const QString& baseUri)
{
    return baseUri.startsWith(QLatin1String("file://"));
}

std::unique_ptr<TarnDefectImageStore> TarnDefectImageStore::create(const QString& baseUri,
                                                                   const JivProgressController* controller)
{
    if (isLocal(baseUri))
        return std::make_unique<TarnLocalImageStore>(baseUri);
    return std::make_unique<TarnRemoteImageStore>(baseUri, controller);
}

std::unique_ptr<QImage> TarnDefectImageStore::storedImage(const TarnImageObservation& observation)
{
    std::unique_ptr<QImage> image;
    try {
        image.reset(observation.toQImagePtr(true));
    } catch (const JivException&) {
        // A ROI that does not fit the picture: the same as a picture that cannot be shown.
        image.reset();
    }
    if (!image || image->isNull()) {
        logCritical("%s", tr("Image writer failed to convert defect image to a QImage.").toLocal8Bit().constData());
        return nullptr;
    }
    // The fourth byte already holds 255, or 255 minus the mask inside the ROI: relabelling
    // makes it the alpha channel without touching a pixel.
    Jiv::setQImageFormat(*image, QImage::Format_ARGB32);
    return image;
}

bool TarnDefectImageStore::encode(const QImage& image, QIODevice* device, const TarnDataMap& map)
{
    QImageWriter writer(device, "png");
    // zlib's fastest level: several times faster than Qt's default on defect crops, for
    // files about a fifth larger, so that the worker keeps up with a busy line.
    writer.setQuality(fastCompressionQuality);
    for (auto entry = map.begin(); entry != map.end(); ++entry)
        writer.setText(QString::number(entry.role(), 10), Tarn::encode(entry.value()));
    if (!writer.write(image)) {
        logWarning("%s", tr("Failed to write image.").toLocal8Bit().constData());
        return false;
    }
    return true;
}
