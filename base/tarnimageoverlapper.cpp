#include "base/tarnimageoverlapper.h"

#include "platform/core/jiverrormessages.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "platform/keel/jivoutputsocket.h"
#include "core/tarn.h"

#include <algorithm>
#include <limits>

namespace {
[[noreturn]] void throwSizeMismatch()
{
    throw JivInvalidArgumentException(Jiv::sizeMismatchErrorMessage(), QString());
}
} // namespace

TarnImageOverlapper::TarnImageOverlapper(QObject* parent)
    : JivDefaultOperation(parent)
{
    addSocket(new JivInputSocket(QStringLiteral("image")));
    addSocket(new JivOutputSocket(QStringLiteral("image")));
}

// Members go in reverse order of declaration: the work buffer, then the current and the
// previous frame, then the base.
TarnImageOverlapper::~TarnImageOverlapper() = default;

JIV_DEFINE_META_OBJECT(TarnImageOverlapper, "TarnImageOverlapper", 0)

void TarnImageOverlapper::check(bool reset)
{
    JivDefaultOperation::check(reset);
    if (reset)
        _firstFrame = true;
    _workBuffer = JivTypelessMatrix();
    _nextSlot = 0;
}

int TarnImageOverlapper::ringSlots(std::size_t pixelBytes) const
{
    // Enough slots that the copy of the previous frame at each start of a ring is rare,
    // few enough that one held window (a defect image is a view of it, and may wait long
    // for the image writer) does not keep much memory alive: four 4 MB frames.
    constexpr qint64 ringBytes = qint64(16) * 1024 * 1024;
    constexpr int maximumSlots = 8;
    const qint64 frameBytes = qint64(_frameRows) * _frameColumns * qint64(pixelBytes);
    const qint64 count = std::clamp<qint64>(ringBytes / std::max<qint64>(frameBytes, 1), 2, maximumSlots);
    // The ring's rows must fit an int (frames that tall cannot be had anyway).
    return int(std::min<qint64>(count, std::numeric_limits<int>::max() / std::max(_frameRows, 1)));
}

void TarnImageOverlapper::process()
{
    JivInputSocket* input = inputAt(0);
    const JivVariant object = input->firstObject();
    if (object.type() != Tarn::ImageObservation)
        throw JivExecutionException(JivKeel::unknownTypeErrorMessage(input), QString());

    const TarnImageObservation observation = object.value<TarnImageObservation>();
    if (observation.hasRoi()) {
        emitObject(object, 0);
        return;
    }

    const JivVariant image = observation.image();
    switch (image.type()) {
    case JivVariant::IntMatrix:
        operateImage<int>(observation, image);
        break;
    case JivVariant::UCharMatrix:
        operateImage<unsigned char>(observation, image);
        break;
    case JivVariant::FloatMatrix:
        operateImage<float>(observation, image);
        break;
    case JivVariant::ColorUCharMatrix:
        operateImage<JivColor<unsigned char>>(observation, image);
        break;
    case JivVariant::Color4UCharMatrix:
        operateImage<JivColor4<unsigned char>>(observation, image);
        break;
    case JivVariant::ColorUShortMatrix:
        operateImage<JivColor<unsigned short>>(observation, image);
        break;
    case JivVariant::ColorFloatMatrix:
        operateImage<JivColor<float>>(observation, image);
        break;
    default:
        throw JivExecutionException(tr("Unrecognized image type (0x%1) in observation.").arg(image.type(), 0, 16),
                                    QString());
    }
}

template<class T>
void TarnImageOverlapper::operateImage(const TarnImageObservation& observation, const JivVariant& image)
{
    const JivMatrix<T> frame = image.value<JivMatrix<T>>();

    if (_firstFrame) {
        // With fewer than three rows the step would be 0 and no window would ever
        // leave the frame.
        if (frame.rows() < 3)
            throwSizeMismatch();
        _frameRows = frame.rows();
        _frameColumns = frame.columns();
        _pixelType = image.type();
        _step = _frameRows / 3;
        _carry = 0;
        _firstFrame = false;
        _current = observation;
        _previous = observation;
        return;
    }

    // The geometry holds until the next reset: another size would be read beyond the
    // frame's memory or leave part of the material out.
    if (image.type() != _pixelType || frame.rows() != _frameRows || frame.columns() != _frameColumns)
        throwSizeMismatch();

    const JivMatrix<T> previous = _previous.image().template value<JivMatrix<T>>();
    if (previous.rows() != _frameRows || previous.columns() != _frameColumns)
        throwSizeMismatch();

    // Frames that lie back to back in memory (slots of a camera's frame ring) already
    // form the two-frame image.
    const JivMatrix<T> adjacent = JivMatrix<T>::fromTypeless(JivTypelessMatrix::joinRows(previous, frame));
    if (!adjacent.isEmpty()) {
        _nextSlot = 0;
        _current = observation;
        sendOverlappedImages(adjacent);
        _previous = _current;
        return;
    }

    // The work buffer is a ring of frame slots, each frame copied once into the slot
    // behind the previous one, so that the two lie back to back. Slots that emitted
    // windows show are never written again; once the ring is full the next frame starts
    // over in a fresh buffer (or in the same one, when nobody holds a window of it).
    const int slotCount = _workBuffer.isEmpty() ? 0 : _workBuffer.rows() / _frameRows;
    if (_workBuffer.elementSize() != int(sizeof(T)) || _nextSlot < 1 || _nextSlot >= slotCount) {
        if (_workBuffer.isEmpty() || _workBuffer.isShared() || _workBuffer.elementSize() != int(sizeof(T)))
            _workBuffer = JivMatrix<T>(ringSlots(sizeof(T)) * _frameRows, _frameColumns, Jiv::Uninitialized);
        JivMatrix<T>::fromTypeless(_workBuffer).createReference(0, 0, _frameRows, _frameColumns).copyFrom(previous);
        _nextSlot = 1;
    }
    const JivMatrix<T> ring = JivMatrix<T>::fromTypeless(_workBuffer);
    ring.createReference(_nextSlot * _frameRows, 0, _frameRows, _frameColumns).copyFrom(frame);
    const JivMatrix<T> frames = ring.createReference((_nextSlot - 1) * _frameRows, 0, 2 * _frameRows, _frameColumns);
    ++_nextSlot;

    _current = observation;
    sendOverlappedImages(frames);
    _previous = _current;
}

template<class T>
void TarnImageOverlapper::sendOverlappedImages(const JivMatrix<T>& frames)
{
    TarnImageObservation window(_previous);
    const unsigned int y0 = window.y();
    int offset = _carry;
    while (offset < _frameRows) {
        window.setY(y0 + unsigned(offset));
        window.setImage(JivVariant(frames.createReference(offset, 0, _frameRows, _frameColumns)));
        window.setRoi(0, _step, _frameColumns, _step);
        emitObject(JivVariant::fromValue(window, Tarn::ImageObservation), 0);
        offset += _step;
    }
    _carry = offset - _frameRows;
}
