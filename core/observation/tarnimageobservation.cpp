/*
 * Holds a picture with its position and region of interest, and converts them for drawing, display
 * and storage. The picture may at first be only an address: image() and the QImage conversions
 * call readRemoteImage(), which fetches and decodes it and stores the result through
 * setStoredPicture(). The region is a list of rectangles or one rectangle with a mask, and
 * storeRoi() and setRoiMask() each correct the other's field so that the sizes agree. Changes are
 * made on a detached record.
 */
#include "core/observation/tarnimageobservation.h"

#include "core/tarncore.h"
#include "core/serialization/tarnobservationarchive.h"
#include "core/tarnproductid.h"

#include "platform/core/jivcolor.h"
#include "platform/core/jiverrormessages.h"
#include "platform/core/jivexception.h"
#include "platform/core/jivimageconversion.h"
#include "platform/core/jivlog.h"
#include "platform/net/jivnetwork.h"
#include "platform/core/jivqimage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>

#include <climits>
#include <vector>

TarnImageObservation::Data::Data() = default;
TarnImageObservation::Data::Data(const Data& other) = default;
TarnImageObservation::Data::~Data() = default;

TarnImageObservation::Data* TarnImageObservation::Data::clone() const
{
    return new Data(*this);
}

void TarnImageObservation::Data::assignFrom(const Data& other)
{
    TarnLocationObservation::Data::assignFrom(other);
    image = other.image;
    roi = other.roi;
    roiMask = other.roiMask;
    roiType = other.roiType;
    imageUri = other.imageUri;
}

namespace {

// The first ROI row as a rectangle; false when the matrix holds none (no row, or fewer
// than the four columns a rectangle needs).
bool firstRectangle(const JivMatrix<int>& roi, JivRectangle<int>* rectangle)
{
    if (roi.rows() < 1 || roi.columns() < 4)
        return false;
    *rectangle = JivRectangle<int>(roi.at(0, 0), roi.at(0, 1), roi.at(0, 2), roi.at(0, 3));
    return true;
}

[[noreturn]] void throwSizeMismatch()
{
    throw JivInvalidArgumentException(Jiv::sizeMismatchErrorMessage(), QString());
}

// The view of target at (row, column, height, width) after the negative-value rule;
// offsets are added in 64 bits, and a rectangle that does not lie inside throws.
template<class T>
JivMatrix<T> subRectangle(const JivMatrix<T>& target, qint64 row, qint64 column, int height, int width)
{
    // Narrowing has to wait for this test: an offset of 2147483647 plus an ROI column of 1 gives
    // 2147483648, which no longer fits an int.
    if (row < INT_MIN || row > INT_MAX || column < INT_MIN || column > INT_MAX)
        throwSizeMismatch();
    return target.createReference(int(row), int(column), height, width);
}

void logCritical(const QString& text)
{
    jivLog("TarnCore", QtCriticalMsg, "%s", text.toLocal8Bit().constData());
}

bool isMatrix(const JivVariant& image)
{
    // Callers dereference the matrix pointer, so the type alone is not enough and the pointer must
    // be set as well.
    return image.isMatrix() && image.typelessMatrix();
}

} // namespace

TarnImageObservation::TarnImageObservation() : TarnLocationObservation(new Data) {}

TarnImageObservation::TarnImageObservation(const JivVariant& image, int x, unsigned int y)
    : TarnLocationObservation(new Data)
{
    Data* r = detachedDataAs<Data>();
    r->image = image;
    r->x = x;
    r->y = y;
    // Without a matrix there is no size to take, so width and length become 0. setImage() differs
    // here and keeps the previous size.
    const JivTypelessMatrix* m = isMatrix(image) ? image.typelessMatrix() : nullptr;
    r->width = m ? m->columns() : 0;
    r->length = m ? m->rows() : 0;
}

TarnImageObservation::TarnImageObservation(const JivVariant& image, const JivRectangle<int>& location,
                                           const JivRectangle<int>& roi)
    : TarnLocationObservation(new Data)
{
    // The size comes from the given location and not from the picture, so the two can differ until
    // setImage() stores a matrix.
    Data* r = detachedDataAs<Data>();
    r->image = image;
    r->x = location.x;
    r->y = unsigned(location.y);
    r->width = location.width;
    r->length = location.height;
    r->roi = JivMatrix<int>(1, 4, {roi.x, roi.y, roi.width, roi.height});
}

