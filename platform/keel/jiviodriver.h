/*
 * JivIoDriver: the interface of a digital input/output unit.
 *
 * Concept: a driver opens one unit by number and then switches its outputs
 * (setOutput(channel, on)) and reports rising inputs to its listener (the digital-input
 * operation). The operations time pulses themselves; a driver only switches. Drivers are
 * created by their registered class name (registry superclass "JivIoDriver"); their
 * settings are Qt properties reached by name (JivConfigurable).
 *
 * Thread safety: setOutput() may be called from any thread (processing and owner
 * threads); implementations lock. The listener is called from the driver's thread, or
 * from the thread that injects an input in an emulation.
 */
#ifndef JIVIODRIVER_H
#define JIVIODRIVER_H

#include "platform/core/jivconfigurable.h"
#include "platform/keel/jivkeelglobal.h"
#include "platform/core/serialization/jivmetaobject.h"
#include <QObject>
#include <atomic>

class JIVKEEL_EXPORT JivIoDriver : public QObject, public JivConfigurable
{
    Q_OBJECT
    Q_INTERFACES(JivConfigurable)

public:
    class JIVKEEL_EXPORT Listener
    {
    public:
        virtual ~Listener();
        virtual void inputTriggered(int input) = 0;
    };

    explicit JivIoDriver(QObject* parent = nullptr);
    ~JivIoDriver() override;

    // A driver of the registered class, child of parent; null (with a warning naming
    // the class under logModule) when the class is not a registered driver.
    static JivIoDriver* create(const QString& className, QObject* parent, const char* logModule);

    virtual const JivMetaObject* jivMetaObject() const;

    // Opens a unit; false when there is no such unit.
    virtual bool open(int unit) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual int outputCount() const = 0;
    virtual int inputCount() const = 0;
    // Switches an output; false for a channel the unit does not have or a closed unit.
    virtual bool setOutput(int channel, bool on) = 0;
    virtual bool output(int channel) const = 0;

    void setListener(Listener* listener) { _listener.store(listener); }
    Listener* listener() const { return _listener.load(); }

    QVariant property(const char* name) const override;
    bool setProperty(const char* name, const QVariant& value) override;

protected:
    void reportInput(int input);

private:
    std::atomic<Listener*> _listener{nullptr};
};

#endif // JIVIODRIVER_H
