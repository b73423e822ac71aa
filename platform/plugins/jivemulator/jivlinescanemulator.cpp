#include "platform/plugins/jivemulator/jivlinescanemulator.h"

#include "platform/core/registry/jivclassregistry.h"
#include "platform/core/jivlog.h"
#include "platform/core/jivrefusal.h"
#include "platform/plugins/jivemulator/jivtexturegenerator.h"
#include "platform/core/jivvariant.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QVariantMap>
#include <chrono>
#include <cmath>

namespace {
const char logModule[] = "Jiv";

// How far real time may fall behind before the schedule starts afresh (a paused
// debugger, a loaded machine): the web then moves on from now instead of racing.
constexpr auto maximumLag = std::chrono::seconds(1);
// How often an idle producer (no line rate, or waiting for a buffer) looks again.
constexpr auto idleWait = std::chrono::milliseconds(20);
constexpr auto bufferWait = std::chrono::milliseconds(1);
// How many waits for the next buffer in order before any free one will do.
constexpr int maximumOrderWaits = 20;
// How long every buffer may stay held before the camera takes fresh ones.
constexpr auto abandonHeldBuffers = std::chrono::seconds(1);

int clampedSide(int side, int maximum)
{
    return side < 0 ? maximum : qBound(1, side, qMax(1, maximum));
}
} // namespace

JivLineScanEmulator::JivLineScanEmulator() = default;

JivLineScanEmulator::~JivLineScanEmulator()
{
    stopCapture();
}

const JivMetaObject* JivLineScanEmulator::jivMetaObject() const
{
    static constexpr JivMetaObject meta{"JivLineScanEmulator", 0, true};
    return &meta;
}

// ---- Routing ----

QVariant JivLineScanEmulator::property(const char* name) const
{
    const QByteArray full(name);
    const int point = full.indexOf('.');
    if (point < 0)
        return JivCameraDriver::property(name);
    if (full.left(point) != "textureGenerator")
        return QVariant();
    std::lock_guard<std::mutex> lock(_mutex);
    return _generator ? _generator->property(full.mid(point + 1).constData()) : QVariant();
}

bool JivLineScanEmulator::setProperty(const char* name, const QVariant& value)
{
    const QByteArray full(name);
    const int point = full.indexOf('.');
    if (point < 0)
        return JivCameraDriver::setProperty(name, value);
    if (full.left(point) != "textureGenerator")
        return false;
    std::lock_guard<std::mutex> lock(_mutex);
    return _generator && _generator->setProperty(full.mid(point + 1).constData(), value);
}

// ---- Settings ----

namespace {
bool finiteSetting(const char* name, double value)
{
    if (std::isfinite(value))
        return true;
    JivRefusal::refuse(logModule, QCoreApplication::translate("JivLineScanEmulator", "The camera setting %1 cannot be %2.")
                                      .arg(QLatin1String(name), QString::number(value)));
    return false;
}

// A setting whose every meaning lies between two bounds, so that a value beyond them is
// refused rather than taken as the bound.
bool settingInRange(const char* name, double value, double lowest, double highest)
{
    if (value >= lowest && value <= highest)
        return true;
    JivRefusal::refuse(logModule, QCoreApplication::translate("JivLineScanEmulator",
                                                              "The camera setting %1 cannot be %2: it must lie from %3 to %4.")
                                      .arg(QLatin1String(name), QString::number(value), QString::number(lowest),
                                           QString::number(highest)));
    return false;
}
} // namespace

#define JIV_EMULATOR_GETTER(Type, getter, member)               \
    Type JivLineScanEmulator::getter() const                    \
    {                                                           \
        std::lock_guard<std::mutex> lock(_mutex);               \
        return member;                                          \
    }
#define JIV_EMULATOR_ACCESS(Type, getter, setter, member, ...)  \
    JIV_EMULATOR_GETTER(Type, getter, member)                   \
    void JivLineScanEmulator::setter(Type value)                \
    {                                                           \
        std::lock_guard<std::mutex> lock(_mutex);               \
        member = __VA_ARGS__;                                   \
    }
