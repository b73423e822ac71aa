/*
 * Connects a camera driver to a graph: the driver calls frameDelivered() from its own thread,
 * processImage() may transform the frame, and the result leaves through output 0. The operation
 * also owns the driver's life cycle, creating it by name, replacing it, and starting and stopping
 * it with the graph. Property names that begin with "driver." are routed to the driver.
 */
#include "platform/keel/jivcameraoperation.h"

#include "platform/core/registry/jivclassregistry.h"
#include "platform/core/jivexception.h"
#include "platform/core/jivlog.h"
#include "platform/keel/jivoutputsocket.h"

JivCameraOperation::JivCameraOperation(QObject* parent) : JivDefaultOperation(parent)
{
    addSocket(new JivOutputSocket(QStringLiteral("image")));
    setProtectionLevel("driverName", 2);
}

JivCameraOperation::~JivCameraOperation()
{
    // The driver is a child object, deleted only by the QObject destructor after this class's part
    // is gone, so it must be stopped and detached here.
    if (_driver) {
        _driver->stopCapture();
        _driver->setListener(nullptr);
    }
}

const JivMetaObject* JivCameraOperation::jivMetaObject() const
{
    static constexpr JivMetaObject meta{"JivCameraOperation", 0, true};
    return &meta;
}

void JivCameraOperation::setDriver(JivCameraDriver* driver)
{
    if (driver == _driver)
        return;
    JivCameraDriver* old = _driver;
    _driver = driver;
    if (driver) {
        driver->setParent(this);
        driver->setListener(this);
        _driverName = QString::fromUtf8(driver->jivMetaObject()->className);
    }
    if (old) {
        // Stopping comes first, so that no delivery is under way when the listener is cleared and
        // the driver deleted. A driver that has since been given another parent is not deleted.
        old->stopCapture();
        old->setListener(nullptr);
        if (old->parent() == this)
            delete old;
    }
}

QString JivCameraOperation::driverName() const
{
    return _driverName;
}

void JivCameraOperation::setDriverName(const QString& name)
{
    // The same name is tried again when there is no driver.
    if (_driver && name == _driverName)
        return;
    if (name.isEmpty()) {
        setDriver(nullptr);
        // setDriver(nullptr) leaves the name as it was.
        _driverName.clear();
        return;
    }
    JivCameraDriver* driver = JivKeel::createResource<JivCameraDriver>(name);
    if (!driver) {
        jivLog(logModule(), QtWarningMsg, "%s",
               tr("Cannot create the camera driver \"%1\".").arg(name).toLocal8Bit().constData());
        // On failure the present driver and its name stay in use.
        return;
    }
    setDriver(driver);
}

JivVariant JivCameraOperation::processImage(const JivVariant& frame, int, qint64)
{
    // The base passes the frame through; an override can return an invalid value to emit nothing
    // for it.
    return frame;
}

void JivCameraOperation::framesMissed(int firstIndex, int lastIndex)
{
    if (lastIndex >= firstIndex)
        _missedFrames.fetch_add(qint64(lastIndex) - firstIndex + 1);
}

void JivCameraOperation::frameDelivered(const JivVariant& frame, int frameIndex, qint64 elapsedMicroseconds)
{
    if (const JivTypelessMatrix* matrix = frame.typelessMatrix())
        _frameWidth.store(matrix->columns());
    QString error;
    // The read lock covers both processing and emitting. An error is only noted inside and is
    // reported after the unlock, so reportError() runs without this lock.
    processLock().lockForRead();
    try {
        JivVariant result = processImage(frame, frameIndex, elapsedMicroseconds);
        if (result.isValid())
            emitObject(result, 0);
    } catch (const JivException& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    processLock().unlock();
    if (!error.isNull())
        reportError(error);
}

void JivCameraOperation::captureFailed(const QString& reason)
{
    reportError(tr("The camera stopped delivering frames: %1").arg(reason));
}

void JivCameraOperation::check(bool reset)
{
    // The base check comes first, and its exception would leave the driver unasked.
    JivDefaultOperation::check(reset);
    // A camera that cannot deliver would leave the graph running with nothing to do.
    if (_driver) {
        const QString error = _driver->settingsError();
        if (!error.isEmpty())
            throw JivExecutionException(error);
    }
}

// Nothing to do here, because frames are emitted from frameDelivered() on the driver's thread.
void JivCameraOperation::process() {}

QVariant JivCameraOperation::property(const char* name) const
{
    QByteArray first, rest;
    if (splitDotted(name, &first, &rest)) {
        if (first != "driver")
            return QVariant();
        QVariant value = _driver ? _driver->property(rest.constData()) : QVariant();
        // A missing driver or an undeclared frame size still yields a QSize, an invalid one, so
        // readers of "driver.frameSize" get a constant type.
        if (rest == "frameSize" && !value.isValid())
            return QSize();
        return value;
    }
    return JivDefaultOperation::property(name);
}

bool JivCameraOperation::setProperty(const char* name, const QVariant& value)
{
    QByteArray first, rest;
    // Returns false for a dotted name with another prefix or when there is no driver; such names
    // never reach the base class.
    if (splitDotted(name, &first, &rest))
        return first == "driver" && _driver && _driver->setProperty(rest.constData(), value);
    return JivDefaultOperation::setProperty(name, value);
}

void JivCameraOperation::startSource(bool reset)
{
    if (_driver)
        _driver->startCapture(reset);
}

void JivCameraOperation::stopSource()
{
    if (_driver)
        _driver->stopCapture();
}
