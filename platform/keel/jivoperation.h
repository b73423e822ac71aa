/*
 * JivOperation: one node of a processing graph, and the base of everything that runs
 * in one (basic and default operations, camera operations, compounds, engines).
 *
 * Concept: an operation has named inputs and outputs (see JivBasicOperation), declared
 * Qt properties that are its configuration, and a state. Objects arrive on its inputs,
 * process() handles them (one pass at a time, see jivflowcontroller.h), and results
 * leave through its outputs.
 *
 * Life cycle and states:
 *
 *   Stopped --execute()--> Starting --> Running --pause()--> Pausing --> Paused
 *      ^                                   ^                              |
 *      |                                   +-----------execute()----------+
 *      +--- Stopping <--stop()-- (Starting, Running, Pausing, Paused)
 *      +--- Interrupted <--interrupt()-- (any state but Stopped)
 *
 *  - execute() from Stopped calls check(true) in the calling thread, from Paused
 *    check(false); an exception from check() leaves the state as it was and leaves
 *    execute() as JivExecutionException. A source that cannot start (whatever it throws)
 *    stops the graph again, and execute() throws JivExecutionException with its reason.
 *  - aboutToChangeState(newState) is called before every change, without locks held.
 *  - stop() drains in data-flow order (rule R9); Pausing and Stopping end in the
 *    operation's own thread once its passes are done; operationStopped() is called once
 *    per run, just before Stopped, and may still emit. interrupt() ends without
 *    draining and still calls operationStopped(); the end state is Stopped.
 *  - wait(state, ms) blocks until the state is reached (true) or the time is up.
 *  - pause(), stop(), interrupt() and execute() take stateLock(), a recursive mutex that
 *    callers may hold around a sequence of such calls (stop, wait, rebuild, execute).
 *  - Delete an operation only while it is Stopped; a compound deletes its children.
 *
 * Configuration: setProperty(name, value) and property(name) (JivConfigurable) are
 * virtual and route dotted names: "child.prop" reaches a compound's child, "driver.prop"
 * a camera operation's driver. A plain declared name is written through the meta
 * object (with QVariant conversion; a double written to an int property is rounded)
 * after the protection test: level 2 is writable only while Stopped, level 1 while
 * Stopped or Paused (setProtectionLevel). An undeclared name returns false and creates
 * no dynamic property; an existing dynamic property is read and updated. A value that
 * the property's type cannot hold (an int out of range, NaN for an int, an enum value
 * that is not declared: Jiv::fitsType) is refused, and so is one that the setter refuses
 * (JivRefusal, see platform/core/jivrefusal.h): false, a warning under logModule(), and
 * the reason in every JivRefusal scope of the caller. Calls through a QObject* keep Qt's
 * own behaviour, except that a refusing setter still logs and tells the caller's scope.
 *
 * Settings while processing runs: most settings are changed while frames flow (from the
 * client, a remote peer or a timer), so every operation guards its own settings with
 * its own lock, and callers never lock an operation's settings for it. The usual forms:
 * setters (or the whole configuration by name, JivDefaultOperation::
 * setSettingsGuardedByProcessLock) that take the operation's processLock() for writing,
 * so a change falls between two passes; a mutex of the operation's own around the
 * settings, under which a pass takes a copy; or atomics for single values. Whatever the
 * form, a setter must not be called from the operation's own pass while it takes a lock
 * that the pass already holds (processLock() is not recursive).
 *
 * Execution mode: Threaded (each operation processes in its own threads, the normal
 * case) or Direct (a graph runs synchronously on the calling thread; for deterministic
 * tests). Set it while Stopped; a compound hands its mode to its children, new ones
 * included. New operations take defaultExecutionMode().
 *
 * Errors: an exception from process() or syncEvent() ends that pass and is reported as
 * errorOccured(this, message); every enclosing compound relays it with the same
 * arguments. The graph keeps running.
 *
 * Thread safety: state() may be read from any thread. Configure and connect while the
 * graph is stopped or paused. Timers of an operation (QObject::startTimer) fire in the
 * thread that owns the object, not in its processing thread.
 */
#ifndef JIVOPERATION_H
#define JIVOPERATION_H

#include "platform/core/jivconfigurable.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivflowcontroller.h"
#include "platform/keel/jivkeelglobal.h"
#include "platform/core/serialization/jivmetaobject.h"
#include "platform/core/jivsharedobject.h"
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

class JivInputSocket;
class JivOperationCompound;
class JivOutputSocket;
class JivSocket;

