/*
 * Implements the state machine, graph walks, socket lookup and guarded property access shared by
 * operations. A control call such as stop() takes the state lock, marks the new state through a
 * begin function and then calls kick(), which completes the transition when nothing has to be
 * drained. State changes go through changeState(), which checks the allowed old states, stores the
 * new one, wakes waiters and tells the parent compound. The base class has no sockets and empty
 * hooks, so subclasses supply both.
 */
#include "platform/keel/jivoperation.h"

#include "platform/core/jivexception.h"
#include "platform/core/jivrefusal.h"
#include "platform/keel/jivdeclaredproperties.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/core/jivlog.h"
#include "platform/keel/jivoperationcompound.h"
#include "platform/keel/jivoutputsocket.h"

#include <QMetaProperty>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

namespace {
std::atomic<int> s_defaultMode{JivOperation::Threaded};

QString exceptionText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}
} // namespace

// The default mode is copied here, so a later setDefaultExecutionMode() affects only operations
// created afterwards.
JivOperation::JivOperation(QObject* parent) : QObject(parent), _mode(defaultExecutionMode()) {}

JivOperation::~JivOperation()
{
    // Derived parts are already destroyed at this point, so virtual calls on this pointer reach
    // only the versions of JivOperation.
    if (_parentCompound)
        _parentCompound->childDestroyed(this);
}

const JivMetaObject* JivOperation::jivMetaObject() const
{
    static constexpr JivMetaObject meta{"JivOperation", 0, true};
    return &meta;
}

void JivOperation::check(bool) {}

void JivOperation::operationStopped() {}

void JivOperation::aboutToChangeState(JivOperation::State) {}

void JivOperation::syncEvent(JivFlowController::SyncEvent*) {}

// ---- State ----------------------------------------------------------------------

namespace {
// Runs check() and turns every failure into the execution exception of a failed start.
void runCheck(JivOperation* operation, bool reset)
{
    // The handlers go from specific to general: an execution exception passes unchanged, another
    // JivException keeps its message and location, and a standard exception keeps only its text.
    try {
        operation->check(reset);
    } catch (const JivExecutionException&) {
        throw;
    } catch (const JivException& e) {
        throw JivExecutionException(e.message(), e.location());
    } catch (const std::exception& e) {
        throw JivExecutionException(exceptionText(e));
    }
}
} // namespace

void JivOperation::execute()
{
    std::lock_guard<std::recursive_mutex> lock(_stateLock);
    switch (state()) {
    case Stopped:
        // The check comes before any state change, so a check that throws leaves the operation
        // Stopped and execute() can be tried again.
        runCheck(this, true);
        beginStart();
        completeStart();
        // Sources start last, when this operation is already Running, so that their first objects
        // do not meet an operation that is still starting.
        startSourcesOrStop(true);
        break;
    case Paused:
    case Pausing:
        // Resuming checks without a reset. If the check throws, the operation stays Paused or
        // Pausing.
        runCheck(this, false);
        beginResume();
        kick();
        startSourcesOrStop(false);
        break;
    case Starting:
    case Running:
        break;
    case Stopping:
    case Interrupted:
        throw JivExecutionException(tr("The operation \"%1\" is still stopping.").arg(objectName()));
    }
}

void JivOperation::startSourcesOrStop(bool reset)
{
    // A source that cannot start (a driver out of memory) fails the start like a check
    // does, and the graph that runs already stops again instead of waiting for frames.
    QString message;
    try {
        startSources(reset);
        return;
    } catch (const JivException& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = exceptionText(e);
    }
    // The message was copied out because the exception object ends with its handler. stop() takes
    // the state lock a second time, which works because that mutex is recursive.
    stop();
    throw JivExecutionException(tr("A source could not start: %1").arg(message));
}

void JivOperation::pause()
{
    std::lock_guard<std::recursive_mutex> lock(_stateLock);
    State s = state();
    // Pausing has an effect only while Starting or Running; in other states the call returns
    // without an error.
    if (s != Running && s != Starting)
        return;
    beginPause();
    kick();
}

