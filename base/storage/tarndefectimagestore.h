/*
 * TarnDefectImageStore: where defect images are kept, one PNG file per stored defect, and
 * the encoding those files share.
 *
 * Layout under the base URI (always ending with "/"; times in UTC, from the product id,
 * so that every image of a product lies in one folder even across a month's end):
 *
 *   yyMM/yyyyMMddhhmmsszzz/<index>.png     TarnImageObservation::relativeFileName()
 *
 * Two back ends behind one scheme: a base that begins with "file://" (case-sensitive) is
 * a local folder, everything after those seven characters (TarnLocalImageStore); any
 * other base is the URL prefix of a WebDAV image server (TarnRemoteImageStore).
 *
 * File content, the contract with the lazy read of TarnImageObservation: an ARGB32 PNG of
 * the defect's 8-bit grey picture, the grey level in red, green and blue; alpha 255
 * except inside the ROI rectangle of a defect with a ROI mask, where it is 255 minus the
 * mask byte. One PNG text entry per top-level role of the observation's data map: key
 * the role number in decimal, text Tarn::encode() of the value (empty when the value has
 * no text form). Qt writes the entries sorted by key and with white space simplified.
 * The PNG is compressed with zlib's fastest level: encoding, not the disk or the
 * network, is what limits the images a worker stores per second.
 *
 * Failures are logged (module "TarnBase", context "TarnImageWriterThread") and never
 * thrown by writeImage(); a lost image leaves its defect's line or row without picture.
 *
 * Thread safety: a store is used by the one thread that made it, the image writer
 * thread's worker; the static functions are reentrant.
 */
#ifndef TARNDEFECTIMAGESTORE_H
#define TARNDEFECTIMAGESTORE_H

#include <QImage>
#include <QString>
#include <memory>

class JivProgressController;
class QIODevice;
class TarnDataMap;
class TarnImageObservation;

class TarnDefectImageStore
{
public:
    explicit TarnDefectImageStore(const QString& baseUri);
    virtual ~TarnDefectImageStore();
    TarnDefectImageStore(const TarnDefectImageStore&) = delete;
    TarnDefectImageStore& operator=(const TarnDefectImageStore&) = delete;

    // The back end for a base URI; controller (may be null) can abandon remote transfers.
    static std::unique_ptr<TarnDefectImageStore> create(const QString& baseUri, const JivProgressController* controller);
    static bool isLocal(const QString& baseUri);

    QString baseUri() const { return _baseUri; }

    // What became of an image: stored, not stored for a reason that may pass (the
    // server was not reachable or failed), or not stored for good.
    enum class WriteResult { Stored, Retry, Failed };

    // Stores one defect image; every failure is logged.
    virtual WriteResult writeImage(const TarnImageObservation& observation) = 0;
    // Whether failures that writeImage() reports are also logged; a back end that never
    // answers Retry may ignore it.
    virtual void setQuiet(bool) {}
    // Deletes a product's folder "yyMM/yyyyMMddhhmmsszzz" with its images. A folder that
    // does not exist counts as deleted. Throws JivException when the deletion fails.
    virtual void deleteFolder(const QString& relativeFolder) = 0;

    // The picture as stored (see above); null, with the critical message logged, when the
    // observation's image is not an 8-bit grey matrix.
    static std::unique_ptr<QImage> storedImage(const TarnImageObservation& observation);
    // Encodes image as PNG with the map's text entries on an open device; false, with the
    // warning logged, when encoding fails.
    static bool encode(const QImage& image, QIODevice* device, const TarnDataMap& map);

private:
    QString _baseUri;
};

#endif // TARNDEFECTIMAGESTORE_H
