/*
 * Splits an observation into its data entries and its geometry and emits each part on its own
 * output. process() masks the type id, compares it with _observationType and calls the unpack()
 * overload of that family. The specific overloads normally call the more general one first, so
 * data leaves first, then row, location, image and ROI; an image observation whose mask ROI is
 * smaller than its location takes a separate path. createOutputs() must keep sockets and _mask in
 * step with _observationType, because emitOn() looks sockets up by name without a null test.
 */
#include "base/tarnobservationunpacker.h"

#include "platform/core/jiverrormessages.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "platform/keel/jivoutputsocket.h"

namespace {

// Must cover the geometry sockets that createOutputs() adds: a name left out would survive a type
// change and could then be added a second time.
const char* const geometryOutputs[] = {"length", "location", "image", "roi"};

[[noreturn]] void throwSizeMismatch()
{
    throw JivInvalidArgumentException(Jiv::sizeMismatchErrorMessage(), QString());
}

// The first ROI rectangle resolved against a rows x columns matrix by the negative-value
// rule (x, then y, then width and height from the resolved corner); false when it does
// not lie inside.
bool resolveRectangle(const JivMatrix<int>& roi, int rows, int columns, JivRectangle<int>* rectangle)
{
    if (roi.rows() < 1 || roi.columns() < 4)
        return false;
    // Held in 64 bits so that the sums cannot overflow: x 2147483647 with width 10 gives
    // 2147483657, which fails the range test instead of exceeding int.
    qint64 x = roi.at(0, 0), y = roi.at(0, 1), width = roi.at(0, 2), height = roi.at(0, 3);
    if (x < 0)
        x += columns;
    if (y < 0)
        y += rows;
    // Counts from the resolved x, so -1 reaches exactly to the right edge: with 100 columns, x -20
    // becomes 80 and width -1 becomes -1 + 1 + 100 - 80 = 20. Width -5 gives 16.
    if (width < 0)
        width += 1 + qint64(columns) - x;
    if (height < 0)
        height += 1 + qint64(rows) - y;
    // Empty rectangles pass, even at x equal to columns. Values that pass lie between 0 and the
    // matrix size, so narrowing them to int loses nothing.
    if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > columns || y + height > rows)
        return false;
    *rectangle = JivRectangle<int>(int(x), int(y), int(width), int(height));
    return true;
}

} // namespace

JIV_DEFINE_META_OBJECT(TarnObservationUnpacker, "TarnObservationUnpacker", 0)

TarnObservationUnpacker::TarnObservationUnpacker()
{
    addSocket(new JivInputSocket(QStringLiteral("observation")));
    addSocket(new JivOutputSocket(QStringLiteral("rolename")));
    addSocket(new JivOutputSocket(QStringLiteral("value")));
    createOutputs();
}

TarnObservationUnpacker::~TarnObservationUnpacker() = default;

void TarnObservationUnpacker::setObservationType(Tarn::ObservationType type)
{
    if (type == _observationType)
        return;
    _observationType = type;
    createOutputs();
}

void TarnObservationUnpacker::createOutputs()
{
    // Drops the geometry outputs the new type still needs as well, so that adding them again
    // restores the order length, location, image, roi.
    for (const char* name : geometryOutputs) {
        if (JivOutputSocket* socket = output(QLatin1String(name))) {
            removeSocket(socket);
            delete socket;
        }
    }
    const quint32 type = quint32(_observationType);
    _mask = 0xfffffe00u;
    if (Tarn::isLengthObservationType(type)) {
        _mask = Tarn::firstLevelTypeMask;
        addSocket(new JivOutputSocket(QStringLiteral("length")));
    }
    if (Tarn::isLocationObservationType(type)) {
        _mask = Tarn::secondLevelTypeMask;
        addSocket(new JivOutputSocket(QStringLiteral("location")));
    }
    if (type == Tarn::ImageObservation) {
        _mask = 0xffffffffu;
        addSocket(new JivOutputSocket(QStringLiteral("image")));
        addSocket(new JivOutputSocket(QStringLiteral("roi")));
    }
}

