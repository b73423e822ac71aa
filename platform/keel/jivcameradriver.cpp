/*
 * Gives camera drivers their default answers and passes what the capture thread produces on to the
 * listener. The three reporting methods share the atomic listener pointer and do nothing while
 * none is set.
 */
#include "platform/keel/jivcameradriver.h"

#include "platform/keel/jivdeclaredproperties.h"

JivCameraDriver::Listener::~Listener() = default;

void JivCameraDriver::Listener::captureFailed(const QString&) {}

JivCameraDriver::JivCameraDriver(QObject* parent) : QObject(parent) {}

JivCameraDriver::~JivCameraDriver() = default;

const JivMetaObject* JivCameraDriver::jivMetaObject() const
{
    static constexpr JivMetaObject meta{"JivCameraDriver", 0, true};
    return &meta;
}

QVariant JivCameraDriver::property(const char* name) const
{
    // This hides the non-virtual QObject::property(), so a call through a plain QObject pointer
    // does not come here.
    return JivKeel::declaredProperty(this, name);
}

QString JivCameraDriver::settingsError() const
{
    return QString();
}

bool JivCameraDriver::isRealTime() const
{
    return true;
}

bool JivCameraDriver::setProperty(const char* name, const QVariant& value)
{
    return JivKeel::setDeclaredProperty(this, name, value);
}

void JivCameraDriver::deliverFrame(const JivVariant& frame, int frameIndex, qint64 elapsedMicroseconds)
{
    // The pointer is loaded once, so the null test and the call use the same listener even if
    // setListener() runs in between.
    if (Listener* l = listener())
        l->frameDelivered(frame, frameIndex, elapsedMicroseconds);
}

void JivCameraDriver::reportFailure(const QString& reason)
{
    if (Listener* l = listener())
        l->captureFailed(reason);
}

void JivCameraDriver::reportMissed(int firstIndex, int lastIndex)
{
    if (Listener* l = listener())
        l->framesMissed(firstIndex, lastIndex);
}
