#include "base/tarnimageoverlapper.h"

#include "platform/core/jiverrormessages.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "platform/keel/jivoutputsocket.h"
#include "core/tarn.h"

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

    // An emitted window keeps the old buffer alive and must go on showing its pixels,
    // so a buffer still shared is left to its holders and a fresh one taken.
    if (_workBuffer.isEmpty() || _workBuffer.isShared() || _workBuffer.elementSize() != int(sizeof(T)))
        _workBuffer = JivMatrix<T>(2 * _frameRows, _frameColumns, Jiv::Uninitialized);
    const JivMatrix<T> frames = JivMatrix<T>::fromTypeless(_workBuffer);
    frames.createReference(0, 0, _frameRows, _frameColumns).copyFrom(previous);
    frames.createReference(_frameRows, 0, _frameRows, _frameColumns).copyFrom(frame);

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