void JivOperation::stop()
{
    std::lock_guard<std::recursive_mutex> lock(_stateLock);
    State s = state();
    if (s == Stopped || s == Stopping || s == Interrupted)
        return;
    // This only marks the stop; kick() carries it out. In the base class both happen within this
    // call, going from Running through Stopping to Stopped.
    beginStop();
    kick();
}

void JivOperation::interrupt()
{
    std::lock_guard<std::recursive_mutex> lock(_stateLock);
    State s = state();
    // Unlike stop(), this lets Stopping through, so an interrupt can overtake a stop that is still
    // in progress.
    if (s == Stopped || s == Interrupted)
        return;
    beginInterrupt();
    kick();
}

// Waits for an exact state without taking the state lock, so other threads can go on controlling
// the operation. A negative time waits without limit; otherwise false means the time ran out. A
// state that is left again before the waiter wakes can be missed, so wait for lasting states such
// as Stopped or Paused.
bool JivOperation::wait(JivOperation::State wanted, int milliseconds)
{
    std::unique_lock<std::mutex> lock(_waitMutex);
    auto reached = [&] { return state() == wanted; };
    if (milliseconds < 0) {
        _waitCondition.wait(lock, reached);
        return true;
    }
    return _waitCondition.wait_for(lock, std::chrono::milliseconds(milliseconds), reached);
}

JivOperation::ExecutionMode JivOperation::defaultExecutionMode()
{
    return ExecutionMode(s_defaultMode.load());
}

void JivOperation::setDefaultExecutionMode(ExecutionMode mode)
{
    s_defaultMode.store(mode);
}

void JivOperation::setExecutionMode(ExecutionMode mode)
{
    _mode = mode;
}

void JivOperation::beginStart()
{
    changeState(Starting, {Stopped});
}

void JivOperation::completeStart()
{
    changeState(Running, {Starting});
}

void JivOperation::startSources(bool) {}

void JivOperation::beginResume()
{
    // Pausing is accepted too, so a pause that has not completed can be taken back.
    changeState(Running, {Paused, Pausing});
}

void JivOperation::beginPause()
{
    changeState(Pausing, {Running, Starting});
}

void JivOperation::beginStop()
{
    changeState(Stopping, {Starting, Running, Pausing, Paused});
}

void JivOperation::beginInterrupt()
{
    changeState(Interrupted, {Starting, Running, Pausing, Paused, Stopping});
}

void JivOperation::kick()
{
    // An operation without flow control of its own has nothing to drain.
    State s = state();
    if (s == Pausing) {
        changeState(Paused, {Pausing});
    } else if (s == Stopping || s == Interrupted) {
        // The hook runs before Stopped is stored, so a thread waiting for Stopped wakes only after
        // the hook has returned.
        callGuarded([this] { operationStopped(); });
        // Interrupted is listed as well because an interrupt() may replace Stopping while the hook
        // runs.
        changeState(Stopped, {Stopping, Interrupted});
    }
}

// Moves to newState only if the current state is listed in from, and returns false otherwise.
// Test, hook and store share one lock, so a late step cannot overwrite a newer decision: if kick()
// saw Pausing but a stop has since set Stopping, its change to Paused is refused.
bool JivOperation::changeState(State newState, std::initializer_list<State> from)
{
    {
        std::lock_guard<std::recursive_mutex> transition(_transitionMutex);
        State current = state();
        if (std::find(from.begin(), from.end(), current) == from.end())
            return false;
        // During this hook state() still returns the old state; the new one is passed as the
        // argument.
        callGuarded([&] { aboutToChangeState(newState); });
        storeState(newState);
    }
    // The parent is told after this transition's lock is released, so its handler does not run
    // inside it. It receives only the operation, and the state may have moved on by then.
    notifyParent();
    return true;
}

void JivOperation::storeState(State newState)
{
    {
        // Storing under the wait mutex keeps the change from falling between a waiter's test and
        // its sleep, where the wakeup would be lost.
        std::lock_guard<std::mutex> lock(_waitMutex);
        _state.store(newState, std::memory_order_release);
    }
    _waitCondition.notify_all();
}