TarnImageObservation::TarnImageObservation(const TarnImageObservation& other)
    : TarnLocationObservation(kindRecord<Data>(other, Tarn::ImageObservation))
{
}

TarnImageObservation& TarnImageObservation::operator=(const TarnImageObservation& other)
{
    assignKind<Data>(other, Tarn::ImageObservation);
    return *this;
}

TarnImageObservation::~TarnImageObservation() = default;

int TarnImageObservation::bytesReserved() const
{
    const Data* r = record();
    // Added up in 64 bits because several large matrices can exceed the int range; the return caps
    // the sum at INT_MAX so that it cannot turn negative.
    qint64 bytes = 376 + r->roi.bytesAllocated() + r->roiMask.bytesAllocated();
    if (isMatrix(r->image))
        bytes += 8 + r->image.typelessMatrix()->bytesAllocated();
    // A QString holds UTF-16, which takes two bytes per code unit.
    bytes += 2 * qint64(r->imageUri.size());
    return int(qMin<qint64>(bytes, INT_MAX));
}

TarnObservation* TarnImageObservation::clone() const
{
    return new TarnImageObservation(*this);
}

unsigned int TarnImageObservation::type() const
{
    return Tarn::ImageObservation;
}

JivMatrix<int> TarnImageObservation::roi() const
{
    return record()->roi;
}

JivMatrix<uchar> TarnImageObservation::roiMask() const
{
    return record()->roiMask;
}

int TarnImageObservation::roiType() const
{
    return record()->roiType;
}

QString TarnImageObservation::imageUri() const
{
    return record()->imageUri;
}

JivRectangle<int> TarnImageObservation::roiRectangle() const
{
    JivRectangle<int> rectangle;
    // The result is ignored on purpose of the interface: without a usable row the caller receives
    // a default-constructed rectangle.
    firstRectangle(record()->roi, &rectangle);
    return rectangle;
}

bool TarnImageObservation::hasRoi() const
{
    // In mask mode the answer is true whatever the rectangle matrix holds.
    return record()->roiType == MaskRoi || !record()->roi.isEmpty();
}

bool TarnImageObservation::hasFullRoi() const
{
    JivRectangle<int> rectangle;
    // Without a rectangle nothing is singled out, so the whole picture counts as the region. An
    // observation with no ROI therefore gives false from hasRoi() and true here.
    if (!firstRectangle(record()->roi, &rectangle))
        return true;
    // Only the first rectangle is compared and the mask is left out, so a mask whose rectangle
    // spans the picture also gives true.
    return rectangle == JivRectangle<int>(0, 0, width(), length());
}

JivRectangle<double> TarnImageObservation::mmRoiLocation(unsigned int yOffset) const
{
    JivRectangle<int> roi;
    if (!firstRectangle(record()->roi, &roi))
        return mmLocation(yOffset);
    const Data* r = record();
    // Sums in integers as the rows are counted (the row difference wraps like mmLocation's).
    const qint64 column = qint64(r->x) + roi.x;
    // With y 100, an offset of 40 and an ROI row of 5, the row is 65; at a y resolution of 0.5 the
    // rectangle starts at 32.5.
    const unsigned int row = r->y - yOffset + unsigned(roi.y);
    return JivRectangle<double>(double(column) * r->xResolution, double(row) * r->yResolution,
                                roi.width * r->xResolution, roi.height * r->yResolution);
}

QString TarnImageObservation::relativePath() const
{
    const Tarn::ProductId id = productId();
    return QStringLiteral("%1/%2/").arg(Tarn::toDateTime(id).toString(QStringLiteral("yyMM")), Tarn::toString(id));
}

QString TarnImageObservation::relativeFileName() const
{
    const Tarn::ProductId id = productId();
    // The parts are year and month in two digits each, the product id, and the index as file name,
    // so index 7 ends in "/7.png". readRemoteImage() appends this to the stored address, so a
    // change here also changes where pictures are looked for.
    return QStringLiteral("%1/%2/%3.png")
        .arg(Tarn::toDateTime(id).toString(QStringLiteral("yyMM")), Tarn::toString(id), QString::number(index()));
}

JivVariant TarnImageObservation::image() const
{
    // The picture is loaded on first use, so this const getter can block on the network and
    // replace the stored image.
    readRemoteImage();
    return record()->image;
}

bool TarnImageObservation::hasPendingImage() const
{
    // This is the exact opposite of the early return in readRemoteImage(); the two conditions have
    // to change together.
    return !record()->imageUri.isEmpty() && !record()->image.isValid();
}

