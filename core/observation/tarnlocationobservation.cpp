/*
 * Extends the row position to a rectangle: x and width across the web, row and length along it,
 * all held in pixels in one record shared with the base class. The constructors build that record
 * and pass it up; getters read it, and setters fetch it through detachedDataAs() before writing.
 * Millimetre values are computed on each call from the pixels and two resolutions, so changing a
 * resolution changes them but leaves the pixels alone. Set the resolutions before using a
 * millimetre setter.
 */
#include "core/observation/tarnlocationobservation.h"

#include "core/tarnrounding.h"

TarnLocationObservation::Data::Data(int left, unsigned int top, int w, int l)
    : TarnLengthObservation::Data(top), x(left), width(w), length(l)
{
}

TarnLocationObservation::Data::Data(const Data& other) = default;
TarnLocationObservation::Data::~Data() = default;

// Copies the whole record; without this override, cloning through a base pointer would keep only
// the row part and lose x, width and length.
TarnLocationObservation::Data* TarnLocationObservation::Data::clone() const
{
    return new Data(*this);
}

void TarnLocationObservation::Data::assignFrom(const Data& other)
{
    TarnLengthObservation::Data::assignFrom(other);
    xResolution = other.xResolution;
    x = other.x;
    width = other.width;
    length = other.length;
}

namespace {

// The first four elements of the first row; the fields a short matrix lacks stay unset.
TarnLocationObservation::Data* fromMatrix(const JivMatrix<int>& m)
{
    // The row and column checks run before at(), so an empty matrix is accepted. A single row {10,
    // 20} gives x 10, row 20, and -1 for both width and length.
    auto element = [&m](int column, int fallback) { return m.rows() > 0 && m.columns() > column ? m.at(0, column) : fallback; };
    return new TarnLocationObservation::Data(element(0, -1), unsigned(element(1, 0)), element(2, -1), element(3, -1));
}

} // namespace

TarnLocationObservation::TarnLocationObservation() : TarnLengthObservation(new Data) {}

TarnLocationObservation::TarnLocationObservation(unsigned int y) : TarnLengthObservation(new Data(-1, y)) {}

TarnLocationObservation::TarnLocationObservation(int x, unsigned int y) : TarnLengthObservation(new Data(x, y)) {}

TarnLocationObservation::TarnLocationObservation(int x, unsigned int y, int width, int length)
    : TarnLengthObservation(new Data(x, y, width, length))
{
}

TarnLocationObservation::TarnLocationObservation(const JivMatrix<int>& location)
    : TarnLengthObservation(fromMatrix(location))
{
}

TarnLocationObservation::TarnLocationObservation(Data* data) : TarnLengthObservation(data ? data : new Data) {}

TarnLocationObservation::TarnLocationObservation(const TarnLocationObservation& other)
    : TarnLengthObservation(kindRecord<Data>(other, Tarn::LocationObservation))
{
}

TarnLocationObservation& TarnLocationObservation::operator=(const TarnLocationObservation& other)
{
    assignKind<Data>(other, Tarn::LocationObservation);
    return *this;
}

TarnLocationObservation::~TarnLocationObservation() = default;

int TarnLocationObservation::bytesReserved() const
{
    return 88;
}

TarnObservation* TarnLocationObservation::clone() const
{
    return new TarnLocationObservation(*this);
}

unsigned int TarnLocationObservation::type() const
{
    return Tarn::LocationObservation;
}

int TarnLocationObservation::x() const
{
    return record()->x;
}

int TarnLocationObservation::width() const
{
    return record()->width;
}

int TarnLocationObservation::length() const
{
    return record()->length;
}

double TarnLocationObservation::xResolution() const
{
    return record()->xResolution;
}

JivRectangle<int> TarnLocationObservation::location() const
{
    const Data* r = record();
    // The row is unsigned in the record but signed in the rectangle: row 4294967295 comes out as
    // -1. setLocation() with a rectangle casts it back, so the round trip keeps the row.
    return JivRectangle<int>(r->x, int(r->y), r->width, r->length);
}

JivMatrix<int> TarnLocationObservation::locationMatrix() const
{
    const Data* r = record();
    return JivMatrix<int>(1, 4, {r->x, int(r->y), r->width, r->length});
}

// 65536 by 65536 gives 0, and a width and length of -1 each give 1, so the result alone does not
// show that the sides are valid.
int TarnLocationObservation::size() const
{
    // Wraps like the int product it always was; computed unsigned to stay defined.
    return int(unsigned(record()->width) * unsigned(record()->length));
}

double TarnLocationObservation::mmX() const
{
    return record()->x * record()->xResolution;
}

