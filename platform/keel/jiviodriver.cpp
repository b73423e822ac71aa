/*
 * Creates digital IO drivers by class name, hands their property access to the declared-property
 * helpers and passes input reports to the current listener.
 */
#include "platform/keel/jiviodriver.h"

#include "platform/core/registry/jivclassregistry.h"
#include "platform/keel/jivdeclaredproperties.h"
#include "platform/core/jivlog.h"

#include <QCoreApplication>

JivIoDriver::Listener::~Listener() = default;

JivIoDriver::JivIoDriver(QObject* parent) : QObject(parent) {}

JivIoDriver::~JivIoDriver() = default;

JivIoDriver* JivIoDriver::create(const QString& className, QObject* parent, const char* logModule)
{
    JivIoDriver* driver = JivKeel::createResource<JivIoDriver>(className);
    if (!driver) {
        jivLog(logModule, QtWarningMsg, "%s",
               QCoreApplication::translate("JivIoDriver", "Cannot create the digital IO driver \"%1\".")
                   .arg(className)
                   .toLocal8Bit()
                   .constData());
        return nullptr;
    }
    // The parent is set only once creation has succeeded; from here on it owns the driver.
    driver->setParent(parent);
    return driver;
}

const JivMetaObject* JivIoDriver::jivMetaObject() const
{
    static constexpr JivMetaObject meta{"JivIoDriver", 0, true};
    return &meta;
}

QVariant JivIoDriver::property(const char* name) const
{
    return JivKeel::declaredProperty(this, name);
}

bool JivIoDriver::setProperty(const char* name, const QVariant& value)
{
    return JivKeel::setDeclaredProperty(this, name, value);
}

void JivIoDriver::reportInput(int input)
{
    // The atomic pointer is read once, so a concurrent setListener(nullptr) cannot make it null
    // between test and call. The listener must stay alive until the call returns.
    if (Listener* l = listener())
        l->inputTriggered(input);
}
