/*
 * Stores edge positions, margins and image width as pixel integers and derives widths and
 * millimetre values from them on each call. Millimetre setters divide by the resolution in force
 * at that moment and keep only the resulting pixels. The resolution must therefore be set before
 * them. A column of -1 marks a missing edge, and the width calculation chooses its reference
 * points by testing for it.
 */
#include "core/observation/tarnsideedgeobservation.h"

#include "core/tarnrounding.h"

#include <cmath>
#include <limits>

TarnSideEdgeObservation::Data::Data() = default;
TarnSideEdgeObservation::Data::Data(const Data& other) = default;
TarnSideEdgeObservation::Data::~Data() = default;

TarnSideEdgeObservation::Data* TarnSideEdgeObservation::Data::clone() const
{
    return new Data(*this);
}

// The resolution travels with the pixel fields, since the same columns would mean other
// millimetres under the target's old resolution.
void TarnSideEdgeObservation::Data::assignFrom(const Data& other)
{
    TarnLengthObservation::Data::assignFrom(other);
    xResolution = other.xResolution;
    left = other.left;
    right = other.right;
    imageWidth = other.imageWidth;
    leftSafetyMargin = other.leftSafetyMargin;
    rightSafetyMargin = other.rightSafetyMargin;
}

namespace {

// An edge in millimetres back to its column; NaN is the missing edge.
int edgeColumn(double mm, double resolution)
{
    // NaN is tested before the division so that a missing edge never reaches the rounding. At 2.0
    // mm per column, 5.0 mm gives 2.5 and is stored as column 3.
    return std::isnan(mm) ? -1 : Tarn::roundHalfUp(mm / resolution);
}

} // namespace

TarnSideEdgeObservation::TarnSideEdgeObservation() : TarnLengthObservation(new Data) {}

TarnSideEdgeObservation::TarnSideEdgeObservation(const TarnSideEdgeObservation& other)
    : TarnLengthObservation(kindRecord<Data>(other, Tarn::SideEdgeObservation))
{
}

TarnSideEdgeObservation& TarnSideEdgeObservation::operator=(const TarnSideEdgeObservation& other)
{
    assignKind<Data>(other, Tarn::SideEdgeObservation);
    return *this;
}

TarnSideEdgeObservation::~TarnSideEdgeObservation() = default;

int TarnSideEdgeObservation::bytesReserved() const
{
    return 96;
}

TarnObservation* TarnSideEdgeObservation::clone() const
{
    return new TarnSideEdgeObservation(*this);
}

unsigned int TarnSideEdgeObservation::type() const
{
    return Tarn::SideEdgeObservation;
}

int TarnSideEdgeObservation::left() const
{
    return record()->left;
}

int TarnSideEdgeObservation::right() const
{
    return record()->right;
}

int TarnSideEdgeObservation::imageWidth() const
{
    return record()->imageWidth;
}

int TarnSideEdgeObservation::leftSafetyMargin() const
{
    return record()->leftSafetyMargin;
}

int TarnSideEdgeObservation::rightSafetyMargin() const
{
    return record()->rightSafetyMargin;
}

double TarnSideEdgeObservation::xResolution() const
{
    return record()->xResolution;
}

void TarnSideEdgeObservation::setLeft(int left)
{
    detachedDataAs<Data>()->left = left;
}

void TarnSideEdgeObservation::setRight(int right)
{
    detachedDataAs<Data>()->right = right;
}

void TarnSideEdgeObservation::setImageWidth(int width)
{
    detachedDataAs<Data>()->imageWidth = width;
}

void TarnSideEdgeObservation::setLeftSafetyMargin(int margin)
{
    detachedDataAs<Data>()->leftSafetyMargin = margin;
}

void TarnSideEdgeObservation::setRightSafetyMargin(int margin)
{
    detachedDataAs<Data>()->rightSafetyMargin = margin;
}

void TarnSideEdgeObservation::setXResolution(double resolution)
{
    // Only the factor changes and the stored pixels stay: a left edge at column 100 reads 100 mm
    // at 1.0 and 50 mm once the resolution is 0.5.
    detachedDataAs<Data>()->xResolution = resolution;
}