void TarnImageObservation::readRemoteImage() const
{
    if (record()->imageUri.isEmpty() || record()->image.isValid())
        return;
    const QString address = record()->imageUri + relativeFileName();
    try {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        JivNetwork::readFile(address, &buffer, maxImageFileBytes, nullptr, JivMimeHeader(), nullptr, 1);
        // Writing leaves the buffer's position at the end, while the decoder has to start at the
        // first byte.
        buffer.seek(0);
        QImageReader reader(&buffer, "png");
        QImage picture = reader.read();
        if (picture.isNull()) {
            logCritical(QCoreApplication::translate("TarnImageObservation", "Could not decode %1.").arg(address));
            return;
        }
        // The record is ours to replace here, const or not (the handle's record pointer
        // is mutable for exactly this).
        const_cast<TarnImageObservation*>(this)->setStoredPicture(picture);
    } catch (const JivException& failure) {
        // A JivException ends here, so callers see an invalid image instead. The address is still
        // set, which means that the next access tries again.
        logCritical(QCoreApplication::translate("TarnImageObservation", "Could not read %1: %2").arg(address, failure.message()));
    }
}

void TarnImageObservation::setStoredPicture(QImage picture)
{
    if (picture.isNull())
        return;
    // The alpha channel has to be read before the conversion, because the grey matrix stored below
    // has no place for it.
    if (picture.format() == QImage::Format_ARGB32)
        setRoiMask(picture);
    Jiv::convertToGray(picture);
    JivQImage<uchar>* wrapper = JivQImage<uchar>::create(picture);
    const JivMatrix<uchar> pixels = wrapper->matrix();
    delete wrapper;
    setImage(JivVariant(pixels));
}

void TarnImageObservation::setImage(const JivVariant& image)
{
    // Copied first in case the argument refers to this record's own image, which detaching or the
    // assignment could replace.
    const JivVariant value = image;
    Data* r = detachedDataAs<Data>();
    r->image = value;
    // The stored value supersedes the address, so readRemoteImage() has nothing left to fetch.
    // This also applies when the new image is invalid.
    r->imageUri.clear();
    if (const JivTypelessMatrix* m = isMatrix(value) ? value.typelessMatrix() : nullptr) {
        r->width = m->columns();
        r->length = m->rows();
    }
}

void TarnImageObservation::setImageUri(const QString& uri)
{
    const QString value = uri;
    // A valid image already held is kept and takes precedence: the new address is not read while
    // that image is there.
    detachedDataAs<Data>()->imageUri = value;
}

void TarnImageObservation::storeRoi(const JivMatrix<int>& roi)
{
    Data* r = detachedDataAs<Data>();
    r->roi = roi;
    // A mask survives only a move of its rectangle. One with 10 rows and 20 columns stays after
    // setRoi(5, 5, 20, 10), but setRoi(5, 5, 21, 10) drops it and returns to rectangle mode, since
    // its pixels would no longer cover the region.
    const bool fitsMask = roi.rows() == 1 && roi.columns() == 4 && roi.at(0, 2) == r->roiMask.columns()
                          && roi.at(0, 3) == r->roiMask.rows();
    if (!fitsMask) {
        r->roiType = RectangleRoi;
        r->roiMask = JivMatrix<uchar>();
    }
}

void TarnImageObservation::setRoi(const JivMatrix<int>& roi)
{
    storeRoi(roi);
}

void TarnImageObservation::setRoi(int x, int y, int width, int height)
{
    storeRoi(JivMatrix<int>(1, 4, {x, y, width, height}));
}

void TarnImageObservation::setRoi(const JivRectangle<int>& rectangle)
{
    setRoi(rectangle.x, rectangle.y, rectangle.width, rectangle.height);
}

void TarnImageObservation::setRoiMask(const JivMatrix<uchar>& mask)
{
    Data* r = detachedDataAs<Data>();
    r->roiMask = mask;
    // An empty mask switches back to rectangle mode and leaves the rectangles as they are.
    if (mask.isEmpty()) {
        r->roiType = RectangleRoi;
        return;
    }
    r->roiType = MaskRoi;
    const JivMatrix<int>& roi = r->roi;
    const bool fitsMask = roi.rows() == 1 && roi.columns() == 4 && roi.at(0, 2) == mask.columns()
                          && roi.at(0, 3) == mask.rows();
    // A mask needs exactly one rectangle of its own size. If there is none, the mask is laid at
    // the picture's origin, and a caller who wants it elsewhere sets the ROI afterwards.
    if (!fitsMask)
        r->roi = JivMatrix<int>(1, 4, {0, 0, mask.columns(), mask.rows()});
}

