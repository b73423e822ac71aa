/*
 * JivInputSocket: where an operation receives objects.
 *
 * Concept: an input has at most one source, an output (connecting it from another
 * output moves it; connecting it again from the same output changes nothing). What the
 * source emits is queued at the input in emission order, objects and frame markers
 * alike, and the owning operation's flow controller takes it from there (the rules are
 * in jivflowcontroller.h).
 *
 * Group id: inputs of one group (0 unless set) are processed together, one object of
 * each connected input per pass; a negative group makes the input independent (each
 * object is processed alone). Optional inputs may stay unconnected; an unconnected
 * input never takes part in a pass, optional or not, so it never blocks its group.
 *
 * firstObject() is the input's object of the pass now running in the calling thread
 * (during process() or syncEvent() of the owner); outside a pass, and for an input that
 * is not part of the current pass, it is an invalid variant.
 *
 * A compound's input proxy is an input whose objects are not queued but forwarded at
 * once, in the emitting thread, to the inputs behind it (see JivInputProxy).
 *
 * Thread safety: connect and disconnect while the operations at both ends are stopped
 * or paused; firstObject() from the owner's processing code.
 */
#ifndef JIVINPUTSOCKET_H
#define JIVINPUTSOCKET_H

#include "platform/keel/jivflowitem.h"
#include "platform/keel/jivsocket.h"
#include <atomic>

class JivFlowController;
class JivFlowBatch;
class JivOutputSocket;

class JIVKEEL_EXPORT JivInputSocket : public JivSocket
{
public:
    explicit JivInputSocket(const QString& name);
    ~JivInputSocket() override;

    bool isInput() const override { return true; }

    bool isOptional() const { return _optional; }
    void setOptional(bool optional) { _optional = optional; }
    void setGroupId(int groupId) override;

    // The output that feeds this input, or null.
    JivOutputSocket* source() const { return _source.load(std::memory_order_acquire); }
    bool isConnected() const { return source() != nullptr; }
    // Connects this input to output (moving it from its old source); null disconnects.
    void setSource(JivOutputSocket* output);
    void disconnect() { setSource(nullptr); }

    // The object of this input in the current pass, or an invalid variant.
    JivVariant firstObject() const;

    // Runtime: the controller that queues for this input (set by the owning operation),
    // or the output that a proxy forwards to.
    void setFlowController(JivFlowController* controller) { _flow = controller; }
    JivFlowController* flowController() const { return _flow; }
    JivOutputSocket* forwardOutput() const { return _forward; }

    // Runtime: takes one item from the source.
    void receive(const JivVariant& value, JivFlowItem::Kind kind, JivFlowBatch& batch);

protected:
    // A proxy's outer input forwards to its inner output.
    void setForwardOutput(JivOutputSocket* output) { _forward = output; }

private:
    friend class JivOutputSocket;
    std::atomic<JivOutputSocket*> _source{nullptr};
    JivFlowController* _flow = nullptr;
    JivOutputSocket* _forward = nullptr;
    bool _optional = false;
};

#endif // JIVINPUTSOCKET_H
