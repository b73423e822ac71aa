/*
 * TarnImageObservation: the defect record of the system, a location observation that also
 * carries the picture of what was found, the region of interest (ROI) inside it and, where
 * the picture is not held, the address of the image store it is read from on first use.
 *
 * Fields of the record: the image (normally a JivMatrix of one of seven pixel types; 8-bit
 * grey is what is stored and shown; columns run across the web, rows along it), the ROI
 * (rows of four ints x, y, width, height in pixels of the picture), the ROI mask (as many
 * rows and columns as the ROI's height and width; 0 outside, anything else inside), the
 * ROI type (1 mask ROI: the first ROI row and the mask; 2 rectangle ROI: every ROI row is
 * a rectangle) and the image address. Variant type id Tarn::ImageObservation (0x19117649).
 *
 * ROI setters keep the invariant "type 1 means one row of four columns whose size is the
 * mask's, and a non-empty mask means type 1": a mask survives setRoi() with a rectangle of
 * its size at another place, any other ROI discards it. setImage() never touches the ROI.
 * A ROI that does not keep it (one read from a damaged archive or sent by a peer) is never
 * trusted: a ROI matrix with fewer than four columns or no row counts as no rectangle, and
 * every rectangle is checked against the matrix it addresses (JivInvalidArgumentException
 * with the size-mismatch message instead of a read or write outside).
 *
 * Picture states: held (a valid image), absent (no image, no address), pending (no image
 * but an address). image(), readRemoteImage() and the conversions are const but read a
 * pending picture (address + relativeFileName(), at most 2 MiB, as PNG) and then store it,
 * replacing the object's record: an ARGB32 picture also gives the mask ROI from its alpha
 * channel, the picture becomes 8-bit grey sharing the decoded buffer, and the address is
 * cleared. A failed read logs "Could not read %1: %2" or "Could not decode %1." (module
 * "TarnCore", critical) and stays pending, so the next access tries again.
 *
 * Thread safety: copies may live in different threads. A pending observation is not read
 * from two threads at once (the lazy read replaces its record); the read blocks the
 * calling thread. Sharing and slicing rules are those of TarnObservation.
 */
#ifndef TARNIMAGEOBSERVATION_H
#define TARNIMAGEOBSERVATION_H

#include "core/observation/tarnlocationobservation.h"

#include <QImage>
#include <QString>

class JivGenericOutputArchive;

class TARNCORE_EXPORT TarnImageObservation : public TarnLocationObservation
{
public:
    enum RoiType : int {
        MaskRoi = 1,
        RectangleRoi = 2
    };

    class TARNCORE_EXPORT Data : public TarnLocationObservation::Data
    {
    public:
        Data();
        Data(const Data& other);
        ~Data() override;
        Data* clone() const override;
        void assignFrom(const Data& other);

        JivVariant image;
        JivMatrix<int> roi;
        JivMatrix<uchar> roiMask;
        int roiType = RectangleRoi;
        QString imageUri;
    };

    // The most a stored picture file may hold.
    static constexpr qint64 maxImageFileBytes = 2097152;

    TarnImageObservation();
    // The image at (x, y); width and length from a matrix image, else 0.
    TarnImageObservation(const JivVariant& image, int x, unsigned int y);
    // The image with the given location and a one-row rectangle ROI.
    TarnImageObservation(const JivVariant& image, const JivRectangle<int>& location, const JivRectangle<int>& roi);
    TarnImageObservation(const TarnImageObservation& other);
    TarnImageObservation& operator=(const TarnImageObservation& other);
    ~TarnImageObservation() override;

    int bytesReserved() const override;
    TarnObservation* clone() const override;
    unsigned int type() const override;

    JivMatrix<int> roi() const;
    JivMatrix<uchar> roiMask() const;
    int roiType() const;
    QString imageUri() const;
    // The first ROI row; (0, 0, 0, 0) without one.
    JivRectangle<int> roiRectangle() const;
    // True for a mask ROI or a ROI matrix with at least one element.
    bool hasRoi() const;
    // True without a ROI rectangle, or when the first row covers the whole location.
    bool hasFullRoi() const;
    // The ROI in millimetres with y from row yOffset (not above y + the ROI's y).
    JivRectangle<double> mmRoiLocation(unsigned int yOffset) const;
    // "yyMM/yyyyMMddhhmmsszzz/" of the product's start time (UTC): the image store folder.
    QString relativePath() const;
    // relativePath() + index + ".png".
    QString relativeFileName() const;

    // The image after the lazy read; invalid when there is none.
    JivVariant image() const;
    // Reads a pending picture (see above); nothing unless an address is set and no image held.
    void readRemoteImage() const;
    // Whether the picture is pending: an address is set and no image held. Reads nothing.
    bool hasPendingImage() const;

    // Stores the image (also an invalid one) and clears the address; a matrix sets width
    // and length to its columns and rows.
    void setImage(const JivVariant& image);
    void setImageUri(const QString& uri);
    // Stores a picture as the image store keeps it (a decoded PNG): an ARGB32 picture also
    // gives the mask ROI from its alpha channel, then the picture becomes the 8-bit grey
    // image and the address is cleared. A null picture changes nothing. The lazy read ends
    // here; so does a reader that fetched the file elsewhere (another thread).
    void setStoredPicture(QImage picture);
    void setRoi(const JivMatrix<int>& roi);
    void setRoi(int x, int y, int width, int height);
    void setRoi(const JivRectangle<int>& rectangle);
    void setRoiMask(const JivMatrix<uchar>& mask);
    // A mask ROI from the picture's alpha channel: the bounding box of the pixels whose
    // alpha is not 255, each mask element 255 minus that alpha. A fully opaque picture
    // changes nothing.
    void setRoiMask(const QImage& picture);

    // Gives the observation a private, tightly packed copy of its pixels (any of the seven
    // pixel types; other images only detach the record).
    void detachImage();
    // Draws the ROI into target with the ROI's origin at column x, row y: rectangles set 1,
    // a mask ROI ORs the mask in. Checked against target before anything is written.
    void drawRoiMask(JivMatrix<uchar>& target, int x, int y) const;
    // The 8-bit grey picture as an RGB32 image whose pixels repeat the grey value in the
    // first three bytes; the fourth byte is 255, or, with withMask and a mask, 255 minus
    // the mask inside the ROI. Null for any other picture.
    QImage toQImage(bool withMask) const;
    // The same as a new JivQImage the caller owns; null for any other picture.
    QImage* toQImagePtr(bool withMask) const;
    // The conversion of an 8-bit picture behind both (instances for QImage and QImage*).
    template<class Pixel, class Result>
    Result toQImage(bool withMask) const;

    // Writes the record's archive form (the version is not used).
    void serialize(JivGenericOutputArchive& archive, unsigned int version) const;

private:
    const Data* record() const { return dataAs<Data>(); }
    template<class Pixel>
    void cloneImage();
    // Applies roi to the type and mask rules of the ROI setters.
    void storeRoi(const JivMatrix<int>& roi);
    // The 4-channel picture with the fourth byte as described at toQImage().
    JivMatrix<JivColor4<uchar>> colorPicture(const JivMatrix<uchar>& grey, bool withMask) const;
};

template<>
TARNCORE_EXPORT QImage TarnImageObservation::toQImage<uchar, QImage>(bool withMask) const;
template<>
TARNCORE_EXPORT QImage* TarnImageObservation::toQImage<uchar, QImage*>(bool withMask) const;

TARN_DECLARE_OBSERVATION_VARIANT(TarnImageObservation, Tarn::ImageObservation, 0xffffffffu)

#endif // TARNIMAGEOBSERVATION_H
