#include "base/tarnimagesource.h"
#include "base/tarnsettingcheck.h"

#include "platform/core/jivclock.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivoutputsocket.h"
#include "core/tarn.h"
#include "core/observation/tarnlocationobservation.h"

#include <QSize>
#include <cmath>
#include <limits>

namespace {
// value truncated toward zero, or the nearest int when it lies outside (NaN gives 0):
// the conversion of such a double to int would be undefined.
int truncatedToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(value);
}
} // namespace

TarnImageSource::TarnImageSource(QObject* parent)
    : JivCameraOperation(parent)
    , _constantSpeed(std::numeric_limits<double>::quiet_NaN())
{
    _missedFramesOutput = new JivOutputSocket(QStringLiteral("missed frames"));
    addSocket(_missedFramesOutput);
    _prototype.setXResolution(1.0);
    _prototype.setYResolution(1.0);
}

TarnImageSource::~TarnImageSource() = default;

JIV_DEFINE_META_OBJECT(TarnImageSource, "TarnImageSource", 0)

void TarnImageSource::setPixelSize(const QSizeF& size)
{
    if (!TarnSettingCheck::finite(this, "pixelSize", size))
        return;
    // The prototype belongs to the delivery thread; it takes the resolutions from these
    // at every frame (and at check()).
    _pixelWidth.store(size.width());
    _pixelHeight.store(size.height());
}

void TarnImageSource::check(bool reset)
{
    JivCameraOperation::check(reset);
    if (reset) {
        _position = 0;
        _lastFrameIndex = 0;
        _frameRows = 0;
        _lastStep = 0;
        _carry = 0.0;
    }

    const QSize frameSize = property("driver.frameSize").toSize();
    if (!_roi.isValid()) {
        // No region: the frames go on whole, without a region left over from an earlier
        // start that would make the overlapper pass them uncut.
        _acceptedRoi = QRect();
        _prototype.setRoi(JivMatrix<int>());
    } else {
        const qint64 x = _roi.left(), y = _roi.top();
        const qint64 w = qint64(_roi.right()) - x + 1, h = qint64(_roi.bottom()) - y + 1;
        const qint64 frameWidth = frameSize.width(), frameHeight = frameSize.height();
        if (x < 0 || x >= frameWidth || y < 0 || y >= frameHeight || x + w > frameWidth || y + h > frameHeight) {
            throw JivExecutionException(tr("Region-of-interest (%1,%2,%3,%4) doesn't fit into frame size (%5 x %6)")
                                            .arg(x)
                                            .arg(y)
                                            .arg(w)
                                            .arg(h)
                                            .arg(frameWidth)
                                            .arg(frameHeight),
                                        QString());
        }
        _acceptedRoi = _roi;
        _prototype.setRoi(int(x), int(y), int(w), int(h));
    }

    // A constant speed is turned into rows through the pixel height: zero, negative or
    // non-finite heights give no row count at all.
    const double pixelHeight = _pixelHeight.load();
    if (_constantSpeed.load() > 0 && !(std::isfinite(pixelHeight) && pixelHeight > 0)) {
        throw JivExecutionException(tr("The pixel height %1 mm cannot be used with the constant speed %2 m/s.")
                                        .arg(pixelHeight)
                                        .arg(_constantSpeed.load()),
                                    QString());
    }

    _prototype.setSource(_sourceId);
    _prototype.setXResolution(_pixelWidth.load());
    _prototype.setYResolution(pixelHeight);
}

int TarnImageSource::frameStep(qint64 elapsedMicroseconds)
{
    const double speed = _constantSpeed.load();
    if (speed > 0) {
        // m/s x us / 1000 = mm; mm / (mm per row) = rows.
        const double value = speed * double(elapsedMicroseconds) / _pixelHeight.load() / 1000.0 + _carry;
        const int step = truncatedToInt(value);
        _carry = std::isfinite(value) ? value - step : 0.0;
        // A clamped value leaves no meaningful fraction.
        if (std::fabs(_carry) >= 1.0)
            _carry = 0.0;
        return step;
    }
    const int lengthStep = _lengthStep.load();
    if (lengthStep > 0)
        return lengthStep;
    if (_acceptedRoi.isValid())
        return _acceptedRoi.height();
    return _frameRows;
}

JivVariant TarnImageSource::processImage(const JivVariant& frame, int frameIndex, qint64 elapsedMicroseconds)
{
    const JivTypelessMatrix* pixels = frame.typelessMatrix();
    _frameRows = pixels ? pixels->rows() : 0;
    const QDateTime now = Jiv::currentDateTimeUtc();

    const int step = frameStep(elapsedMicroseconds);
    _lastStep = step;
    // Row arithmetic modulo 2^32, like the counter itself.
    _position += quint32(step) * quint32(qint64(frameIndex) - _lastFrameIndex);

    _prototype.setImage(frame);
    _prototype.setY(_position);
    _prototype.setTime(now);
    _prototype.setXResolution(_pixelWidth.load());
    _prototype.setYResolution(_pixelHeight.load());
    _lastFrameIndex = frameIndex;
    return JivVariant::fromValue(_prototype, Tarn::ImageObservation);
}

void TarnImageSource::framesMissed(int firstIndex, int lastIndex)
{
    JivCameraOperation::framesMissed(firstIndex, lastIndex);
    const quint32 y = _position + quint32(_lastStep) * quint32(qint64(firstIndex) - _lastFrameIndex);
    const qint64 rows = (qint64(lastIndex) - firstIndex + 1) * _lastStep;
    const int length = int(qBound(qint64(std::numeric_limits<int>::min()), rows, qint64(std::numeric_limits<int>::max())));
    const TarnLocationObservation missed(0, y, frameWidth(), length);
    _missedFramesOutput->emitObject(JivVariant::fromValue(missed, Tarn::LocationObservation));
}
