/*
 * JivCameraDriver: the interface between a camera (or an emulated one) and the camera
 * operation that turns its frames into objects of a graph.
 *
 * Concept: a driver captures frames in a thread of its own and hands each to its
 * listener (the camera operation) with the frame index and the time since the previous
 * frame in microseconds; frames it could not deliver are reported as a run of indices
 * (first and last included). A capture thread that fails (what it throws is caught
 * there, never let out of the thread) tells the listener why and delivers nothing more. Frames are 8-bit grey matrices (JivVariant 0x48) that the
 * driver never writes again once delivered (shared, not copied). Frame indices count
 * from 0 after startCapture(true) and go on after startCapture(false); lost frames keep
 * their indices.
 *
 * Settings are the driver's Qt properties, reached by name (JivConfigurable); a camera
 * operation passes its "driver.<key>" names on, so the key "frameSize" (a QSize) must be
 * declared by every driver that knows its frame size. Drivers are created by their
 * registered class name (registry superclass "JivCameraDriver") and archived with their
 * operation as tracked pointers (jivMetaObject()).
 *
 * settingsError() tells, before a start, why the current settings cannot give frames
 * (empty when they can); the camera operation's check() refuses the start with it.
 *
 * isRealTime(): whether the frames come at the pace of the material, whatever the
 * processing does (a camera: true, the base's answer), or only as fast as the processing
 * takes them (an emulator that waits for its buffers), so that the stages behind it may
 * hold the line back rather than drop what they cannot keep up with.
 *
 * Life cycle: setListener() while not capturing. stopCapture() returns only when the
 * driver will deliver nothing more; it may be called when not capturing.
 *
 * Thread safety: the listener is called from the driver's thread; start, stop and the
 * settings are called from the operation's threads one at a time.
 */
#ifndef JIVCAMERADRIVER_H
#define JIVCAMERADRIVER_H

#include "platform/core/jivconfigurable.h"
#include "platform/keel/jivkeelglobal.h"
#include "platform/core/serialization/jivmetaobject.h"
#include "platform/core/jivvariant.h"
#include <QObject>
#include <atomic>

class JIVKEEL_EXPORT JivCameraDriver : public QObject, public JivConfigurable
{
    Q_OBJECT
    Q_INTERFACES(JivConfigurable)

public:
    class JIVKEEL_EXPORT Listener
    {
    public:
        virtual ~Listener();
        virtual void frameDelivered(const JivVariant& frame, int frameIndex, qint64 elapsedMicroseconds) = 0;
        virtual void framesMissed(int firstIndex, int lastIndex) = 0;
        // The capture ended by a failure of the driver's own (its thread caught it); no
        // frame follows until the next start. The base ignores it.
        virtual void captureFailed(const QString& reason);
    };

    explicit JivCameraDriver(QObject* parent = nullptr);
    ~JivCameraDriver() override;

    virtual const JivMetaObject* jivMetaObject() const;

    void setListener(Listener* listener) { _listener.store(listener); }
    Listener* listener() const { return _listener.load(); }

    virtual void startCapture(bool reset) = 0;
    virtual void stopCapture() = 0;
    virtual bool isCapturing() const = 0;
    // Why the settings cannot work, or an empty text. The base has nothing to object.
    virtual QString settingsError() const;
    virtual bool isRealTime() const;

    // Declared properties by name; dotted names are the subclass's to route.
    QVariant property(const char* name) const override;
    bool setProperty(const char* name, const QVariant& value) override;

protected:
    void deliverFrame(const JivVariant& frame, int frameIndex, qint64 elapsedMicroseconds);
    void reportMissed(int firstIndex, int lastIndex);
    void reportFailure(const QString& reason);

private:
    std::atomic<Listener*> _listener{nullptr};
};

#endif // JIVCAMERADRIVER_H