class JIVKEEL_EXPORT JivOperation : public QObject,
                                    public JivSharedObject,
                                    public JivConfigurable,
                                    public JivFlowController::SyncListener
{
    Q_OBJECT
    Q_INTERFACES(JivConfigurable)

public:
    enum State { Stopped = 0, Starting = 1, Running = 2, Pausing = 3, Paused = 4, Stopping = 5, Interrupted = 6 };
    Q_ENUM(State)
    enum ExecutionMode { Threaded = 0, Direct = 1 };
    Q_ENUM(ExecutionMode)

    explicit JivOperation(QObject* parent = nullptr);
    ~JivOperation() override;

    // ---- Hooks that operations override ----
    virtual const JivMetaObject* jivMetaObject() const;
    // Validates the configuration before a start (reset true) or a resume (false).
    // Overrides call the base first. Throws on a configuration that cannot run.
    virtual void check(bool reset);
    // Called once the operation has processed everything at a stop; may emit.
    // Overrides call the base last.
    virtual void operationStopped();
    virtual void aboutToChangeState(JivOperation::State newState);
    virtual void process() = 0;
    void syncEvent(JivFlowController::SyncEvent* event) override;

    // ---- State ----
    State state() const { return State(_state.load(std::memory_order_acquire)); }
    void execute();
    void pause();
    void stop();
    void interrupt();
    bool wait(JivOperation::State state, int milliseconds);
    std::recursive_mutex& stateLock() const { return _stateLock; }

    ExecutionMode executionMode() const { return _mode; }
    virtual void setExecutionMode(ExecutionMode mode);
    static ExecutionMode defaultExecutionMode();
    static void setDefaultExecutionMode(ExecutionMode mode);

    // ---- Sockets ----
    virtual int inputCount() const;
    virtual int outputCount() const;
    virtual JivInputSocket* inputAt(int index) const;
    virtual JivOutputSocket* outputAt(int index) const;
    JivInputSocket* input(const QString& name) const;
    JivOutputSocket* output(const QString& name) const;
    QList<JivInputSocket*> inputs() const;
    QList<JivOutputSocket*> outputs() const;
    QStringList inputNames() const;
    QStringList outputNames() const;
    // The name under which this operation shows socket (a null string when it has none).
    virtual QString socketName(const JivSocket* socket) const;
    // A property of one of the sockets ("displayName"); invalid unless overridden.
    virtual QVariant socketProperty(const JivSocket* socket, const char* name) const;

    // Connects an output of this operation to an input of target; false when a name or
    // the target does not resolve. An input has one source: connecting it moves it.
    bool connectOutput(const QString& outputName, JivOperation* target, const QString& inputName);
    static bool connectOutput(JivOutputSocket* output, JivInputSocket* input);

    // ---- Configuration ----
    QVariant property(const char* name) const override;
    bool setProperty(const char* name, const QVariant& value) override;
    void setProtectionLevel(const char* propertyName, int level);
    int protectionLevel(const char* propertyName) const;
    // The log module of the operation's own messages.
    virtual const char* logModule() const;

    // A deep copy through the archive form (class, properties, and for compounds the
    // inner graph), or null when the class cannot be archived. The caller owns it.
    virtual JivOperation* clone() const;

    // The compound this operation is a child of, or null.
    JivOperationCompound* parentCompound() const { return _parentCompound; }

    // Runtime: a socket of this operation is being deleted.
    virtual void forgetSocket(JivSocket* socket);

signals:
    void errorOccured(JivOperation* operation, const QString& message);

protected:
    // ---- Runtime: state transitions, driven by the public calls and by the flow ----
    // Phase functions a compound calls on all its children (and they on theirs) so
    // that a whole graph changes together. The base versions change this operation's
    // state only.
    virtual void beginStart();
    virtual void completeStart();
    virtual void startSources(bool reset);
    virtual void beginResume();
    virtual void beginPause();
    virtual void beginStop();
    virtual void beginInterrupt();
    // Lets the operation act on its new state (wake threads, pump, aggregate).
    virtual void kick();

    // Changes the state: aboutToChangeState(), store, notify waiters and the parent.
    // Returns false (and changes nothing) when the state is not one of from.
    bool changeState(State newState, std::initializer_list<State> from);
    // Stores a state without the hook (the hook was called by the caller).
    void storeState(State newState);
    void notifyParent();
    // Reports an error of a pass: emits errorOccured.
    void reportError(const QString& message);
    // Calls a hook; what it throws is reported as an error, never passed on.
    template<class Hook>
    void callGuarded(Hook&& hook)
    {
        try {
            hook();
        } catch (const JivException& e) {
            reportError(e.message());
        } catch (const std::exception& e) {
            reportError(QString::fromUtf8(e.what()));
        }
    }
    // The transition lock (recursive): decisions and hooks of one state change.
    std::recursive_mutex& transitionMutex() const { return _transitionMutex; }
    // Resolved upstream operations of the connected inputs (through proxies).
    std::vector<JivOperation*> upstreamOperations() const;
    // Resolved downstream flow controllers (through proxies).
    std::vector<JivFlowController*> downstreamControllers() const;

    // Splits "first.rest"; false for a name without a point.
    static bool splitDotted(const char* name, QByteArray* first, QByteArray* rest);

private:
    friend class JivOperationCompound;
    void setParentCompound(JivOperationCompound* compound) { _parentCompound = compound; }
    bool protectionAllows(const char* name) const;
    void startSourcesOrStop(bool reset);

    std::atomic<int> _state{Stopped};
    mutable std::recursive_mutex _stateLock;
    mutable std::recursive_mutex _transitionMutex;
    mutable std::mutex _waitMutex;
    std::condition_variable _waitCondition;
    ExecutionMode _mode;
    JivOperationCompound* _parentCompound = nullptr;
    mutable std::mutex _protectionMutex;
    QHash<QByteArray, int> _protection;
};


#endif // JIVOPERATION_H