// A double setting that a number which is not finite cannot mean: such a number is
// refused, and the setting keeps its value.
#define JIV_EMULATOR_FINITE_ACCESS(getter, setter, member, ...) \
    JIV_EMULATOR_GETTER(double, getter, member)                 \
    void JivLineScanEmulator::setter(double value)              \
    {                                                           \
        if (!finiteSetting(#getter, value))                     \
            return;                                             \
        std::lock_guard<std::mutex> lock(_mutex);               \
        member = __VA_ARGS__;                                   \
    }
// A double setting with a range of its own, outside which it means nothing.
#define JIV_EMULATOR_RANGE_ACCESS(getter, setter, member, lowest, highest) \
    JIV_EMULATOR_GETTER(double, getter, member)                            \
    void JivLineScanEmulator::setter(double value)                         \
    {                                                                      \
        if (!settingInRange(#getter, value, lowest, highest))              \
            return;                                                        \
        std::lock_guard<std::mutex> lock(_mutex);                          \
        member = value;                                                    \
    }

JIV_EMULATOR_ACCESS(int, triggerMode, setTriggerMode, _triggerMode, value == 2 ? 2 : 1)
JIV_EMULATOR_ACCESS(int, exposurePeriod, setExposurePeriod, _exposurePeriod, value)
JIV_EMULATOR_ACCESS(int, exposureTime, setExposureTime, _exposureTime, qMax(0, value))
JIV_EMULATOR_ACCESS(int, baseExposureTime, setBaseExposureTime, _baseExposureTime, value)
JIV_EMULATOR_RANGE_ACCESS(gain, setGain, _gain, 0.0, 1.0)
JIV_EMULATOR_ACCESS(double, triggerRate, setTriggerRate, _triggerRate, value)
JIV_EMULATOR_ACCESS(int, inputPulseFrequency, setInputPulseFrequency, _inputPulseFrequency, value)
JIV_EMULATOR_ACCESS(int, autoExposureTarget, setAutoExposureTarget, _autoExposureTarget, value)
JIV_EMULATOR_FINITE_ACCESS(defectProbability, setDefectProbability, _defectProbability, qBound(0.0, value, 1.0))
// Kept as given below 1, so that the check before a start can refuse it.
JIV_EMULATOR_ACCESS(int, frameBufferCount, setFrameBufferCount, _frameBufferCount, qMin(value, 1000))
JIV_EMULATOR_ACCESS(int, leftEdgeLimit, setLeftEdgeLimit, _leftEdgeLimit, qMax(0, value))
JIV_EMULATOR_ACCESS(int, rightEdgeLimit, setRightEdgeLimit, _rightEdgeLimit, qMax(0, value))
JIV_EMULATOR_FINITE_ACCESS(edgeElasticity, setEdgeElasticity, _edgeElasticity, qBound(0.0, value, 20.0))
JIV_EMULATOR_ACCESS(int, randomSeed, setRandomSeed, _randomSeed, value)
JIV_EMULATOR_ACCESS(int, frameLimit, setFrameLimit, _frameLimit, qMax(0, value))

#undef JIV_EMULATOR_GETTER
#undef JIV_EMULATOR_ACCESS
#undef JIV_EMULATOR_FINITE_ACCESS
#undef JIV_EMULATOR_RANGE_ACCESS

QString JivLineScanEmulator::settingsError() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_frameBufferCount < 1)
        return tr("frameBufferCount is %1: the camera needs at least one frame buffer.").arg(_frameBufferCount);
    if (_triggerMode == 1 && !(_triggerRate > 0))
        return tr("triggerRate is %1: a triggered camera needs a trigger rate above 0.").arg(_triggerRate);
    // The web is as wide as the sensor (its noise row, its edges), and the ring holds
    // frameBufferCount frames: sizes beyond any camera would only exhaust memory.
    if (_maxResolution.width() > maximumSide || _maxResolution.height() > maximumSide)
        return tr("maxResolution is %1 x %2: the camera has at most %3 pixels on a side.")
            .arg(_maxResolution.width())
            .arg(_maxResolution.height())
            .arg(maximumSide);
    const qint64 ringBytes = qint64(_frameBufferCount) * _frameRect.width() * _frameRect.height();
    if (ringBytes > maximumRingBytes)
        return tr("%1 frame buffers of %2 x %3 pixels take %4 MiB: the camera keeps at most %5 MiB of frames.")
            .arg(_frameBufferCount)
            .arg(_frameRect.width())
            .arg(_frameRect.height())
            .arg(ringBytes >> 20)
            .arg(maximumRingBytes >> 20);
    return QString();
}

QSize JivLineScanEmulator::maxResolution() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _maxResolution;
}

void JivLineScanEmulator::setMaxResolution(const QSize& size)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _maxResolution = QSize(qMax(1, size.width()), qMax(1, size.height()));
    _frameRect = resolvedRect(_frameRect);
}

