/*
 * JivLineScanEmulator ("JivLineScanEmulator", camera id "LineScanEmulator"): a line-scan
 * camera that looks at an emulated web instead of a real one.
 *
 * Concept. Frames are 8-bit grey, frameRect's height in lines by its width in columns
 * (its top means nothing to a line-scan camera: lines follow one another), cut from the
 * endless web of a JivWebSynthesizer (texture from the generator named by
 * textureGeneratorName, edges, defect pictures from defectImagePattern, lighting and
 * noise). The web moves at the line rate:
 *   free run (triggerMode 2): 10^6 / exposurePeriod lines per second;
 *   triggered (triggerMode 1, the default): inputPulseFrequency x triggerRate lines a
 *   second, the encoder pulses of a line moving at constant speed;
 * so a frame stands for frameRect.height() / lineRate seconds, which it reports as its
 * elapsed time, and an engine computing the speed from the same settings sees the
 * frames move at that speed. Brightness is exposureTime / baseExposureTime x
 * 2^(2 gain - 1), for a gain from 0 to 1 (a gain beyond is refused, JivRefusal, and the
 * gain stays as it was).
 *
 * Simulation modes (simulationMode): "RealTime" (default) delivers a frame every frame
 * interval from a thread of its own; "AsFastAsPossible" delivers them from that thread
 * without waiting; "Manual" runs no thread: grab(n) delivers n frames in the calling
 * thread. randomSeed other than 0 makes every start with reset show the same web (0
 * seeds from the clock); frameLimit above 0 ends the delivery after that many frames
 * since the last start with reset (frameCount counts them). Only "RealTime" is real time
 * (isRealTime()): the other modes wait for the processing.
 *
 * Buffers. The emulator renders into a ring of frameBufferCount frames laid back to back
 * in memory (JivFrameRing), in order while the frames are let go in time, so that
 * consecutive frames are neighbours in memory, and reuses one only once nobody holds it
 * any more (frames are shared, never copied). When every
 * buffer is still held, real time cannot wait: the frame is lost, its index used, its
 * lines pass by unseen, and the run of lost indices is reported before the next frame
 * (or at stop). The other modes wait for a buffer instead and lose nothing;
 * "AsFastAsPossible" waits up to about 20 ms for the next buffer in order before it
 * takes any free one. Buffers that stay held for a second (or at once in "Manual") are
 * given up to their holders: the ring starts over in fresh memory, with a warning. Out of
 * "Manual" that happens again only once the ring given up before is wholly let go, so
 * holders that never let go cost at most two rings, not one more every second; until
 * then real time loses frames and the other modes wait.
 *
 * A start is refused (settingsError()) with fewer than one frame buffer, when
 * triggered with a trigger rate that is not above 0, with a maxResolution side above
 * maximumSide and with a ring of more than maximumRingBytes.
 *
 * Settings are Qt properties (see the property list); "textureGenerator.<key>" names
 * reach the generator. frameRect: a width or height of -1 means that of maxResolution;
 * it reads back resolved and clamped to maxResolution, as does frameSize, which resizes
 * frameRect in place. resolution (= maxResolution), cameraType (1, line scan),
 * lineRate, frameCount and placedDefects (the recent defects laid onto the web, as maps
 * with "line", "column", "width", "height", "picture"; for tests) are read-only.
 * An unknown generator name leaves a flat material and logs one warning under "Jiv".
 *
 * Thread safety: settings, start and stop from any one thread at a time; rendering and
 * settings exchange under one lock, so a setting written while frames are made applies
 * from the next frame. The listener is called without the lock held.
 */
#ifndef JIVLINESCANEMULATOR_H
#define JIVLINESCANEMULATOR_H

#include "platform/core/jivframering.h"
#include "platform/keel/jivcameradriver.h"
#include "platform/plugins/jivemulator/jivwebsynthesizer.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class JivTextureGenerator;

class JivLineScanEmulator : public JivCameraDriver
{
    Q_OBJECT
    Q_PROPERTY(QSize maxResolution READ maxResolution WRITE setMaxResolution)
    Q_PROPERTY(QRect frameRect READ frameRect WRITE setFrameRect)
    Q_PROPERTY(QSize frameSize READ frameSize WRITE setFrameSize STORED false)
    Q_PROPERTY(QSize resolution READ resolution)
    Q_PROPERTY(int cameraType READ cameraType)
    Q_PROPERTY(int triggerMode READ triggerMode WRITE setTriggerMode)
    Q_PROPERTY(int exposurePeriod READ exposurePeriod WRITE setExposurePeriod)
    Q_PROPERTY(int exposureTime READ exposureTime WRITE setExposureTime)
    Q_PROPERTY(int baseExposureTime READ baseExposureTime WRITE setBaseExposureTime)
    Q_PROPERTY(double gain READ gain WRITE setGain)
    Q_PROPERTY(double triggerRate READ triggerRate WRITE setTriggerRate)
    Q_PROPERTY(int inputPulseFrequency READ inputPulseFrequency WRITE setInputPulseFrequency)
    Q_PROPERTY(int autoExposureTarget READ autoExposureTarget WRITE setAutoExposureTarget)
    Q_PROPERTY(QString textureGeneratorName READ textureGeneratorName WRITE setTextureGeneratorName)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QString defectImagePattern READ defectImagePattern WRITE setDefectImagePattern)
    Q_PROPERTY(double defectProbability READ defectProbability WRITE setDefectProbability)
    Q_PROPERTY(int frameBufferCount READ frameBufferCount WRITE setFrameBufferCount)
    Q_PROPERTY(int leftEdgeLimit READ leftEdgeLimit WRITE setLeftEdgeLimit)
    Q_PROPERTY(int rightEdgeLimit READ rightEdgeLimit WRITE setRightEdgeLimit)
    Q_PROPERTY(double edgeElasticity READ edgeElasticity WRITE setEdgeElasticity)
    Q_PROPERTY(QString simulationMode READ simulationMode WRITE setSimulationMode)
    Q_PROPERTY(int randomSeed READ randomSeed WRITE setRandomSeed)
    Q_PROPERTY(int frameLimit READ frameLimit WRITE setFrameLimit)
    Q_PROPERTY(double lineRate READ lineRate)
    Q_PROPERTY(int frameCount READ frameCount)
    Q_PROPERTY(QVariantList placedDefects READ placedDefects)

