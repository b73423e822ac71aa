/*
 * JivFlowController: the flow control of one operation: its input queues, the rules
 * that turn queued objects into passes of process() and sync events, and the threads
 * (or the direct-mode pump) that run them.
 *
 * Every JivDefaultOperation owns one. Operations never call it; they see its effects
 * through process(), syncEvent(), readInput()/firstObject() and activeInputGroup().
 *
 * Vocabulary. An output sends a stream of items: objects, StartInput and EndInput
 * (startMany()/endMany(), a frame), and the delay announcements of startDelay() and
 * endDelay(). Each input queues what its source sends, in order. A pass is one call of
 * process() with one object of every connected input of one group. A frame is what lies
 * between a StartInput and its EndInput on one group.
 *
 * The rules (each is pinned by a test of its own):
 *
 *  R1 Groups. Connected inputs of one non-negative group are processed together: a pass
 *     runs when every connected input of the group has an object at its head. An
 *     unconnected input never takes part and never blocks (optional or not). Inputs of a
 *     negative group are independent: each object is a pass of its own, and
 *     activeInputGroup() gives that negative id. Across groups and independent inputs,
 *     what became ready first runs first (arrival order).
 *
 *  R2 One event per frame and group. When several inputs of a group are framed by
 *     one source, the group sees one StartInput and one EndInput: an event is taken
 *     when every connected input of the group has it at its head (as objects are), and
 *     all those markers are consumed together. If some inputs hold objects while others
 *     hold an event, the event is taken alone.
 *
 *  R3 Events are barriers. A sync event is delivered only when no pass of the
 *     operation is running (also with several threads), and no later pass starts before
 *     it is delivered: EndInput follows every pass of its frame.
 *
 *  R4 Group 0 leads. When group 0 has connected inputs and some positive group
 *     has connected inputs too, the operation alternates: one group-0 pass, then the
 *     positive group's frame that belongs to it (StartInput, its passes, EndInput), and
 *     only then the next group-0 pass. A group-0 object waits while a frame is open and
 *     while the frame of the previous group-0 pass has not come; a frame waits for its
 *     group-0 pass ("id before StartInput"), and a ready group-0 pass goes before a
 *     ready StartInput. Objects of a positive group outside frames are not held. With
 *     group 0 unconnected, positive groups run as their objects arrive.
 *
 *  R5 Delays. A startDelay() that reaches a group-0 input stands for the group-0 pass
 *     of the next frame: the frame may start, the delayed group-0 object is processed
 *     inside it when it comes, and the frame's EndInput waits for it.
 *
 *  R6 Forwarding by group tie. A frame that arrives on group g (g >= 0) is
 *     forwarded on every output whose group id is g: StartInput before syncEvent() is
 *     called, EndInput after it returns, so that whatever the operation emits while the
 *     frame is processed (syncEvent() included) lies inside the forwarded frame.
 *     syncEvent() is a notification: forwarding happens whether it is overridden or
 *     not. Frames on independent inputs reach syncEvent() and are not forwarded.
 *     Compounds forward through their proxies exactly as objects.
 *
 *  R7 Order. An emission reaches every connected input before emitObject()
 *     returns, under the output's lock, so emissions on one output from several threads
 *     arrive in one order at every receiver.
 *
 *  R8 Back pressure. A queue holds a bounded number of items (defaultQueueCapacity());
 *     a producer that finds it full blocks until there is room, while the receiver runs
 *     or stops. Nothing is dropped: a receiver that is pausing or paused takes items
 *     beyond the bound (so that producers can finish their pass and come to rest), and
 *     items are discarded only by interrupt() and by an operation that is stopped.
 *
 *  R9 Stop in data-flow order. A stopping operation keeps processing until every
 *     upstream operation that is stopping has stopped and its own queues are drained;
 *     then operationStopped() is called (it may emit), then the state becomes Stopped.
 *     Pairs that R4 cannot make any more (a frame whose group-0 object never came) are
 *     then processed alone rather than lost. interrupt() discards the queues, waits for
 *     the running pass and calls operationStopped().
 *
 *  R10 Pause. Pausing lets the running passes end and starts no new one; queued
 *     items stay queued and are processed after the resume.
 *
 *  R11 Locks. process() and syncEvent() run under processLock() taken for
 *     reading; check(), aboutToChangeState() and operationStopped() are called without
 *     it, so that timer handlers and slots that take it for writing never run during a
 *     pass and never deadlock a stop.
 *
 *  R12 Errors. An exception thrown by process() or syncEvent() ends that pass (the
 *     frame is still forwarded); the operation emits errorOccured(operation, message)
 *     and goes on with the next pass.
 *
 *  R13 Ordered passes. An operation with ordered passes (setOrderedPasses(true)) that
 *     runs on several threads numbers its passes in the order they are taken. A pass
 *     enters (takes processLock() and calls process()) only once the pass before it has
 *     called admitNextPass() or ended, so what a pass reads and changes of the
 *     operation before it admits the next one it does in input order;
 *     waitForEarlierPasses() returns once every earlier pass has ended, so what a pass
 *     emits after it reaches each output in input order. The passes run at once in
 *     between. With one thread, or in direct mode, both return at once. The waits are
 *     not counted as busy time.
 *
 * Threads: in threaded mode each operation has its own long-lived worker thread (or
 * threadCount() of them, when it declared threading capabilities), started with the
 * operation and ended when it stops. A worker that finds nothing to do sleeps on the
 * controller's condition at once. A new item wakes one sleeping worker, not all; a
 * worker that takes a unit while more is queued wakes one more, so a burst spreads over
 * the workers it can use; a worker that ends a unit selects the next one itself. State
 * and topology changes wake every worker. In direct mode there is no thread:
 * an emission makes the receiver process at once on the emitting thread, depth first,
 * and state changes complete on the calling thread, so a graph runs deterministically.
 *
 * Thread safety: all state is guarded by one mutex per operation; user code (process(),
 * syncEvent(), hooks) is never called under it.
 */
