/*
 * JivDefaultOperation: the base of the system's operations: a basic operation with flow
 * control (jivflowcontroller.h) and processing threads.
 *
 * Subclasses create their sockets in the constructor, declare their settings as Qt
 * properties and implement process() (and, when they care about frames, syncEvent()).
 * process() reads the objects of the current pass with readInput() or
 * JivInputSocket::firstObject(), and activeInputGroup() tells which group the pass is
 * for; it emits with emitObject() or on an output.
 *
 * Threads: in threaded mode the operation processes in one long-lived worker thread per
 * run, one pass at a time. setThreadingCapabilities() with any non-zero flags (their
 * meaning is the operation's) and setThreadCount(n) with n > 1 give it n workers that
 * run passes concurrently; sync events still wait for every running pass (rule R3).
 * Both take effect at the next start. An operation whose results must leave in the order
 * its objects came calls setOrderedPasses(true) in its constructor (rule R13): a pass
 * then begins once the one before it called admitNextPass() (or ended), and
 * waitForEarlierPasses() holds it until every earlier pass has ended, so it emits after
 * that call in input order; both are no-ops with one thread.
 *
 * Locks: processLock() is held for reading while process() or syncEvent() runs (by every
 * worker); timer handlers and slots that must not run during a pass take it for
 * writing. The runtime calls check(), aboutToChangeState() and operationStopped()
 * without holding it. An operation whose settings are plain members that its passes
 * read calls setSettingsGuardedByProcessLock(true): every property(name) and
 * setProperty(name, value) then takes processLock() for writing, so each change falls
 * between two passes (see "Settings while processing runs" at JivOperation).
 *
 * Sources: an operation that produces objects on its own (a camera) overrides
 * startSource(reset), called once the whole graph runs (at a start with reset true, at
 * a resume with false), and stopSource(), called in the operation's own thread when a
 * pause or a stop takes effect, before operationStopped(). stopSource() must return only
 * when nothing more will be emitted from its own threads.
 *
 * Thread safety: as JivOperation. readInput(), firstObject() and activeInputGroup() are
 * meaningful on the processing thread during a pass.
 */
#ifndef JIVDEFAULTOPERATION_H
#define JIVDEFAULTOPERATION_H

#include "platform/keel/jivbasicoperation.h"
#include "platform/core/jivreadwritelock.h"

class JIVKEEL_EXPORT JivDefaultOperation : public JivBasicOperation
{
    Q_OBJECT

public:
    explicit JivDefaultOperation(QObject* parent = nullptr);
    ~JivDefaultOperation() override;

    JivReadWriteLock& processLock() const { return _processLock; }
    int activeInputGroup() const;

    int threadCount() const { return _threadCount; }
    void setThreadCount(int count);
    int threadingCapabilities() const { return _threadingCapabilities; }
    void setThreadingCapabilities(int flags) { _threadingCapabilities = flags; }
    bool hasOrderedPasses() const { return _orderedPasses; }
    // Worker threads the next start gives the operation.
    int effectiveThreadCount() const;

    // Objects waiting in the input queues (diagnostics, tests).
    int queuedObjects() const;
    // Nanoseconds spent in process() and syncEvent(), all workers together, since
    // construction, less the waits for room in a receiver's queue (benchmarks: busy /
    // (wall time x threads) is a stage's load).
    qint64 busyNanoseconds() const;

    QVariant property(const char* name) const override;
    bool setProperty(const char* name, const QVariant& value) override;

protected:
    JivFlowController* flowController() const override { return _flow; }

    virtual void startSource(bool reset);
    virtual void stopSource();

    void beginStart() override;
    void completeStart() override;
    void startSources(bool reset) override;
    void beginStop() override;
    void kick() override;

    // Set in the constructor; not to be combined with setters that lock processLock()
    // themselves (the lock is not recursive).
    void setSettingsGuardedByProcessLock(bool guarded) { _settingsGuarded = guarded; }

    // Ordered passes (see above); set in the constructor. The two calls are meaningful in
    // process() only.
    void setOrderedPasses(bool ordered) { _orderedPasses = ordered; }
    void admitNextPass();
    void waitForEarlierPasses();

private:
    friend class JivFlowController;
    // Called by the flow controller in the operation's own thread.
    void finishPause();
    void finishStop();

    JivFlowController* _flow;
    mutable JivReadWriteLock _processLock;
    int _threadCount = 1;
    int _threadingCapabilities = 0;
    bool _settingsGuarded = false;
    bool _orderedPasses = false;
};

#endif // JIVDEFAULTOPERATION_H
