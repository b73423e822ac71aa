/*
 * Manages the driver that input and output operations share. setIoDriver() swaps it and tells the
 * subclass through driverChanged(); the new driver stays unopened until check() runs.
 */
#include "platform/plugins/jivops/jiviooperation.h"

#include "platform/core/jivexception.h"

JivIoOperation::JivIoOperation()
{
    setProtectionLevel("ioDriver", 2);
}

JivIoOperation::~JivIoOperation()
{
    if (_driver) {
        _driver->setListener(nullptr);
        _driver->close();
    }
}

void JivIoOperation::setIoDriver(const QString& name)
{
    if (name == _driverName && (_driver || name.isEmpty()))
        return;
    JivIoDriver* driver = nullptr;
    if (!name.isEmpty()) {
        // Created before the old driver is touched, so a name that cannot be created leaves the
        // previous driver and name in place.
        driver = JivIoDriver::create(name, this, logModule());
        if (!driver)
            return;
    }
    if (_driver) {
        _driver->setListener(nullptr);
        _driver->close();
        delete _driver;
    }
    _driver = driver;
    _driverName = name;
    // Called last, so the subclass already sees the new driver, or null for an empty name.
    driverChanged();
}

void JivIoOperation::check(bool reset)
{
    JivDefaultOperation::check(reset);
    if (_driver && !_driver->isOpen() && !_driver->open(_unit))
        throw JivExecutionException(
            tr("Cannot open unit %1 of the digital IO driver \"%2\".").arg(_unit).arg(_driverName), QString());
}