void JivOperation::notifyParent()
{
    if (_parentCompound)
        _parentCompound->childStateChanged(this);
}

void JivOperation::reportError(const QString& message)
{
    emit errorOccured(this, message);
}

namespace {
// Walks from an output back to the operation that really emits. An output with a feed is the inner
// side of a proxy, so the walk continues at the source of the outer input: inner input, proxy
// output, proxy input, outside output, owner. The depth limit ends the recursion if proxies form a
// loop.
void collectUpstream(JivOutputSocket* output, std::vector<JivOperation*>& operations, int depth)
{
    if (!output || depth > 256)
        return;
    if (JivInputSocket* feed = output->feed()) {
        collectUpstream(feed->source(), operations, depth + 1);
        return;
    }
    JivOperation* owner = output->owner();
    // An operation that feeds several inputs is listed once.
    if (owner && std::find(operations.begin(), operations.end(), owner) == operations.end())
        operations.push_back(owner);
}

// The opposite walk: forwarding inputs are followed through to the inputs behind them, and the
// others contribute their flow controller once. An input with neither is skipped.
void collectDownstream(JivOutputSocket* output, std::vector<JivFlowController*>& controllers, int depth)
{
    if (!output || depth > 256)
        return;
    for (JivInputSocket* input : output->connectedInputs()) {
        if (JivOutputSocket* forward = input->forwardOutput()) {
            collectDownstream(forward, controllers, depth + 1);
        } else if (JivFlowController* flow = input->flowController()) {
            if (std::find(controllers.begin(), controllers.end(), flow) == controllers.end())
                controllers.push_back(flow);
        }
    }
}
} // namespace

std::vector<JivOperation*> JivOperation::upstreamOperations() const
{
    std::vector<JivOperation*> operations;
    for (int i = 0; i < inputCount(); ++i)
        if (JivInputSocket* in = inputAt(i))
            collectUpstream(in->source(), operations, 0);
    // An operation connected back to itself is not its own upstream. downstreamControllers() has
    // no such filter, so there its own controller can appear.
    operations.erase(std::remove(operations.begin(), operations.end(), this), operations.end());
    return operations;
}

std::vector<JivFlowController*> JivOperation::downstreamControllers() const
{
    std::vector<JivFlowController*> controllers;
    for (int i = 0; i < outputCount(); ++i)
        collectDownstream(outputAt(i), controllers, 0);
    return controllers;
}

// ---- Sockets --------------------------------------------------------------------

int JivOperation::inputCount() const
{
    // These defaults describe an operation without sockets. A subclass must override count and
    // accessor together, since the lookups below run over indexes 0 to count - 1.
    return 0;
}

int JivOperation::outputCount() const
{
    return 0;
}

JivInputSocket* JivOperation::inputAt(int) const
{
    return nullptr;
}

JivOutputSocket* JivOperation::outputAt(int) const
{
    return nullptr;
}

void JivOperation::forgetSocket(JivSocket*) {}

JivInputSocket* JivOperation::input(const QString& name) const
{
    for (int i = 0; i < inputCount(); ++i) {
        JivInputSocket* socket = inputAt(i);
        // Empty slots are skipped, and the first socket with a matching name wins.
        if (socket && socketName(socket) == name)
            return socket;
    }
    return nullptr;
}

JivOutputSocket* JivOperation::output(const QString& name) const
{
    for (int i = 0; i < outputCount(); ++i) {
        JivOutputSocket* socket = outputAt(i);
        if (socket && socketName(socket) == name)
            return socket;
    }
    return nullptr;
}

QList<JivInputSocket*> JivOperation::inputs() const
{
    QList<JivInputSocket*> list;
    for (int i = 0; i < inputCount(); ++i)
        list.append(inputAt(i));
    return list;
}

QList<JivOutputSocket*> JivOperation::outputs() const
{
    QList<JivOutputSocket*> list;
    for (int i = 0; i < outputCount(); ++i)
        list.append(outputAt(i));
    return list;
}

QStringList JivOperation::inputNames() const
{
    QStringList names;
    for (int i = 0; i < inputCount(); ++i)
        names.append(socketName(inputAt(i)));
    return names;
}

