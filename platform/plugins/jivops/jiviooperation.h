/*
 * JivIoOperation: what the digital input and output operations share: the driver made
 * by its registered class name (ioDriver, writable only while Stopped) and the unit
 * number (ioUnit), opened by check() (a unit that does not open fails the start with
 * JivExecutionException).
 */
#ifndef JIVIOOPERATION_H
#define JIVIOOPERATION_H

#include "platform/keel/jivdefaultoperation.h"
#include "platform/keel/jiviodriver.h"

class JivIoOperation : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(QString ioDriver READ ioDriver WRITE setIoDriver)
    Q_PROPERTY(int ioUnit READ ioUnit WRITE setIoUnit)

public:
    ~JivIoOperation() override;

    void check(bool reset) override;

    QString ioDriver() const { return _driverName; }
    void setIoDriver(const QString& name);
    int ioUnit() const { return _unit; }
    void setIoUnit(int unit) { _unit = unit; }
    JivIoDriver* driver() const { return _driver; }

protected:
    JivIoOperation();
    // The driver was replaced (also by none).
    virtual void driverChanged() {}

private:
    QString _driverName;
    int _unit = 0;
    JivIoDriver* _driver = nullptr;
};

#endif // JIVIOOPERATION_H