QRect JivLineScanEmulator::resolvedRect(const QRect& rect) const
{
    const int x = qBound(0, rect.x(), _maxResolution.width() - 1);
    const int y = qBound(0, rect.y(), _maxResolution.height() - 1);
    const int width = clampedSide(rect.width(), _maxResolution.width() - x);
    const int height = clampedSide(rect.height(), _maxResolution.height() - y);
    return QRect(x, y, width, height);
}

QRect JivLineScanEmulator::frameRect() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _frameRect;
}

void JivLineScanEmulator::setFrameRect(const QRect& rect)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _frameRect = resolvedRect(rect);
}

QSize JivLineScanEmulator::frameSize() const
{
    return frameRect().size();
}

void JivLineScanEmulator::setFrameSize(const QSize& size)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _frameRect = resolvedRect(QRect(_frameRect.topLeft(), QSize(size.width(), size.height())));
}

QString JivLineScanEmulator::textureGeneratorName() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _textureGeneratorName;
}

void JivLineScanEmulator::setTextureGeneratorName(const QString& name)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (name == _textureGeneratorName && (_generator || name.isEmpty()))
        return;
    _textureGeneratorName = name;
    _generator.reset(name.isEmpty() ? nullptr : JivKeel::createResource<JivTextureGenerator>(name));
    if (!_generator && !name.isEmpty())
        jivLog(logModule, QtWarningMsg, "Cannot create the texture generator \"%s\"; the material stays flat.",
               qPrintable(name));
}

JivTextureGenerator* JivLineScanEmulator::textureGenerator() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _generator.get();
}

QColor JivLineScanEmulator::backgroundColor() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _backgroundColor;
}

void JivLineScanEmulator::setBackgroundColor(const QColor& color)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _backgroundColor = color;
}

QColor JivLineScanEmulator::borderColor() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _borderColor;
}

void JivLineScanEmulator::setBorderColor(const QColor& color)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _borderColor = color;
}

QString JivLineScanEmulator::defectImagePattern() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _defectImagePattern;
}

void JivLineScanEmulator::setDefectImagePattern(const QString& pattern)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _defectImagePattern = pattern;
}

QString JivLineScanEmulator::simulationMode() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    switch (_mode) {
    case AsFastAsPossible:
        return QStringLiteral("AsFastAsPossible");
    case Manual:
        return QStringLiteral("Manual");
    case RealTime:
        break;
    }
    return QStringLiteral("RealTime");
}

bool JivLineScanEmulator::isRealTime() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _mode == RealTime;
}

void JivLineScanEmulator::setSimulationMode(const QString& mode)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (mode == QLatin1String("AsFastAsPossible"))
        _mode = AsFastAsPossible;
    else if (mode == QLatin1String("Manual"))
        _mode = Manual;
    else
        _mode = RealTime;
}

double JivLineScanEmulator::lineRateLocked() const
{
    const double rate = _triggerMode == 2 ? (_exposurePeriod > 0 ? 1e6 / _exposurePeriod : 0.0)
                                          : double(_inputPulseFrequency) * _triggerRate;
    return std::isfinite(rate) && rate > 0 ? rate : 0.0;
}