namespace {

// Sums and differences of pixel fields wrap like the ints they are, without undefined
// behaviour for the values a damaged record may hold.
int wrapped(qint64 value)
{
    // Callers calculate in 64 bits and the low 32 bits are kept. For example, right 2147483647
    // minus left -2 is 2147483649, which wraps to -2147483647.
    return int(quint32(quint64(value)));
}

} // namespace

int TarnSideEdgeObservation::effectiveWidth() const
{
    const Data* r = record();
    // Left 100 and right 900 give 800. Only the exact value -1 counts as missing; other negative
    // columns take part in the subtraction.
    if (r->left != -1 && r->right != -1)
        return wrapped(qint64(r->right) - r->left);
    if (r->right != -1)
        return r->right;
    // This case depends on the image width having been set: left 100 in an image 1000 wide gives
    // 900, but with the default width of 0 it gives -100.
    if (r->left != -1)
        return wrapped(qint64(r->imageWidth) - r->left);
    return -1;
}

int TarnSideEdgeObservation::totalWidth() const
{
    // The first operand is widened so that the whole sum runs in 64 bits. With neither edge found,
    // the -1 is added like a number: margins of 10 and 10 give 19, so check left() and right() to
    // learn whether an edge exists.
    return wrapped(qint64(effectiveWidth()) + record()->rightSafetyMargin + record()->leftSafetyMargin);
}

double TarnSideEdgeObservation::mmEffectiveWidth() const
{
    // The -1 for no edges is scaled as well, giving -0.5 at a resolution of 0.5; unlike mmLeft(),
    // this does not return NaN.
    return effectiveWidth() * record()->xResolution;
}

double TarnSideEdgeObservation::mmTotalWidth() const
{
    return totalWidth() * record()->xResolution;
}

double TarnSideEdgeObservation::mmLeft() const
{
    // The marker is tested on the raw column, because once scaled it would look like an ordinary
    // position just left of zero.
    return record()->left == -1 ? std::numeric_limits<double>::quiet_NaN() : record()->left * record()->xResolution;
}

double TarnSideEdgeObservation::mmRight() const
{
    return record()->right == -1 ? std::numeric_limits<double>::quiet_NaN() : record()->right * record()->xResolution;
}

double TarnSideEdgeObservation::mmImageWidth() const
{
    return record()->imageWidth * record()->xResolution;
}

double TarnSideEdgeObservation::mmLeftSafetyMargin() const
{
    return record()->leftSafetyMargin * record()->xResolution;
}

double TarnSideEdgeObservation::mmRightSafetyMargin() const
{
    return record()->rightSafetyMargin * record()->xResolution;
}

void TarnSideEdgeObservation::setMmLeft(double mm)
{
    const int column = edgeColumn(mm, xResolution());
    detachedDataAs<Data>()->left = column;
}

void TarnSideEdgeObservation::setMmRight(double mm)
{
    const int column = edgeColumn(mm, xResolution());
    detachedDataAs<Data>()->right = column;
}

void TarnSideEdgeObservation::setMmLeftSafetyMargin(double mm)
{
    // Margins have no missing value, so NaN gets no special case here. At 2.0 mm per column, 3.0
    // mm gives 1.5 and is stored as 2.
    const int margin = Tarn::roundHalfUp(mm / xResolution());
    detachedDataAs<Data>()->leftSafetyMargin = margin;
}

void TarnSideEdgeObservation::setMmRightSafetyMargin(double mm)
{
    const int margin = Tarn::roundHalfUp(mm / xResolution());
    detachedDataAs<Data>()->rightSafetyMargin = margin;
}

void TarnSideEdgeObservation::setMmImageWidth(double mm)
{
    // Truncation drops a partial column: 7.0 mm at 2.0 mm per column gives 3.5 and is stored as 3,
    // where the margin setters would store 4.
    const int width = Tarn::truncateToInt(mm / xResolution());
    detachedDataAs<Data>()->imageWidth = width;
}
