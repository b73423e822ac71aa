/*
 * Limits what goes out to clients by how quickly results arrive, with all state under one mutex.
 * thin() notes the product id, then branches on the type and hands defect images to thinDefect(),
 * whose byte count and window carry over from one defect to the next. passImage() is independent
 * of both and works from its own timer.
 */
#include "engine/tarnclientthinning.h"

#include "core/observation/tarnimageobservation.h"
#include "core/observation/tarnobservation.h"

TarnClientThinning::TarnClientThinning() = default;

bool TarnClientThinning::passImage(const JivVariant& image, int intervalMilliseconds)
{
    QMutexLocker lock(&_mutex);
    if (_imageTimer.milliseconds() < intervalMilliseconds)
        return false;
    if (image.type() != Tarn::ImageObservation)
        return false;
    _imageTimer.restart();
    return true;
}

std::optional<JivVariant> TarnClientThinning::thin(const JivVariant& value, quint32 bandwidth)
{
    QMutexLocker lock(&_mutex);
    if (Tarn::isObservationType(value.type())) {
        if (const TarnObservation* observation = TarnObservation::fromVariant(value))
            _lastProductId = observation->productId();
    }
    switch (value.type()) {
    case Tarn::ImageObservation:
        return thinDefect(value, bandwidth);
    case Tarn::SideEdgeObservation:
        if (_sideEdgeTimer.milliseconds() < sideEdgeInterval)
            return std::nullopt;
        _sideEdgeTimer.restart();
        return value;
    default:
        return value;
    }
}

// Runs with _mutex already held by thin(); locking it again here would deadlock.
JivVariant TarnClientThinning::thinDefect(const JivVariant& value, quint32 bandwidth)
{
    const qint64 seconds = _windowTimer.milliseconds() / 1000;
    JivVariant sent = value;
    // The first test prevents a division by zero before 1000 ms. At 2500 ms with 3,000,000 bytes
    // counted the rate is 3,000,000 / 2 = 1,500,000, so a bandwidth of 1,000,000 drops the
    // picture.
    if (seconds > 0 && _bytesInWindow / quint64(seconds) > bandwidth) {
        // A copy shares the defect's data; only its picture goes.
        TarnImageObservation stripped = value.value<TarnImageObservation>();
        stripped.setImage(JivVariant());
        _bytesInWindow += quint64(qMax(0, stripped.bytesReserved()));
        sent = JivVariant::fromValue(stripped, Tarn::ImageObservation);
    } else {
        _bytesInWindow += quint64(qMax(0, value.value<TarnImageObservation>().bytesReserved()));
    }
    if (seconds > 5) {
        _windowTimer.restart();
        _bytesInWindow = 0;
    }
    return sent;
}

Tarn::ProductId TarnClientThinning::lastProductId() const
{
    QMutexLocker lock(&_mutex);
    return _lastProductId;
}