#ifndef JIVFLOWCONTROLLER_H
#define JIVFLOWCONTROLLER_H

#include "platform/keel/jivflowitem.h"
#include "platform/keel/jivkeelglobal.h"
#include <vector>

class JivDefaultOperation;
class JivFlowBatch;
class JivInputSocket;
class JivOperation;

class JIVKEEL_EXPORT JivFlowController
{
public:
    enum SyncType { StartInput = 0, EndInput = 1 };

    // What syncEvent() receives: the kind of event, the input group it arrived on and
    // the first input of that group that carried it.
    class JIVKEEL_EXPORT SyncEvent
    {
    public:
        SyncEvent(SyncType type, int groupId, JivInputSocket* input) : _type(type), _groupId(groupId), _input(input) {}
        SyncType type() const { return _type; }
        int groupId() const { return _groupId; }
        JivInputSocket* input() const { return _input; }

    private:
        SyncType _type;
        int _groupId;
        JivInputSocket* _input;
    };

    // Receives the sync events of an operation (JivOperation is one).
    class JIVKEEL_EXPORT SyncListener
    {
    public:
        virtual ~SyncListener();
        virtual void syncEvent(SyncEvent* event) = 0;
    };

    explicit JivFlowController(JivDefaultOperation* operation);
    ~JivFlowController();
    JivFlowController(const JivFlowController&) = delete;
    JivFlowController& operator=(const JivFlowController&) = delete;

    // Items queued per input before a producer blocks (at least 1). Read at each start.
    static int defaultQueueCapacity();
    static void setDefaultQueueCapacity(int capacity);

    // ---- Runtime interface (sockets and operations) ----

    // Queues one item for input (a socket of this controller's operation).
    void push(JivInputSocket* input, const JivVariant& value, JivFlowItem::Kind kind, JivFlowBatch& batch);
    // A connection or a group id of one of the inputs changed.
    void topologyChanged();
    // The operation's input list changed.
    void inputsChanged();

    // Start of a run: empties the queues, resets the flow state and accepts items.
    void prepareStart(bool direct, int threads);
    // Starts the worker threads (threaded mode).
    void startWorkers();
    // The operation's state changed: wake workers and producers, or pump (direct mode).
    void wake();
    // Direct mode: processes what can be processed now, on the calling thread.
    void pump();
    // Every operation of a stopping graph is marked Stopping: a stop may complete now.
    void armStop();
    // The operations to wait for before a stop completes.
    void setUpstream(std::vector<JivOperation*> upstream);
    // After operationStopped(): takes no more items; returns the objects discarded.
    int stopAccepting();
    // Waits for the worker threads to end (not the calling one).
    void join();
    bool isDirect() const;
    // Objects queued (all inputs), for diagnostics and tests.
    int queuedObjects() const;
    // Time spent in process() and syncEvent() by all threads since construction, less
    // the time they waited for room in a receiver's queue, for benchmarks (in direct
    // mode it includes the passes downstream that ran inside).
    qint64 busyNanoseconds() const;

    // The group of the pass or event running on the calling thread for this controller
    // (0 when none).
    int activeInputGroup() const;
    // Ordered passes (R13), called from the pass running on the calling thread; without
    // one, or when the passes are not ordered, they return at once.
    void admitNextPass();
    void waitForEarlierPasses();
    // The object of input in the pass running on the calling thread, or invalid.
    static JivVariant currentObject(const JivInputSocket* input);

private:
    class Private;
    Private* d;
};

#endif // JIVFLOWCONTROLLER_H
