/*
 * JivEmulatorIoDriver ("JivEmulatorIoDriver"): digital inputs and outputs in memory.
 *
 * Unit 0 is the only unit: 16 outputs and inputCount inputs (1 unless set). All drivers
 * of a process that open unit 0 share it, as they would share a card. Every change of an
 * output is logged with the layer clock's monotonic milliseconds (switchLog()), which
 * tests read. trigger(input) injects a rising input: the listener hears it in the calling
 * thread.
 *
 * Thread safety: the unit's state and log are locked.
 */
#ifndef JIVEMULATORIODRIVER_H
#define JIVEMULATORIODRIVER_H

#include "platform/keel/jiviodriver.h"
#include <QList>

class JivEmulatorIoDriver : public JivIoDriver
{
    Q_OBJECT
    Q_PROPERTY(int inputCount READ inputCount WRITE setInputCount)
    Q_PROPERTY(int outputCount READ outputCount STORED false)

public:
    struct Switch
    {
        qint64 milliseconds;
        int channel;
        bool on;
    };

    JivEmulatorIoDriver();
    ~JivEmulatorIoDriver() override;

    const JivMetaObject* jivMetaObject() const override;
    bool open(int unit) override;
    void close() override;
    bool isOpen() const override { return _open; }
    int outputCount() const override;
    int inputCount() const override { return _inputCount; }
    void setInputCount(int count) { _inputCount = count < 0 ? 0 : count; }
    bool setOutput(int channel, bool on) override;
    bool output(int channel) const override;

    Q_INVOKABLE void trigger(int input);

    static QList<Switch> switchLog();
    static void resetUnit();

private:
    bool _open = false;
    int _inputCount = 1;
};

#endif // JIVEMULATORIODRIVER_H