void TarnObservationUnpacker::check(bool reset)
{
    JivDefaultOperation::check(reset);
    _dataOutputs = output(QStringLiteral("rolename"))->isConnected() || output(QStringLiteral("value"))->isConnected();
    // unpack() sends the default when the role is missing, so an unset default would put an
    // invalid object on "value".
    if (_dataRole != -1 && !_defaultValue.isValid())
        throw JivExecutionException(tr("If dataRole is set, the default value must also be set."), QString());
}

QString TarnObservationUnpacker::roleName(int role)
{
    if (const char* name = Tarn::observationRoleName(role))
        return QString::fromLatin1(name);
    return QStringLiteral("user data %1").arg(role);
}

void TarnObservationUnpacker::emitOn(const char* name, const JivVariant& value)
{
    output(QLatin1String(name))->emitObject(value);
}

void TarnObservationUnpacker::process()
{
    const JivVariant object = readInput(0);
    const quint32 masked = object.type() & _mask;
    // Objects that are not observations never match, whatever observationType holds.
    const TarnObservation* observation = TarnObservation::fromVariant(object);
    if (!observation || !Tarn::isObservationType(object.type()) || masked != quint32(_observationType)) {
        if (_ignoreOtherTypes)
            return;
        throw JivExecutionException(JivKeel::unknownTypeErrorMessage(inputAt(0)), QString());
    }
    // Tested from specific to general, because an image id also counts as a location and a length
    // type. The casts rely on the match above: masked equals _observationType, so the object
    // belongs to that family.
    if (masked == Tarn::ImageObservation)
        unpack(*static_cast<const TarnImageObservation*>(observation));
    else if (Tarn::isLocationObservationType(masked))
        unpack(*static_cast<const TarnLocationObservation*>(observation));
    else if (Tarn::isLengthObservationType(masked))
        unpack(*static_cast<const TarnLengthObservation*>(observation));
    else
        unpack(*observation);
}

void TarnObservationUnpacker::unpack(const TarnObservation& observation)
{
    if (!_dataOutputs)
        return;
    JivOutputSocket* values = output(QStringLiteral("value"));
    if (_dataRole != -1) {
        const JivVariant value = observation.data(_dataRole);
        values->emitObject(value.isValid() ? value : _defaultValue);
        return;
    }
    JivOutputSocket* names = output(QStringLiteral("rolename"));
    // An empty map still opens and closes both groups. Names and values are sent in one loop, so
    // equal positions in the two groups belong together.
    names->startMany();
    values->startMany();
    for (auto entry = observation.begin(); entry != observation.end(); ++entry) {
        names->emitObject(JivVariant(roleName(entry.role())));
        values->emitObject(entry.value());
    }
    names->endMany();
    values->endMany();
}

void TarnObservationUnpacker::unpack(const TarnLengthObservation& observation)
{
    unpack(static_cast<const TarnObservation&>(observation));
    emitOn("length", JivVariant(observation.y()));
}

void TarnObservationUnpacker::unpack(const TarnLocationObservation& observation)
{
    unpack(static_cast<const TarnLengthObservation&>(observation));
    emitOn("location", JivVariant(observation.locationMatrix()));
}

