/*
 * JivProbeInput: hands every object emitted on an output to a slot of some QObject.
 *
 * The engine taps outputs with probes to pass images and observations to its clients.
 * The slot takes one JivVariant and is named as SLOT() gives it or as a plain signature
 * ("sendImage(JivVariant)"). With Qt::AutoConnection a call from another thread than the
 * receiver's is queued to the receiver's thread (the variant shares its data, nothing is
 * copied); Qt::DirectConnection calls the slot in the emitting thread, the operation's
 * processing thread, after the object was delivered to the output's inputs.
 *
 * A probe is no connection: it sees objects only, no frames, and the output's inputs do
 * not count it. It forgets the output when the output is deleted and stops calling when
 * the receiver is gone.
 *
 * Life cycle: usually a child of the engine, found by its object name. Create and delete
 * probes while the graph is stopped.
 */
#ifndef JIVPROBEINPUT_H
#define JIVPROBEINPUT_H

#include "platform/keel/jivkeelglobal.h"
#include "platform/keel/jivoutputsocket.h"
#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <atomic>

class JIVKEEL_EXPORT JivProbeInput : public QObject, public JivOutputSocket::Tap
{
    Q_OBJECT

public:
    JivProbeInput(JivOutputSocket* output, QObject* receiver, const char* slot,
                  Qt::ConnectionType type = Qt::AutoConnection, QObject* parent = nullptr);
    ~JivProbeInput() override;

    JivOutputSocket* output() const { return _output.load(); }
    QObject* receiver() const { return _receiver.data(); }
    Qt::ConnectionType connectionType() const { return _type; }
    // False when the slot was not found on the receiver.
    bool isValid() const { return _method.isValid(); }

    void tapped(const JivVariant& value) override;
    void outputDeleted(JivOutputSocket* output) override;

private:
    std::atomic<JivOutputSocket*> _output;
    QPointer<QObject> _receiver;
    QMetaMethod _method;
    Qt::ConnectionType _type;
};

#endif // JIVPROBEINPUT_H