// Derives mask and ROI from transparency: the first pass finds the bounding box of the pixels that
// are not fully opaque, and the second copies their inverted alpha.
void TarnImageObservation::setRoiMask(const QImage& picture)
{
    // One pass over the alpha channel; ARGB32 rows are read directly, other formats
    // through QImage::pixel (which gives 255 for formats without alpha).
    const bool direct = picture.format() == QImage::Format_ARGB32;
    auto alphaAt = [&picture, direct](int x, int y) {
        return direct ? qAlpha(reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x]) : qAlpha(picture.pixel(x, y));
    };
    // left starts past the last column and right before the first, so the first pixel found sets
    // both.
    int top = -1, bottom = -1, left = picture.width(), right = -1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (alphaAt(x, y) == 255)
                continue;
            if (top < 0)
                top = y;
            bottom = y;
            left = qMin(left, x);
            right = qMax(right, x);
        }
    }
    // A fully opaque picture describes no region, so the present ROI and mask stay.
    if (top < 0)
        return;

    // Both bounds are inclusive, hence the added 1: rows 3 to 5 give three mask rows.
    JivMatrix<uchar> mask(bottom - top + 1, right - left + 1, Jiv::Uninitialized);
    for (int row = 0; row < mask.rows(); ++row) {
        uchar* out = mask.row(row);
        // Alpha 0 becomes 255 and alpha 200 becomes 55; opaque pixels inside the box become 0.
        // colorPicture() reverses this.
        for (int column = 0; column < mask.columns(); ++column)
            out[column] = uchar(255 - alphaAt(left + column, top + row));
    }
    // This call may lay the mask at the origin. setRoi() then moves the rectangle to its real
    // place and keeps the mask, because the sizes agree.
    setRoiMask(mask);
    setRoi(left, top, mask.columns(), mask.rows());
}

// Replaces the image by a matrix with newly filled storage. Pixel has to be the element type of
// the stored matrix, which the switch in detachImage() takes care of.
template<class Pixel>
void TarnImageObservation::cloneImage()
{
    Data* r = detachedDataAs<Data>();
    const JivMatrix<Pixel> source = r->image.value<JivMatrix<Pixel>>();
    JivMatrix<Pixel> copy(source.rows(), source.columns(), Jiv::Uninitialized);
    // A matrix without columns holds no pixel, however many rows it claims.
    for (int row = 0; row < source.rows() && source.columns() > 0; ++row)
        std::copy_n(source.constRow(row), source.columns(), copy.row(row));
    r->image = JivVariant(copy);
}

void TarnImageObservation::detachImage()
{
    // Separates the record first; the cases then copy the pixels as well, so that writing to them
    // does not reach a picture held elsewhere.
    detach();
    switch (record()->image.type()) {
    case JivVariant::IntMatrix: cloneImage<int>(); break;
    case JivVariant::UCharMatrix: cloneImage<uchar>(); break;
    case JivVariant::FloatMatrix: cloneImage<float>(); break;
    case JivVariant::ColorUCharMatrix: cloneImage<JivColor<uchar>>(); break;
    case JivVariant::Color4UCharMatrix: cloneImage<JivColor4<uchar>>(); break;
    case JivVariant::ColorUShortMatrix: cloneImage<JivColor<ushort>>(); break;
    case JivVariant::ColorFloatMatrix: cloneImage<JivColor<float>>(); break;
    // Other types, an invalid image among them, are left as they are.
    default: break;
    }
}