double JivLineScanEmulator::lineRate() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return lineRateLocked();
}

QVariantList JivLineScanEmulator::placedDefects() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    QVariantList list;
    for (const JivWebSynthesizer::PlacedDefect& d : _synthesizer.placedDefects())
        list.append(QVariantMap{{QStringLiteral("line"), d.line},
                                {QStringLiteral("column"), d.column},
                                {QStringLiteral("width"), d.width},
                                {QStringLiteral("height"), d.height},
                                {QStringLiteral("picture"), d.picture}});
    return list;
}

JivWebSynthesizer::Settings JivLineScanEmulator::synthesizerSettings() const
{
    JivWebSynthesizer::Settings s;
    s.webWidth = _maxResolution.width();
    s.leftEdgeLimit = _leftEdgeLimit;
    s.rightEdgeLimit = _rightEdgeLimit;
    s.edgeElasticity = _edgeElasticity;
    s.defectProbability = _defectProbability;
    s.background = uchar(qGray(_backgroundColor.rgb()));
    s.border = uchar(qGray(_borderColor.rgb()));
    const double exposure = _baseExposureTime > 0 ? double(_exposureTime) / _baseExposureTime : 1.0;
    s.brightness = exposure * std::pow(2.0, 2.0 * _gain - 1.0);
    return s;
}

// ---- Capture ----

void JivLineScanEmulator::startCapture(bool reset)
{
    stopCapture();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (reset) {
            _nextIndex = 0;
            _frameCount.store(0);
            _missedFirst = _missedLast = -1;
            _synthesizer.setSettings(synthesizerSettings());
            const quint64 seed = _randomSeed != 0 ? quint64(quint32(_randomSeed))
                                                  : quint64(QDateTime::currentMSecsSinceEpoch());
            _synthesizer.reset(seed);
        }
        _stopRequested = false;
    }
    _capturing.store(true);
    if (simulationMode() != QLatin1String("Manual"))
        _thread = std::thread([this] { run(); });
}

void JivLineScanEmulator::stopCapture()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopRequested = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) {
        // A listener that stops the capture from the delivering thread: the thread
        // ends by itself after this frame.
        if (_thread.get_id() == std::this_thread::get_id())
            return;
        _thread.join();
    }
    if (_capturing.exchange(false))
        reportPendingMissed();
}

void JivLineScanEmulator::grab(int count)
{
    for (int i = 0; i < count && _capturing.load(); ++i) {
        if (produce(false) == Outcome::Finished)
            break;
    }
}

void JivLineScanEmulator::reportPendingMissed()
{
    int first, last;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        first = _missedFirst;
        last = _missedLast;
        _missedFirst = _missedLast = -1;
    }
    if (first >= 0)
        reportMissed(first, last);
}

