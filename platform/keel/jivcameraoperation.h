/*
 * JivCameraOperation: a default operation that owns a camera driver and emits what it
 * makes of each frame on its output "image".
 *
 * Concept: the driver (created by its registered name through driverName, or given with
 * setDriver()) delivers frames in its own thread; for each the operation calls
 * processImage(frame, frameIndex, elapsedMicroseconds) in that thread, under the
 * process lock taken for reading, and emits a valid result on "image" (output 0). The
 * base processImage() returns the frame itself. framesMissed(first, last) is called for
 * every run of lost frames; the base counts them (missedFrames()) and keeps the width of
 * the frames (frameWidth()), so overrides call it first.
 *
 * Settings: "driver.<key>" names reach the driver (property and setProperty, dotted
 * names after the first point are the driver's: "driver.textureGenerator.x");
 * "driver.frameSize" reads as a QSize, the null size when there is no driver or it does
 * not know its size. driverName and cameraId are stored properties; driverName can be
 * changed only while Stopped (protection level 2).
 *
 * check() refuses a start (JivExecutionException) with the driver's settingsError().
 * A driver whose capture fails is reported as an error of this operation (errorOccured).
 *
 * Capture follows the state: it starts once the graph runs (frame indices from 0 after
 * a start, continued after a resume), and stops when a pause or a stop takes effect;
 * frames delivered until then are processed.
 *
 * Thread safety: processImage() and framesMissed() run in the driver's thread;
 * setDriver() and the driver settings are for a stopped or paused operation.
 */
#ifndef JIVCAMERAOPERATION_H
#define JIVCAMERAOPERATION_H

#include "platform/keel/jivcameradriver.h"
#include "platform/keel/jivdefaultoperation.h"
#include <QSize>

class JIVKEEL_EXPORT JivCameraOperation : public JivDefaultOperation, public JivCameraDriver::Listener
{
    Q_OBJECT
    Q_PROPERTY(QString driverName READ driverName WRITE setDriverName)
    Q_PROPERTY(QString cameraId READ cameraId WRITE setCameraId)

public:
    explicit JivCameraOperation(QObject* parent = nullptr);
    ~JivCameraOperation() override;

    const JivMetaObject* jivMetaObject() const override;

    JivCameraDriver* driver() const { return _driver; }
    // Takes the driver (parent and listener become this operation) and deletes the one it
    // held before; null leaves the operation without driver.
    void setDriver(JivCameraDriver* driver);

    QString driverName() const;
    void setDriverName(const QString& name);
    QString cameraId() const { return _cameraId; }
    void setCameraId(const QString& id) { _cameraId = id; }

    virtual JivVariant processImage(const JivVariant& frame, int frameIndex, qint64 elapsedMicroseconds);
    void framesMissed(int firstIndex, int lastIndex) override;
    void frameDelivered(const JivVariant& frame, int frameIndex, qint64 elapsedMicroseconds) override;
    void captureFailed(const QString& reason) override;

    int frameWidth() const { return _frameWidth.load(); }
    qint64 missedFrames() const { return _missedFrames.load(); }

    void check(bool reset) override;
    void process() override;

    QVariant property(const char* name) const override;
    bool setProperty(const char* name, const QVariant& value) override;

protected:
    void startSource(bool reset) override;
    void stopSource() override;

private:
    JivCameraDriver* _driver = nullptr;
    QString _driverName;
    QString _cameraId;
    std::atomic<int> _frameWidth{0};
    std::atomic<qint64> _missedFrames{0};
};

#endif // JIVCAMERAOPERATION_H