public:
    enum Mode { RealTime, AsFastAsPossible, Manual };
    // The largest sensor side, and the most frame memory the ring may take.
    static constexpr int maximumSide = 65536;
    static constexpr qint64 maximumRingBytes = qint64(1) << 30;

    JivLineScanEmulator();
    ~JivLineScanEmulator() override;

    const JivMetaObject* jivMetaObject() const override;
    void startCapture(bool reset) override;
    void stopCapture() override;
    bool isCapturing() const override { return _capturing.load(); }
    // No frame buffer, or triggered without a positive trigger rate: no frame would come.
    QString settingsError() const override;
    bool isRealTime() const override;

    QVariant property(const char* name) const override;
    bool setProperty(const char* name, const QVariant& value) override;

    // Delivers up to count frames in the calling thread (Manual mode, while capturing).
    Q_INVOKABLE void grab(int count);

    QSize maxResolution() const;
    void setMaxResolution(const QSize& size);
    QRect frameRect() const;
    void setFrameRect(const QRect& rect);
    QSize frameSize() const;
    void setFrameSize(const QSize& size);
    QSize resolution() const { return maxResolution(); }
    int cameraType() const { return 1; }
    int triggerMode() const;
    void setTriggerMode(int mode);
    int exposurePeriod() const;
    void setExposurePeriod(int microseconds);
    int exposureTime() const;
    void setExposureTime(int microseconds);
    int baseExposureTime() const;
    void setBaseExposureTime(int microseconds);
    double gain() const;
    void setGain(double gain);
    double triggerRate() const;
    void setTriggerRate(double rate);
    int inputPulseFrequency() const;
    void setInputPulseFrequency(int hertz);
    int autoExposureTarget() const;
    void setAutoExposureTarget(int target);
    QString textureGeneratorName() const;
    void setTextureGeneratorName(const QString& name);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);
    QColor borderColor() const;
    void setBorderColor(const QColor& color);
    QString defectImagePattern() const;
    void setDefectImagePattern(const QString& pattern);
    double defectProbability() const;
    void setDefectProbability(double probability);
    int frameBufferCount() const;
    void setFrameBufferCount(int count);
    int leftEdgeLimit() const;
    void setLeftEdgeLimit(int pixels);
    int rightEdgeLimit() const;
    void setRightEdgeLimit(int pixels);
    double edgeElasticity() const;
    void setEdgeElasticity(double elasticity);
    QString simulationMode() const;
    void setSimulationMode(const QString& mode);
    int randomSeed() const;
    void setRandomSeed(int seed);
    int frameLimit() const;
    void setFrameLimit(int frames);
    // Lines per second by the trigger mode (0 when the settings give none).
    double lineRate() const;
    int frameCount() const { return _frameCount.load(); }
    QVariantList placedDefects() const;

    // The generator in use (owned by the emulator; null when none could be made).
    JivTextureGenerator* textureGenerator() const;

private:
    enum class Outcome { Delivered, Lost, NoBuffer, Finished };

    double lineRateLocked() const;
    QRect resolvedRect(const QRect& rect) const;
    JivWebSynthesizer::Settings synthesizerSettings() const;
    // Makes (or loses) the next frame and delivers it; called by the thread or grab().
    Outcome produce(bool mayLose);
    void reportPendingMissed();
    void run();

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    QSize _maxResolution{2048, 1024};
    QRect _frameRect{0, 0, 2048, 512};
    int _triggerMode = 1;
    int _exposurePeriod = 500;
    int _exposureTime = 100;
    int _baseExposureTime = 100;
    double _gain = 0.5;
    double _triggerRate = 1.0;
    int _inputPulseFrequency = 2000;
    int _autoExposureTarget = 0;
    QString _textureGeneratorName;
    std::unique_ptr<JivTextureGenerator> _generator;
    QColor _backgroundColor{Qt::black};
    QColor _borderColor{Qt::black};
    QString _defectImagePattern;
    QString _loadedPattern;
    bool _picturesLoaded = false;
    double _defectProbability = 0.0;
    int _frameBufferCount = 10;
    int _leftEdgeLimit = 0;
    int _rightEdgeLimit = 0;
    double _edgeElasticity = 0.01;
    Mode _mode = RealTime;
    int _randomSeed = 0;
    int _frameLimit = 0;

    JivWebSynthesizer _synthesizer;
    JivFrameRing _ring;
    JivFrameRing _givenUp; // the ring given up last, while anybody holds a frame of it
    int _outOfOrderWaits = 0;
    bool _exhausted = false; // every buffer held, since _exhaustedSince
    std::chrono::steady_clock::time_point _exhaustedSince;
    int _nextIndex = 0;
    int _missedFirst = -1;
    int _missedLast = -1;
    std::atomic<int> _frameCount{0};
    std::atomic<bool> _capturing{false};
    bool _stopRequested = false;
    std::thread _thread;
};

#endif // JIVLINESCANEMULATOR_H