QStringList JivOperation::outputNames() const
{
    QStringList names;
    for (int i = 0; i < outputCount(); ++i)
        names.append(socketName(outputAt(i)));
    return names;
}

QString JivOperation::socketName(const JivSocket* socket) const
{
    // A socket of another owner yields an empty name, as a null one does.
    if (!socket || socket->owner() != this)
        return QString();
    return socket->name();
}

QVariant JivOperation::socketProperty(const JivSocket*, const char*) const
{
    return QVariant();
}

bool JivOperation::connectOutput(const QString& outputName, JivOperation* target, const QString& inputName)
{
    if (!target)
        return false;
    // An unknown name gives a null socket here, which the other overload answers with false.
    return connectOutput(output(outputName), target->input(inputName));
}

bool JivOperation::connectOutput(JivOutputSocket* output, JivInputSocket* input)
{
    if (!output || !input)
        return false;
    return output->connectInput(input);
}

// ---- Configuration --------------------------------------------------------------

bool JivOperation::splitDotted(const char* name, QByteArray* first, QByteArray* rest)
{
    if (!name)
        return false;
    // Splits at the first dot only: "a.b.c" gives "a" and "b.c". Without a dot the result is false
    // and both outputs stay untouched.
    const char* dot = std::strchr(name, '.');
    if (!dot)
        return false;
    *first = QByteArray(name, int(dot - name));
    *rest = QByteArray(dot + 1);
    return true;
}

QVariant JivOperation::property(const char* name) const
{
    // Dotted paths are not resolved at this level; they read as an invalid variant and are refused
    // when written.
    if (!name || std::strchr(name, '.'))
        return QVariant();
    const QMetaObject* meta = metaObject();
    int index = meta->indexOfProperty(name);
    if (index >= 0)
        return meta->property(index).read(this);
    if (dynamicPropertyNames().contains(QByteArray(name)))
        return QObject::property(name);
    return QVariant();
}

bool JivOperation::setProperty(const char* name, const QVariant& value)
{
    if (!name || std::strchr(name, '.'))
        return false;
    const QMetaObject* meta = metaObject();
    int index = meta->indexOfProperty(name);
    if (index < 0) {
        // Only a dynamic property that exists already is written; none is created.
        if (!dynamicPropertyNames().contains(QByteArray(name)))
            return false;
        // QObject::setProperty() returns false for dynamic properties even when it stores the
        // value, so its result is not passed on.
        QObject::setProperty(name, value);
        return true;
    }
    QMetaProperty property = meta->property(index);
    if (!property.isWritable())
        return false;
    // A read-only property fails silently above, whereas a write blocked by the current state is
    // reported before returning false.
    if (!protectionAllows(name)) {
        JivRefusal::refuse(logModule(), tr("The property \"%1\" of \"%2\" cannot be changed in the current state.")
                                            .arg(QString::fromLatin1(name), objectName()));
        return false;
    }
    return JivKeel::writeDeclaredProperty(this, property, value, logModule());
}

void JivOperation::setProtectionLevel(const char* propertyName, int level)
{
    if (!propertyName)
        return;
    std::lock_guard<std::mutex> lock(_protectionMutex);
    // Level 0 is the default of the lookup, so unprotected names need no entry.
    if (level <= 0)
        _protection.remove(QByteArray(propertyName));
    else
        _protection.insert(QByteArray(propertyName), level);
}

int JivOperation::protectionLevel(const char* propertyName) const
{
    std::lock_guard<std::mutex> lock(_protectionMutex);
    return _protection.value(QByteArray(propertyName), 0);
}

// Level 2 and above requires Stopped, level 1 also permits Paused, and level 0 permits any state.
// Pausing is not enough for level 1, because the operation may still be working.
bool JivOperation::protectionAllows(const char* name) const
{
    int level = protectionLevel(name);
    State s = state();
    if (level >= 2)
        return s == Stopped;
    if (level == 1)
        return s == Stopped || s == Paused;
    return true;
}

const char* JivOperation::logModule() const
{
    return "Jiv";
}