// Marks the region in target, where x and y give the position of the picture's origin. Rectangles
// are filled with 1, while a mask is combined with what target already holds.
void TarnImageObservation::drawRoiMask(JivMatrix<uchar>& target, int x, int y) const
{
    const Data* r = record();
    // The views below write into target's storage, so target needs storage of its own first;
    // otherwise matrices sharing it would change too.
    target.detach();
    if (r->roiType == RectangleRoi) {
        // Every rectangle is cut (and so checked) before the first is drawn.
        std::vector<JivMatrix<uchar>> views;
        if (r->roi.columns() >= 4) {
            views.reserve(size_t(r->roi.rows()));
            for (int row = 0; row < r->roi.rows(); ++row) {
                const int* roi = r->roi.constRow(row);
                // ROI columns are x, y, width, height, but a view takes row before column. With y
                // 50 and the ROI 4, 10, 30, 20, it starts at row 60 and column x + 4, 20 rows high
                // and 30 columns wide.
                views.push_back(subRectangle(target, qint64(y) + roi[1], qint64(x) + roi[0], roi[3], roi[2]));
            }
        }
        for (JivMatrix<uchar>& view : views)
            view.fill(1);
        return;
    }
    JivRectangle<int> roi;
    if (!firstRectangle(r->roi, &roi)) {
        // With neither rectangle nor mask there is nothing to draw, but a mask without a rectangle
        // has no position and counts as an error.
        if (r->roiMask.isEmpty())
            return;
        throwSizeMismatch();
    }
    JivMatrix<uchar> view = subRectangle(target, qint64(y) + roi.y, qint64(x) + roi.x, roi.height, roi.width);
    if (view.rows() != r->roiMask.rows() || view.columns() != r->roiMask.columns())
        throwSizeMismatch();
    view.orFrom(r->roiMask);
}

// Spreads each grey value over three equal colour channels with full opacity, then lowers the
// alpha inside the ROI if a mask is wanted and present.
JivMatrix<JivColor4<uchar>> TarnImageObservation::colorPicture(const JivMatrix<uchar>& grey, bool withMask) const
{
    if (grey.isEmpty())
        return JivMatrix<JivColor4<uchar>>();
    JivMatrix<JivColor4<uchar>> picture(grey.rows(), grey.columns(), Jiv::Uninitialized);
    for (int row = 0; row < grey.rows(); ++row) {
        const uchar* in = grey.constRow(row);
        JivColor4<uchar>* out = picture.row(row);
        for (int column = 0; column < grey.columns(); ++column)
            out[column] = JivColor4<uchar>(in[column], in[column], in[column], 255);
    }
    const Data* r = record();
    if (!withMask || r->roiMask.isEmpty())
        return picture;

    JivRectangle<int> roi;
    if (!firstRectangle(r->roi, &roi))
        throwSizeMismatch();
    // The view refers to the pixels of picture, so alpha values set through it appear in the
    // returned matrix.
    JivMatrix<JivColor4<uchar>> view = subRectangle(picture, roi.y, roi.x, roi.height, roi.width);
    if (view.rows() != r->roiMask.rows() || view.columns() != r->roiMask.columns())
        throwSizeMismatch();
    // A mask value of 255 gives alpha 0 and 55 gives 200; pixels outside the rectangle keep 255.
    for (int row = 0; row < view.rows(); ++row) {
        const uchar* mask = r->roiMask.constRow(row);
        JivColor4<uchar>* out = view.row(row);
        for (int column = 0; column < view.columns(); ++column)
            out[column].a = uchar(255 - mask[column]);
    }
    return picture;
}

// Uses the image already in the record and does not fetch one. toQImage(bool) loads it and checks
// its type before calling this.
template<>
TARNCORE_EXPORT QImage TarnImageObservation::toQImage<uchar, QImage>(bool withMask) const
{
    return TarnCore::toQImage<QImage>(colorPicture(record()->image.value<JivMatrix<uchar>>(), withMask));
}

template<>
TARNCORE_EXPORT QImage* TarnImageObservation::toQImage<uchar, QImage*>(bool withMask) const
{
    return TarnCore::toQImage<QImage*>(colorPicture(record()->image.value<JivMatrix<uchar>>(), withMask));
}

QImage TarnImageObservation::toQImage(bool withMask) const
{
    readRemoteImage();
    // Only uchar matrices are converted. A picture that could not be fetched is still invalid and
    // ends here too.
    if (image().type() != JivVariant::UCharMatrix)
        return QImage();
    return toQImage<uchar, QImage>(withMask);
}

QImage* TarnImageObservation::toQImagePtr(bool withMask) const
{
    readRemoteImage();
    // Refuses the same images as toQImage(), with a null pointer in place of a null QImage.
    if (image().type() != JivVariant::UCharMatrix)
        return nullptr;
    return toQImage<uchar, QImage*>(withMask);
}

void TarnImageObservation::serialize(JivGenericOutputArchive& archive, unsigned int) const
{
    // The version argument is ignored; the layout of the body is left to TarnObservationArchive.
    TarnObservationArchive::saveBody(archive, *this);
}