JivLineScanEmulator::Outcome JivLineScanEmulator::produce(bool mayLose)
{
    std::unique_lock<std::mutex> lock(_mutex);
    if (_frameLimit > 0 && _frameCount.load() >= _frameLimit)
        return Outcome::Finished;
    if (!_picturesLoaded || _loadedPattern != _defectImagePattern) {
        _synthesizer.setPictures(JivDefectPicture::load(_defectImagePattern));
        if (!_defectImagePattern.isEmpty() && _synthesizer.pictures().isEmpty())
            jivLog(logModule, QtWarningMsg, "No defect picture matches \"%s\".", qPrintable(_defectImagePattern));
        _loadedPattern = _defectImagePattern;
        _picturesLoaded = true;
    }
    _synthesizer.setSettings(synthesizerSettings());
    const QRect rect = _frameRect;
    const double rate = lineRateLocked();

    // A capture started without the check still gets a buffer. The frames lie back to
    // back in the ring, so the overlapper pairs them without copying.
    _ring.setFormat(qMax(1, _frameBufferCount), rect.height(), rect.width(), 1);
    if (_givenUp.count() > 0 && _givenUp.heldCount() == 0)
        _givenUp.clear(); // its block goes back to the pool
    // A mode that may wait waits a little for the next buffer in order, so that the graph's
    // threads finishing frames out of order do not scatter them over the ring.
    const bool inOrder = !mayLose && _mode == AsFastAsPossible && _outOfOrderWaits < maximumOrderWaits;
    JivMatrix<uchar> buffer = JivMatrix<uchar>::fromTypeless(inOrder ? _ring.acquireNext() : _ring.acquire());
    if (buffer.isEmpty() && inOrder) {
        ++_outOfOrderWaits;
        return Outcome::NoBuffer;
    }
    _outOfOrderWaits = 0;
    if (buffer.isEmpty()) {
        const auto now = std::chrono::steady_clock::now();
        if (!_exhausted) {
            _exhausted = true;
            _exhaustedSince = now;
        }
        // A manual caller may keep every frame, and anything else that keeps them for
        // long (a stage of a custom graph) must not stop the camera for good: the ring
        // starts over in fresh memory, and the holders keep the old one alive. Only one
        // old ring at a time: a holder that never lets go must not cost a ring a second.
        if (_mode == Manual || (now - _exhaustedSince > abandonHeldBuffers && _givenUp.count() == 0)) {
            if (_mode != Manual) {
                jivLog(logModule, QtWarningMsg, "Every frame buffer has been held for a second; the camera takes new ones.");
                _givenUp = _ring;
            }
            _ring.renew();
            buffer = JivMatrix<uchar>::fromTypeless(_ring.acquire());
        } else if (mayLose) {
            _synthesizer.skip(rect.height());
            const int index = _nextIndex++;
            if (_missedFirst < 0)
                _missedFirst = index;
            _missedLast = index;
            return Outcome::Lost;
        } else {
            return Outcome::NoBuffer;
        }
    }
    _exhausted = false;
    // Written through a view: the ring shares the buffer, and the frame is written in
    // place only while nobody else holds it.
    JivMatrix<uchar> canvas = buffer.createReference(0, 0, -1, -1);
    _synthesizer.render(canvas, rect.x(), _generator.get());
    canvas = JivMatrix<uchar>();
    const int index = _nextIndex++;
    const JivVariant frame(buffer);
    buffer = JivMatrix<uchar>();
    const qint64 elapsed = rate > 0 ? qint64(std::llround(rect.height() * 1e6 / rate)) : 0;
    const int missedFirst = _missedFirst;
    const int missedLast = _missedLast;
    _missedFirst = _missedLast = -1;
    _frameCount.fetch_add(1);
    lock.unlock();

    if (missedFirst >= 0)
        reportMissed(missedFirst, missedLast);
    deliverFrame(frame, index, elapsed);
    return Outcome::Delivered;
}

void JivLineScanEmulator::run()
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point next = Clock::now();
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_stopRequested) {
        const double rate = lineRateLocked();
        const int lines = _frameRect.height();
        const Mode mode = _mode;
        if (rate <= 0 || lines <= 0) {
            _wake.wait_for(lock, idleWait);
            next = Clock::now();
            continue;
        }
        lock.unlock();
        Outcome outcome = Outcome::Finished;
        // Nothing may leave the thread: a frame that cannot be made (memory) ends the
        // capture with its reason, as a camera that fails does.
        try {
            outcome = produce(mode == RealTime);
        } catch (const std::exception& e) {
            reportFailure(QString::fromUtf8(e.what()));
            lock.lock();
            break;
        }
        lock.lock();
        if (outcome == Outcome::Finished) {
            _wake.wait(lock, [this] { return _stopRequested; });
            break;
        }
        if (outcome == Outcome::NoBuffer) {
            _wake.wait_for(lock, bufferWait);
            continue;
        }
        if (mode != RealTime)
            continue;
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(lines / rate));
        const Clock::time_point now = Clock::now();
        if (next < now - maximumLag)
            next = now;
        _wake.wait_until(lock, next, [this] { return _stopRequested; });
    }
}
