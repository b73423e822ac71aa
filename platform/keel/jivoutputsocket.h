/*
 * JivOutputSocket: where an operation sends objects.
 *
 * Concept: an output feeds any number of inputs (JivInputSocket has one source each).
 * emitObject() delivers an object to every connected input before it returns: queued
 * for an operation that runs in its own threads (blocking while a receiver's queue is
 * full, see jivflowcontroller.h), processed at once, depth first, for one that runs in
 * direct mode. One emission reaches all receivers as one step: emissions on one output
 * from several threads (processing, timers, operationStopped()) arrive at every receiver
 * in the same order.
 *
 * Framing: startMany() and endMany() put StartInput and EndInput around the objects
 * between them; receivers see one group (nested frames are allowed). startDelay() and
 * endDelay() announce that the output's object for the current group comes later, and
 * that it is the next one.
 *
 * Group id: an output is tied to the input group of its id (0 unless set); frames that
 * the owner receives on that group are forwarded on the output (rule R6 of jivflowcontroller.h).
 *
 * Taps: a probe (JivProbeInput) taps an output and sees every object emitted on it, in
 * the emitting thread after the object was delivered; it sees no frames and is no
 * connection of any input.
 *
 * Life cycle: owned by its operation; the destructor disconnects every input and tells
 * its taps. The inner output of a compound's input proxy and the outer output of an
 * output proxy are outputs that forward what their proxy receives (feed()).
 *
 * Thread safety: emitting is safe from any thread. Connecting, disconnecting, tapping
 * and deleting are meant for a stopped or paused graph; they are locked against
 * concurrent emission all the same.
 */
#ifndef JIVOUTPUTSOCKET_H
#define JIVOUTPUTSOCKET_H

#include "platform/keel/jivflowitem.h"
#include "platform/keel/jivsocket.h"
#include <QList>
#include <atomic>
#include <mutex>
#include <vector>

class JivFlowBatch;
class JivInputSocket;

class JIVKEEL_EXPORT JivOutputSocket : public JivSocket
{
public:
    // Something that sees the objects emitted on an output (a probe).
    class JIVKEEL_EXPORT Tap
    {
    public:
        virtual ~Tap();
        virtual void tapped(const JivVariant& value) = 0;
        // The output is being deleted; the tap must forget it.
        virtual void outputDeleted(JivOutputSocket* output) = 0;
    };

    explicit JivOutputSocket(const QString& name);
    ~JivOutputSocket() override;

    bool isInput() const override { return false; }

    void emitObject(const JivVariant& value);
    void startMany();
    void endMany();
    void startDelay();
    void endDelay();

    // Connects input to this output (moving it from another source); false for null.
    bool connectInput(JivInputSocket* input);
    void disconnectInput(JivInputSocket* input);
    void disconnectAll();
    QList<JivInputSocket*> connectedInputs() const;
    bool isConnected() const;

    void addTap(Tap* tap);
    void removeTap(Tap* tap);

    // The input whose source feeds this output when it belongs to a proxy, else null.
    JivInputSocket* feed() const { return _feed; }

    // Runtime: delivers one item to every connected input; deferred work goes to batch.
    void send(const JivVariant& value, JivFlowItem::Kind kind, JivFlowBatch& batch);
    // Runtime: sends one item and runs the deferred work.
    void sendNow(const JivVariant& value, JivFlowItem::Kind kind);
    // Serialises every change of a connection in the process.
    static std::mutex& topologyMutex();

protected:
    void setFeed(JivInputSocket* input) { _feed = input; }

private:
    friend class JivInputSocket;
    void connectLocked(JivInputSocket* input);
    void disconnectLocked(JivInputSocket* input);

    mutable std::mutex _mutex;
    std::vector<JivInputSocket*> _targets;
    std::vector<Tap*> _taps;
    JivInputSocket* _feed = nullptr;
};

#endif // JIVOUTPUTSOCKET_H