void TarnObservationUnpacker::unpack(const TarnImageObservation& observation)
{
    if (observation.roiType() == TarnImageObservation::RectangleRoi) {
        unpack(static_cast<const TarnLocationObservation&>(observation));
        emitOn("image", observation.image());
        emitOn("roi", JivVariant(observation.roi()));
        return;
    }
    if (observation.hasFullRoi()) {
        unpack(static_cast<const TarnLocationObservation&>(observation));
        emitOn("image", observation.image());
        emitOn("roi", JivVariant(observation.roiMask()));
        return;
    }
    // Calls the plain overload directly, because the crop branch sends its own location; the
    // location overload would emit "location" a second time.
    unpack(static_cast<const TarnObservation&>(observation));
    const JivMatrix<int> roi = observation.roi();
    const JivMatrix<uchar> mask = observation.roiMask();
    const JivVariant image = observation.image();
    if (_cropImage) {
        // A rectangle outside the image is refused before "location" goes out; an image
        // of an unknown type is reported after it.
        JivRectangle<int> rectangle;
        const JivTypelessMatrix* pixels = image.typelessMatrix();
        if (pixels && !resolveRectangle(roi, pixels->rows(), pixels->columns(), &rectangle))
            throwSizeMismatch();
        JivMatrix<int> location = roi;
        // Detached before writing so that roi keeps its relative values, which emitCroppedImage()
        // still needs. With roi x 12 and observation x 300 the emitted x is 312; width and length
        // stay as in roi.
        location.detach();
        location(0, 0) = int(qint64(roi.at(0, 0)) + observation.x());
        location(0, 1) = int(qint64(roi.at(0, 1)) + qint64(observation.y()));
        emitOn("location", JivVariant(location));
        switch (image.type()) {
        case JivVariant::IntMatrix: emitCroppedImage<int>(image, roi); break;
        case JivVariant::UCharMatrix: emitCroppedImage<uchar>(image, roi); break;
        case JivVariant::FloatMatrix: emitCroppedImage<float>(image, roi); break;
        case JivVariant::ColorUCharMatrix: emitCroppedImage<JivColor<uchar>>(image, roi); break;
        case JivVariant::Color4UCharMatrix: emitCroppedImage<JivColor4<uchar>>(image, roi); break;
        case JivVariant::ColorUShortMatrix: emitCroppedImage<JivColor<ushort>>(image, roi); break;
        case JivVariant::ColorFloatMatrix: emitCroppedImage<JivColor<float>>(image, roi); break;
        default: throw JivExecutionException(tr("Unrecognized image type."), QString());
        }
        emitOn("roi", JivVariant(mask));
        return;
    }
    const int rows = qMax(observation.length(), 0);
    const int columns = qMax(observation.width(), 0);
    JivRectangle<int> rectangle;
    // The mask must have exactly the rectangle's size for the copy below: 20 wide and 10 high
    // needs 10 rows and 20 columns.
    if (!resolveRectangle(roi, rows, columns, &rectangle) || rectangle.height != mask.rows()
        || rectangle.width != mask.columns())
        throwSizeMismatch();
    JivMatrix<uchar> pasted(rows, columns);
    // The arguments are row, column, rows, columns, so y comes before x: a rectangle at x 5, y 2,
    // 20 wide and 10 high, fills rows 2 to 11 and columns 5 to 24.
    pasted.createReference(rectangle.y, rectangle.x, rectangle.height, rectangle.width).copyFrom(mask);
    emitOn("image", image);
    emitOn("roi", JivVariant(pasted));
}

template<class T>
void TarnObservationUnpacker::emitCroppedImage(const JivVariant& image, const JivMatrix<int>& roi)
{
    // The view shares the image's pixels; createReference applies the negative-value rule
    // and refuses a rectangle that does not lie inside.
    const JivMatrix<T> pixels = image.value<JivMatrix<T>>();
    // Guards the at() calls below. The crop branch has already tested the shape, but the method is
    // public and can be called directly.
    if (roi.rows() < 1 || roi.columns() < 4)
        throwSizeMismatch();
    emitOn("image", JivVariant(pixels.createReference(roi.at(0, 1), roi.at(0, 0), roi.at(0, 3), roi.at(0, 2))));
}

// The template body is not in the header, so other translation units can link only against the
// pixel types instantiated here.
template void TarnObservationUnpacker::emitCroppedImage<int>(const JivVariant&, const JivMatrix<int>&);
template void TarnObservationUnpacker::emitCroppedImage<uchar>(const JivVariant&, const JivMatrix<int>&);
template void TarnObservationUnpacker::emitCroppedImage<float>(const JivVariant&, const JivMatrix<int>&);
template void TarnObservationUnpacker::emitCroppedImage<JivColor<uchar>>(const JivVariant&, const JivMatrix<int>&);
template void TarnObservationUnpacker::emitCroppedImage<JivColor4<uchar>>(const JivVariant&, const JivMatrix<int>&);
template void TarnObservationUnpacker::emitCroppedImage<JivColor<ushort>>(const JivVariant&, const JivMatrix<int>&);
template void TarnObservationUnpacker::emitCroppedImage<JivColor<float>>(const JivVariant&, const JivMatrix<int>&);