double TarnLocationObservation::mmWidth() const
{
    return record()->width * record()->xResolution;
}

// Length runs along the web, so it is scaled by the inherited yResolution, while x and width use
// xResolution.
double TarnLocationObservation::mmLength() const
{
    return record()->length * record()->yResolution;
}

int TarnLocationObservation::mmSize() const
{
    // Starts from size(), so an area that wrapped there stays wrong here. The fraction is dropped
    // last: 3 by 5 pixels at 0.5 mm each way are 3.75 and give 3.
    return Tarn::truncateToInt(double(size()) * record()->xResolution * record()->yResolution);
}

JivRectangle<double> TarnLocationObservation::mmLocation(unsigned int yOffset) const
{
    const Data* r = record();
    // The offset is subtracted in whole rows before scaling: row 100 with offset 40 at 0.5 mm
    // gives 30.0. The subtraction is unsigned, so yOffset must not exceed the row; row 5 with
    // offset 6 would become 4294967295 rows.
    return JivRectangle<double>(r->x * r->xResolution, double(unsigned(r->y - yOffset)) * r->yResolution,
                                r->width * r->xResolution, r->length * r->yResolution);
}

void TarnLocationObservation::setX(int x)
{
    detachedDataAs<Data>()->x = x;
}

void TarnLocationObservation::setWidth(int width)
{
    detachedDataAs<Data>()->width = width;
}

void TarnLocationObservation::setLength(int length)
{
    detachedDataAs<Data>()->length = length;
}

void TarnLocationObservation::setXResolution(double resolution)
{
    detachedDataAs<Data>()->xResolution = resolution;
}

void TarnLocationObservation::setLocation(int x, unsigned int y)
{
    Data* r = detachedDataAs<Data>();
    r->x = x;
    r->y = y;
}

void TarnLocationObservation::setLocation(int x, unsigned int y, int width, int length)
{
    Data* r = detachedDataAs<Data>();
    r->x = x;
    r->y = y;
    r->width = width;
    r->length = length;
}

void TarnLocationObservation::setLocation(const JivRectangle<int>& rectangle)
{
    // A negative y wraps to a large row, the reverse of the cast in location().
    setLocation(rectangle.x, unsigned(rectangle.y), rectangle.width, rectangle.height);
}

void TarnLocationObservation::setLocation(const JivMatrix<int>& location)
{
    // Only the elements the matrix has; a short matrix leaves the other fields as they are.
    Data* r = detachedDataAs<Data>();
    if (location.rows() == 0)
        return;
    // Each field is guarded by its own column count. A row {7, 9} moves the rectangle and keeps
    // its size, whereas the constructor taking a matrix would set width and length to -1.
    const int columns = location.columns();
    if (columns > 0)
        r->x = location.at(0, 0);
    if (columns > 1)
        r->y = unsigned(location.at(0, 1));
    if (columns > 2)
        r->width = location.at(0, 2);
    if (columns > 3)
        r->length = location.at(0, 3);
}

void TarnLocationObservation::setMmX(double mm)
{
    // Drops the fraction, as do the width and length setters below: 5 mm at 2 mm per pixel is 2.5
    // and gives 2, where setMmLocation() gives 3.
    const int value = Tarn::truncateToInt(mm / xResolution());
    detachedDataAs<Data>()->x = value;
}

void TarnLocationObservation::setMmWidth(double mm)
{
    const int value = Tarn::truncateToInt(mm / xResolution());
    detachedDataAs<Data>()->width = value;
}

void TarnLocationObservation::setMmLength(double mm)
{
    // Divides by the resolution along the web, matching mmLength().
    const int value = Tarn::truncateToInt(mm / yResolution());
    detachedDataAs<Data>()->length = value;
}

void TarnLocationObservation::setMmLocation(const JivRectangle<double>& rectangle)
{
    auto rounded = [](double quotient) {
        // The rounded value is 64 bits wide and is clamped before the cast, so an oversized
        // quotient ends at the nearest int limit instead of wrapping.
        return int(qBound<qint64>(qint64(INT_MIN), Tarn::roundHalfAwayFromZero(quotient), qint64(INT_MAX)));
    };
    Data* r = detachedDataAs<Data>();
    r->x = rounded(rectangle.x / r->xResolution);
    // The row passes through the same int clamp, so it cannot go above 2147483647 from a positive
    // quotient, unlike setMmY(). A quotient of -1 becomes row 4294967295, which location() shows
    // as -1 again.
    r->y = unsigned(rounded(rectangle.y / r->yResolution));
    r->width = rounded(rectangle.width / r->xResolution);
    r->length = rounded(rectangle.height / r->yResolution);
}
