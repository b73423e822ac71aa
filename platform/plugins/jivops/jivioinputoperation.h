/*
 * JivIoInputOperation ("JivIoInputOperation"): turns rising digital inputs into trigger
 * objects.
 *
 * Outputs "output0" ... one per input of the unit (at least "output0"); a rising input
 * i emits a bool true on output i while the operation runs, in the thread that reports
 * it. The driver's input count decides the outputs (made while Stopped, when the driver
 * is set and at check(true)).
 */
#ifndef JIVIOINPUTOPERATION_H
#define JIVIOINPUTOPERATION_H

#include "platform/plugins/jivops/jiviooperation.h"

class JivIoInputOperation : public JivIoOperation, public JivIoDriver::Listener
{
    Q_OBJECT

public:
    JivIoInputOperation();
    ~JivIoInputOperation() override;

    const JivMetaObject* jivMetaObject() const override;
    void check(bool reset) override;
    void process() override;

    void inputTriggered(int input) override;

protected:
    void driverChanged() override;

private:
    void matchOutputs();
};

#endif // JIVIOINPUTOPERATION_H
