/*
 * Groups child operations into one node: it owns them, shows chosen sockets to the outside and
 * takes the children through state changes with itself. A socket is shown either as an alias,
 * which is a child's own socket under another name, or as a proxy, whose outer side faces the
 * surrounding graph and whose inner side links to children. State requests go down through the
 * begin functions and come back through childStateChanged(), which ends a pause or a stop once the
 * children have arrived. save() and load() must keep the same order of fields, because load()
 * reads by position.
 */
#include "platform/keel/jivoperationcompound.h"

#include "platform/core/registry/jivclassregistry.h"
#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivinputarchive.h"
#include "platform/keel/jivinputproxy.h"
#include "platform/core/jivlog.h"
#include "platform/core/serialization/jivoutputarchive.h"
#include "platform/keel/jivoutputproxy.h"
#include "platform/core/serialization/jivpropertyserialization.h"
#include "platform/core/serialization/jivserializationlocation.h"

#include <algorithm>
#include <memory>
#include <utility>

// A placeholder that holds a name and a position until load() knows the aliased socket. load()
// recognises it by its null socket.
JivOperationCompound::ExposedSocket::ExposedSocket(const QString& name, JivOperationCompound*) : name(name) {}

// operation is the child through which an alias is reached, so that the record can be dropped with
// that child; proxies are recorded with null.
JivOperationCompound::ExposedSocket::ExposedSocket(const QString& name, int type, JivSocket* socket,
                                                   JivOperation* operation)
    : name(name), type(type), socket(socket), operation(operation)
{
}

JivOperationCompound::JivOperationCompound(QObject* parent) : JivOperation(parent) {}

JivOperationCompound::JivOperationCompound(JivSerialization::Void) : JivOperation(nullptr) {}

JivOperationCompound::~JivOperationCompound()
{
    // The children have to go while the lists still exist, because each one takes itself out of
    // them. Left to the QObject destructor, they would be deleted after the members of this class
    // are gone.
    clear();
}

const JivMetaObject* JivOperationCompound::jivMetaObject() const
{
    // Version 1: a plain compound's archive ends with its property list, which a reader
    // reads only for a version above 0.
    static constexpr JivMetaObject meta{"JivOperationCompound", 1, true};
    return &meta;
}

void JivOperationCompound::check(bool reset)
{
    // The compound's own configuration comes first, then the children in list order. The first
    // exception ends the walk, so later children stay unchecked.
    JivOperation::check(reset);
    for (JivOperation* child : std::as_const(_children))
        child->check(reset);
}

// Empty because the children do the processing; data passes through the aliased sockets and
// proxies without a pass of the compound.
void JivOperationCompound::process() {}

// ---- Children --------------------------------------------------------------------

void JivOperationCompound::addOperation(JivOperation* operation)
{
    // Null, the compound itself and an operation that is already a child are ignored, so a
    // repeated call neither duplicates the child nor connects its error signal twice.
    if (!operation || operation == this || _children.contains(operation))
        return;
    // An operation has one compound. Leaving the old one first also drops its aliases there and
    // its error relay, which would otherwise outlive the move.
    if (JivOperationCompound* previous = operation->parentCompound())
        previous->removeOperation(operation);
    operation->setParent(this);
    operation->setParentCompound(this);
    // The mode is handed over before the child enters the list, so a child found there already
    // runs in the compound's mode.
    operation->setExecutionMode(executionMode());
    // The direct connection relays an error in the thread that emitted it, without waiting for an
    // event loop in the compound's thread.
    connect(operation, &JivOperation::errorOccured, this, &JivOperation::errorOccured, Qt::DirectConnection);
    // childStateChanged() walks the child list under this lock, possibly from a child's thread, so
    // the append must not overlap with it.
    std::lock_guard<std::recursive_mutex> transition(transitionMutex());
    _children.append(operation);
}

void JivOperationCompound::removeOperation(JivOperation* operation)
{
    // An operation that is not a child here is left alone, so its links to another compound stay
    // intact.
    if (!operation || !_children.contains(operation))
        return;
    {
        // The lock covers just the list change that childStateChanged() could see; the exposure
        // lists below are changed without it.
        std::lock_guard<std::recursive_mutex> transition(transitionMutex());
        _children.removeAll(operation);
    }
    disconnect(operation, &JivOperation::errorOccured, this, &JivOperation::errorOccured);
    // Walking backwards keeps the positions still to be visited valid after a removal. Proxies
    // have no operation recorded, so they stay, even if they fed this child.
    for (int i = int(_exposedInputs.size()) - 1; i >= 0; --i)
        if (_exposedInputs[i].operation == operation)
            _exposedInputs.removeAt(i);
    for (int i = int(_exposedOutputs.size()) - 1; i >= 0; --i)
        if (_exposedOutputs[i].operation == operation)
            _exposedOutputs.removeAt(i);
    operation->setParentCompound(nullptr);
    // Without a QObject parent the operation no longer dies with the compound, and the caller has
    // to delete it or add it elsewhere.
    operation->setParent(nullptr);
}

void JivOperationCompound::childDestroyed(JivOperation* child)
{
    {
        // The child is already being destroyed, so it serves here as an address to compare and is
        // not called. Its parent links need no reset, unlike in removeOperation().
        std::lock_guard<std::recursive_mutex> transition(transitionMutex());
        _children.removeAll(child);
    }
    // Aliases into the child point at sockets that are gone with it.
    for (int i = int(_exposedInputs.size()) - 1; i >= 0; --i)
        if (_exposedInputs[i].operation == child)
            _exposedInputs.removeAt(i);
    for (int i = int(_exposedOutputs.size()) - 1; i >= 0; --i)
        if (_exposedOutputs[i].operation == child)
            _exposedOutputs.removeAt(i);
}

JivOperation* JivOperationCompound::createOperation(const QString& className, const QString& objectName)
{
    // The result belongs to the compound, not to the caller. An unknown class gives a warning and
    // null, and the child list stays as it was.
    JivOperation* operation = JivKeel::createResource<JivOperation>(className);
    if (!operation) {
        jivLog(logModule(), QtWarningMsg, "%s",
               tr("Cannot create an operation of class \"%1\".").arg(className).toLocal8Bit().constData());
        return nullptr;
    }
    operation->setObjectName(objectName);
    addOperation(operation);
    return operation;
}

JivOperation* JivOperationCompound::childOperation(const QString& objectName) const
{
    // Names are not forced to be unique: with two children of the same name, the one added first
    // is found, and dotted names reach that one too.
    for (JivOperation* child : std::as_const(_children))
        if (child->objectName() == objectName)
            return child;
    return nullptr;
}

void JivOperationCompound::clear()
{
    // While this is set, forgetSocket() returns at once, so sockets that die with their children
    // or proxies do not edit and renumber the exposure lists during the teardown.
    _clearing = true;
    // The loop ends only because each deleted child shortens the list through childDestroyed().
    // Deleting from the back removes the children in reverse order of their adding.
    while (!_children.isEmpty())
        delete _children.last(); // removes itself (childDestroyed)
    // The records move to local lists, so the members are already empty while the proxies are
    // deleted and no lookup can return a proxy that is on its way out.
    QList<ExposedSocket> inputs;
    QList<ExposedSocket> outputs;
    inputs.swap(_exposedInputs);
    outputs.swap(_exposedOutputs);
    // Proxies belong to the compound and are deleted here. An alias is a child's socket and has
    // gone with the child, so its pointer must not be followed; the type test comes first for that
    // reason.
    for (const ExposedSocket& record : inputs)
        if (record.type == ProxyExposure && record.socket && record.socket->owner() == this)
            delete static_cast<JivInputProxy*>(record.socket);
    for (const ExposedSocket& record : outputs)
        if (record.type == ProxyExposure && record.socket && record.socket->owner() == this)
            delete static_cast<JivOutputProxy*>(record.socket);
    _clearing = false;
}

// ---- Exposure --------------------------------------------------------------------

int JivOperationCompound::indexOfExposed(const QList<ExposedSocket>& list, const QString& name) const
{
    for (int i = 0; i < int(list.size()); ++i)
        if (list[i].name == name)
            return i;
    return -1;
}

void JivOperationCompound::reindexExposed()
{
    // Both sides of a proxy carry the compound as owner and the position in the exposure list as
    // index. Run this after a change that shifts positions, or a proxy would report the index of a
    // neighbour.
    for (int i = 0; i < int(_exposedInputs.size()); ++i) {
        ExposedSocket& record = _exposedInputs[i];
        if (record.type == ProxyExposure && record.socket) {
            auto* proxy = static_cast<JivInputProxy*>(record.socket);
            proxy->setOwner(this, i);
            proxy->output()->setOwner(this, i);
        }
    }
    for (int i = 0; i < int(_exposedOutputs.size()); ++i) {
        ExposedSocket& record = _exposedOutputs[i];
        if (record.type == ProxyExposure && record.socket) {
            auto* proxy = static_cast<JivOutputProxy*>(record.socket);
            proxy->setOwner(this, i);
            proxy->input()->setOwner(this, i);
        }
    }
}

JivInputProxy* JivOperationCompound::createInputProxy(const QString& name)
{
    // Asking twice for one name gives the same proxy, so callers need not test for it first.
    if (JivInputProxy* existing = inputProxy(name))
        return existing;
    auto* proxy = new JivInputProxy(name);
    int index = indexOfExposed(_exposedInputs, name);
    // A record without a socket is a reserved place and is filled where it stands, so the position
    // of the input does not change. Otherwise the proxy goes to the end of the list.
    if (index >= 0 && !_exposedInputs[index].socket)
        _exposedInputs[index] = ExposedSocket(name, ProxyExposure, proxy, nullptr);
    else
        _exposedInputs.append(ExposedSocket(name, ProxyExposure, proxy, nullptr));
    reindexExposed();
    return proxy;
}

JivOutputProxy* JivOperationCompound::createOutputProxy(const QString& name)
{
    if (JivOutputProxy* existing = outputProxy(name))
        return existing;
    auto* proxy = new JivOutputProxy(name);
    int index = indexOfExposed(_exposedOutputs, name);
    // As for inputs, a reserved record keeps its position: an output freed at index 2 gets its
    // proxy at index 2, not at the end.
    if (index >= 0 && !_exposedOutputs[index].socket)
        _exposedOutputs[index] = ExposedSocket(name, ProxyExposure, proxy, nullptr);
    else
        _exposedOutputs.append(ExposedSocket(name, ProxyExposure, proxy, nullptr));
    reindexExposed();
    return proxy;
}

JivInputProxy* JivOperationCompound::inputProxy(const QString& name) const
{
    // The type test is what makes the cast valid, since an alias record holds a plain input
    // socket. An alias of this name therefore gives null here.
    for (const ExposedSocket& record : _exposedInputs)
        if (record.name == name && record.type == ProxyExposure && record.socket)
            return static_cast<JivInputProxy*>(record.socket);
    return nullptr;
}

JivOutputProxy* JivOperationCompound::outputProxy(const QString& name) const
{
    for (const ExposedSocket& record : _exposedOutputs)
        if (record.name == name && record.type == ProxyExposure && record.socket)
            return static_cast<JivOutputProxy*>(record.socket);
    return nullptr;
}

// Shows a child's input under name. As an alias, a second call with the same name replaces the
// first socket; as a proxy, it adds one more input fed by the same name. Once a proxy of that name
// exists, the type is ignored and the socket is linked to the proxy.
bool JivOperationCompound::exposeInput(JivInputSocket* socket, const QString& name, int type)
{
    if (!socket)
        return false;
    int index = indexOfExposed(_exposedInputs, name);
    if (type == AliasExposure && !inputProxy(name)) {
        ExposedSocket record(name, AliasExposure, socket, locateSocket(socket, this).first);
        if (index >= 0)
            _exposedInputs[index] = record;
        else
            _exposedInputs.append(record);
        return true;
    }
    JivInputProxy* proxy = inputProxy(name);
    if (!proxy) {
        // An alias of that name becomes a proxy that feeds the aliased input as well, so
        // that one name can feed several inputs; its outside source moves to the proxy.
        JivInputSocket* aliased = nullptr;
        if (index >= 0 && _exposedInputs[index].type == AliasExposure)
            aliased = static_cast<JivInputSocket*>(_exposedInputs[index].socket);
        // The outside source has to be read before the links change, because connecting the
        // aliased input to the proxy replaces that source.
        JivOutputSocket* outside = aliased ? aliased->source() : nullptr;
        // Clearing the socket turns the record into a reserved place that createInputProxy()
        // fills. An alias at index 1 thus becomes a proxy at index 1, and the inputs after it keep
        // their numbers.
        if (index >= 0)
            _exposedInputs[index].socket = nullptr;
        proxy = createInputProxy(name);
        if (aliased) {
            if (outside)
                outside->connectInput(proxy);
            proxy->output()->connectInput(aliased);
        }
    }
    return proxy->output()->connectInput(socket);
}

// Shows a child's output under name. An alias replaces an earlier alias of that name. With a
// proxy, the output is connected to the proxy's inner input, so the last output exposed under the
// name is the one that feeds it.
bool JivOperationCompound::exposeOutput(JivOutputSocket* socket, const QString& name, int type)
{
    if (!socket)
        return false;
    int index = indexOfExposed(_exposedOutputs, name);
    if (type == AliasExposure && !outputProxy(name)) {
        ExposedSocket record(name, AliasExposure, socket, locateSocket(socket, this).first);
        if (index >= 0)
            _exposedOutputs[index] = record;
        else
            _exposedOutputs.append(record);
        return true;
    }
    JivOutputProxy* proxy = outputProxy(name);
    if (!proxy) {
        // This frees the record for the proxy at the same position. Unlike an input, the formerly
        // aliased output is not linked to the proxy, which can take one source only.
        if (index >= 0)
            _exposedOutputs[index].socket = nullptr;
        proxy = createOutputProxy(name);
    }
    // One source per output: this replaces an earlier link (the pass-through among them).
    return socket->connectInput(proxy->input());
}

JivInputSocket* JivOperationCompound::inputAt(int index) const
{
    // An index outside the list gives null, and so does a reserved record that has no socket yet.
    if (index < 0 || index >= int(_exposedInputs.size()))
        return nullptr;
    return static_cast<JivInputSocket*>(_exposedInputs[index].socket);
}

JivOutputSocket* JivOperationCompound::outputAt(int index) const
{
    if (index < 0 || index >= int(_exposedOutputs.size()))
        return nullptr;
    return static_cast<JivOutputSocket*>(_exposedOutputs[index].socket);
}

QString JivOperationCompound::socketName(const JivSocket* socket) const
{
    if (!socket)
        return QString();
    // For a proxy this matches its outer side; the inner side is found by locateSocket(). The null
    // string means not found, which locateSocket() tests with isNull(), so an exposed name that is
    // merely empty still counts as found.
    const QList<ExposedSocket>& list = socket->isInput() ? _exposedInputs : _exposedOutputs;
    for (const ExposedSocket& record : list)
        if (record.socket == socket)
            return record.name;
    return QString();
}

void JivOperationCompound::forgetSocket(JivSocket* socket)
{
    if (_clearing)
        return;
    QList<ExposedSocket>& list = socket->isInput() ? _exposedInputs : _exposedOutputs;
    for (int i = int(list.size()) - 1; i >= 0; --i)
        if (list[i].socket == socket)
            list.removeAt(i);
    // Removal moves later records forward: with proxies at 0, 1 and 2, losing the first leaves the
    // others at 0 and 1, and their stored indexes have to follow.
    reindexExposed();
}

// ---- Connections -----------------------------------------------------------------

JivOutputSocket* JivOperationCompound::resolveOutput(const QString& name) const
{
    // Names are seen from inside the compound. "cam.image" is output "image" of child "cam", while
    // a plain "in" is the inner output of the input proxy "in", because what enters the compound
    // acts as a source for its children. The split is at the first point, so a child whose name
    // contains a point cannot be reached this way.
    int dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        JivInputProxy* proxy = inputProxy(name);
        return proxy ? proxy->output() : nullptr;
    }
    JivOperation* child = childOperation(name.left(dot));
    return child ? child->output(name.mid(dot + 1)) : nullptr;
}

JivInputSocket* JivOperationCompound::resolveInput(const QString& name) const
{
    // The mirror of resolveOutput(): a plain name is the inner input of an output proxy, where
    // children deliver results that leave the compound. An output exposed as an alias has no such
    // input and gives null.
    int dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        JivOutputProxy* proxy = outputProxy(name);
        return proxy ? proxy->input() : nullptr;
    }
    JivOperation* child = childOperation(name.left(dot));
    return child ? child->input(name.mid(dot + 1)) : nullptr;
}

bool JivOperationCompound::connectOutput(const QString& outputName, const QString& inputName)
{
    // Both ends are resolved before anything is connected, so a wrong name leaves the existing
    // links as they were.
    JivOutputSocket* output = resolveOutput(outputName);
    JivInputSocket* input = resolveInput(inputName);
    if (!output || !input) {
        jivLog(logModule(), QtWarningMsg, "%s",
               tr("Cannot connect \"%1\" to \"%2\".").arg(outputName, inputName).toLocal8Bit().constData());
        return false;
    }
    return output->connectInput(input);
}

bool JivOperationCompound::connectAll(JivOutputSocket* output, const EndPointList& endPoints)
{
    if (!output)
        return false;
    // A missing input makes the result false but does not end the loop, so the remaining end
    // points are still connected. Links already made are not undone, and an empty list counts as
    // success.
    bool all = true;
    for (const EndPoint& endPoint : endPoints) {
        JivInputSocket* input = nullptr;
        // The compound itself as operation means the inner side of one of its output proxies, the
        // same convention that locateSocket() uses when it builds end points.
        if (endPoint.first == this) {
            JivOutputProxy* proxy = outputProxy(endPoint.second);
            input = proxy ? proxy->input() : nullptr;
        } else if (endPoint.first) {
            input = endPoint.first->input(endPoint.second);
        }
        if (input)
            output->connectInput(input);
        else
            all = false;
    }
    return all;
}

JivOperationCompound::EndPoint JivOperationCompound::locateSocket(const JivSocket* socket,
                                                                  const JivOperationCompound* compound)
{
    // Turns a socket into an operation and a name, the form in which archives keep links. The
    // compound's own inner proxy sides are tried first, then what the children show. A socket
    // found in neither place gives a null operation.
    if (!socket || !compound)
        return EndPoint(nullptr, QString());
    // The compound's own proxies, seen from inside.
    for (const ExposedSocket& record : compound->_exposedOutputs)
        if (record.type == ProxyExposure && record.socket &&
            static_cast<JivOutputProxy*>(record.socket)->input() == socket)
            return EndPoint(const_cast<JivOperationCompound*>(compound), record.name);
    for (const ExposedSocket& record : compound->_exposedInputs)
        if (record.type == ProxyExposure && record.socket &&
            static_cast<JivInputProxy*>(record.socket)->output() == socket)
            return EndPoint(const_cast<JivOperationCompound*>(compound), record.name);
    // A nested compound answers for a socket it shows as an alias, so the result names the direct
    // child and not the operation deeper inside.
    for (JivOperation* child : std::as_const(compound->_children)) {
        QString name = child->socketName(socket);
        if (!name.isNull())
            return EndPoint(child, name);
    }
    return EndPoint(nullptr, QString());
}

JivOperationCompound::EndPointList JivOperationCompound::buildEndPointList(const JivOutputSocket* output,
                                                                           const JivOperationCompound* compound)
{
    EndPointList list;
    if (!output)
        return list;
    // Inputs that cannot be located within the compound are left out, so links from a child
    // straight to the outside do not enter the archive.
    for (JivInputSocket* input : output->connectedInputs()) {
        EndPoint endPoint = locateSocket(input, compound);
        if (endPoint.first)
            list.append(endPoint);
    }
    return list;
}

// ---- Configuration ---------------------------------------------------------------

QVariant JivOperationCompound::property(const char* name) const
{
    QByteArray first, rest;
    // One level is taken off per compound: "a.b.gain" asks child "a" for "b.gain", which splits it
    // again if it is a compound. An unknown child gives an invalid value.
    if (splitDotted(name, &first, &rest)) {
        JivOperation* child = childOperation(QString::fromUtf8(first));
        return child ? child->property(rest.constData()) : QVariant();
    }
    return JivOperation::property(name);
}

bool JivOperationCompound::setProperty(const char* name, const QVariant& value)
{
    QByteArray first, rest;
    // The child applies its own protection and conversion rules, not those of the compound. An
    // unknown child gives false.
    if (splitDotted(name, &first, &rest)) {
        JivOperation* child = childOperation(QString::fromUtf8(first));
        return child ? child->setProperty(rest.constData(), value) : false;
    }
    return JivOperation::setProperty(name, value);
}

void JivOperationCompound::setExecutionMode(ExecutionMode mode)
{
    JivOperation::setExecutionMode(mode);
    for (JivOperation* child : std::as_const(_children))
        child->setExecutionMode(mode);
}

// ---- States ----------------------------------------------------------------------

void JivOperationCompound::beginStart()
{
    // The compound changes first and the children follow. If it was not Stopped, the children are
    // not touched, so a repeated call cannot restart part of the graph.
    if (!changeState(Starting, {Stopped}))
        return;
    for (JivOperation* child : std::as_const(_children))
        child->beginStart();
}

void JivOperationCompound::completeStart()
{
    // Here the order is reversed: the children complete their start before the compound reports
    // Running, so someone waiting for Running does not get ahead of them.
    for (JivOperation* child : std::as_const(_children))
        child->completeStart();
    changeState(Running, {Starting});
}

void JivOperationCompound::startSources(bool reset)
{
    for (JivOperation* child : std::as_const(_children))
        child->startSources(reset);
}

void JivOperationCompound::beginResume()
{
    // The children are asked to resume whatever state the compound is in; Pausing is accepted as
    // well, so a pause that has not finished can be taken back.
    for (JivOperation* child : std::as_const(_children))
        child->beginResume();
    changeState(Running, {Paused, Pausing});
}

void JivOperationCompound::beginPause()
{
    // The compound must be Pausing before a child can reach Paused, because childStateChanged()
    // completes a pause only from that state.
    if (!changeState(Pausing, {Running, Starting}))
        return;
    for (JivOperation* child : std::as_const(_children))
        child->beginPause();
}

void JivOperationCompound::beginStop()
{
    // As with a pause, the compound is Stopping before its children are told, so a child that
    // stops at once already finds it waiting for them.
    if (!changeState(Stopping, {Starting, Running, Pausing, Paused}))
        return;
    for (JivOperation* child : std::as_const(_children))
        child->beginStop();
}

void JivOperationCompound::beginInterrupt()
{
    // Stopping is among the accepted states, so an interrupt can cut short a stop that is still
    // draining.
    if (!changeState(Interrupted, {Starting, Running, Pausing, Paused, Stopping}))
        return;
    for (JivOperation* child : std::as_const(_children))
        child->beginInterrupt();
}

void JivOperationCompound::kick()
{
    // The loop runs over a copy, so a change of the child list during a kick does not disturb it.
    const QList<JivOperation*> children = _children;
    for (JivOperation* child : children)
        child->kick();
    // A compound without children gets no report from below, so it has to test for completion
    // itself or it would stay in Pausing or Stopping.
    childStateChanged(nullptr);
}

void JivOperationCompound::childStateChanged(JivOperation*)
{
    bool changed = false;
    {
        // Test and change happen under one lock. When two children finish together, the second
        // caller finds the state already changed and does nothing, so operationStopped() runs once
        // per stop.
        std::lock_guard<std::recursive_mutex> transition(transitionMutex());
        State s = state();
        // True for an empty child list, which lets an empty compound finish at once.
        auto all = [&](std::initializer_list<State> states) {
            for (JivOperation* child : std::as_const(_children))
                if (std::find(states.begin(), states.end(), child->state()) == states.end())
                    return false;
            return true;
        };
        // A child that has stopped on its own counts as paused here, or it would hold up the pause
        // of the whole graph.
        if (s == Pausing && all({Paused, Stopped})) {
            callGuarded([this] { aboutToChangeState(Paused); });
            storeState(Paused);
            changed = true;
        } else if ((s == Stopping || s == Interrupted) && all({Stopped})) {
            // The stop hook runs before the state is stored, so whoever waits for Stopped sees its
            // work done. An exception in a hook is reported as an error and does not keep the
            // compound from reaching Stopped.
            callGuarded([this] { operationStopped(); });
            callGuarded([this] { aboutToChangeState(Stopped); });
            storeState(Stopped);
            changed = true;
        }
    }
    // The enclosing compound is told after the lock is released, so its own completion does not
    // run while this compound's transition lock is held.
    if (changed)
        notifyParent();
}

// ---- Archive form ----------------------------------------------------------------

namespace {
using Out = JivOutputArchive<JivGenericOutputArchive>;
using In = JivInputArchive<JivGenericInputArchive>;
namespace L = JivSerializationLocation;

[[noreturn]] void badArchive()
{
    throw JivSerializationException(JivSerializationException::BadNumber, QString(), L::inputArchive, L::pointerId);
}

void readVersionByte(JivGenericInputArchive& archive)
{
    // The counterpart of the zero byte that save() and writeEndPoints() put before their data;
    // another value is refused before anything after it is read.
    if (archive.readUInt8() != 0)
        throw JivSerializationException(JivSerializationException::BadVersion, QString(), L::inputArchive, L::marker);
}

qint32 readCount(JivGenericInputArchive& archive, qint64 elementSize)
{
    qint32 count = archive.readInt32();
    // The count is checked before it is used for loops or reservations, so callers get a number
    // that has passed the archive's own test.
    archive.checkCount(count, elementSize, L::inputArchive, L::pointerId);
    return count;
}

void writeEndPoints(JivGenericOutputArchive& archive, const JivOperationCompound::EndPointList& list)
{
    // The layout is a zero byte, the count, then operation and socket name for each link;
    // readEndPoints() depends on this order.
    archive.writeUInt8(0);
    archive.writeInt32(qint32(list.size()));
    for (const JivOperationCompound::EndPoint& endPoint : list) {
        Out::saveTrackedPointer<JivOperation>(archive, endPoint.first);
        archive.writeString(endPoint.second);
    }
}

// An operation read where only one of the compound's own may stand (an alias owner or an
// end point) must be the compound itself or one of its children, read before: anything
// else the archive names there (a new object, an operation of another compound, one that
// is gone) is refused. Only addresses are compared, so a number that names an object
// deleted since it was read is never followed.
JivOperation* readOwnOperation(JivGenericInputArchive& archive, const JivOperationCompound* compound,
                               const QList<JivOperation*>& children)
{
    JivOperation* operation = nullptr;
    // The reference is read without creating an object, and a null one is refused too, so callers
    // can use the result without a test.
    In::loadTrackedReference<JivOperation>(archive, operation);
    if (!operation || (operation != compound && !children.contains(operation)))
        badArchive();
    return operation;
}

JivOperationCompound::EndPointList readEndPoints(JivGenericInputArchive& archive, const JivOperationCompound* compound,
                                                 const QList<JivOperation*>& children)
{
    readVersionByte(archive);
    qint32 count = readCount(archive, 8);
    JivOperationCompound::EndPointList list;
    for (qint32 i = 0; i < count; ++i) {
        JivOperation* operation = readOwnOperation(archive, compound, children);
        QString name = archive.readString();
        list.append(JivOperationCompound::EndPoint(operation, name));
    }
    return list;
}
} // namespace

void JivOperationCompound::save(JivGenericOutputArchive& archive, unsigned int) const
{
    // The children come first so that later parts can refer to them. Then follow names and kinds
    // of the exposed inputs and outputs, the owners of the aliases, the links of the children's
    // outputs and those of the proxies. load() reads in exactly this order.
    JivSerialization::writeVersionWords(archive, 2);
    archive.writeUInt8(0);
    archive.writeInt32(qint32(_children.size()));
    for (JivOperation* child : std::as_const(_children))
        Out::saveTrackedPointer<JivOperation>(archive, child);

    auto isProxy = [](const ExposedSocket& record) { return record.type == ProxyExposure && record.socket; };
    archive.writeInt32(qint32(_exposedInputs.size()));
    for (const ExposedSocket& record : _exposedInputs) {
        // Names and kinds are written for the whole list before any alias owner, so load() can set
        // up every position first and fill in the aliases afterwards.
        archive.writeString(record.name);
        archive.writeBool(isProxy(record));
    }
    archive.writeInt32(qint32(_exposedOutputs.size()));
    for (const ExposedSocket& record : _exposedOutputs) {
        archive.writeString(record.name);
        archive.writeBool(isProxy(record));
    }
    for (const QList<ExposedSocket>* list : {&_exposedInputs, &_exposedOutputs}) {
        for (const ExposedSocket& record : *list) {
            if (isProxy(record))
                continue;
            // An alias is kept as child and socket name, with no pointer to the socket itself, so
            // load() can look it up again in the newly made child.
            EndPoint owner = locateSocket(record.socket, this);
            Out::saveTrackedPointer<JivOperation>(archive, owner.first);
            archive.writeString(owner.second);
        }
    }
    for (JivOperation* child : std::as_const(_children)) {
        // The number of outputs is written for each child, and each output carries its name, so
        // load() finds it by name and not by position.
        const QList<JivOutputSocket*> outputs = child->outputs();
        archive.writeInt32(qint32(outputs.size()));
        for (JivOutputSocket* output : outputs) {
            archive.writeString(child->socketName(output));
            writeEndPoints(archive, buildEndPointList(output, this));
        }
    }
    // The inner side of an input proxy is a source for children, so its links are kept here; links
    // to its outer side belong to the surrounding graph.
    for (const ExposedSocket& record : _exposedInputs)
        if (isProxy(record))
            writeEndPoints(archive, buildEndPointList(static_cast<JivInputProxy*>(record.socket)->output(), this));
    for (const ExposedSocket& record : _exposedOutputs)
        if (isProxy(record))
            writeEndPoints(archive, buildEndPointList(static_cast<JivOutputProxy*>(record.socket), this));
    // The exact class is compared, so this applies to a plain compound and not to a derived Qt
    // class. load() makes the same test, which keeps both sides in step.
    if (metaObject() == &JivOperationCompound::staticMetaObject)
        JivSerialization::saveProperties(archive, this, logModule());
}

void JivOperationCompound::load(JivGenericInputArchive& archive, unsigned int version)
{
    JivSerialization::readVersionWords(archive, 2);
    // Loading replaces the contents: earlier children and proxies are deleted before new ones are
    // read, so names and positions start from an empty compound.
    clear();
    readVersionByte(archive);

    // The children are added only once all of them are read; a failure in between
    // deletes the ones this load made, and nothing else: a number that names an object
    // read before (this compound, an earlier child, an operation of another compound)
    // belongs to its owner and is refused without being touched.
    qint32 count = readCount(archive, 4);
    std::vector<std::unique_ptr<JivOperation>> children;
    children.reserve(std::size_t(JivGenericInputArchive::reservation(count)));
    for (qint32 i = 0; i < count; ++i) {
        JivOperation* child = nullptr;
        const bool created = In::loadTrackedPointer<JivOperation>(archive, child);
        if (!created) {
            // A null pointer is skipped, so there may be fewer children than the count says: three
            // entries with one null give two children. Later steps therefore go by the child list
            // and not by this count.
            if (child)
                badArchive(); // a child cannot appear twice
            continue;
        }
        children.emplace_back(child);
    }
    // Ownership passes to the compound here. If a later step throws, these children stay in it and
    // are deleted by the next clear() or by the destructor.
    for (std::unique_ptr<JivOperation>& child : children)
        addOperation(child.release());

    qint32 inputs = readCount(archive, 5);
    for (qint32 i = 0; i < inputs; ++i) {
        QString name = archive.readString();
        if (indexOfExposed(_exposedInputs, name) >= 0)
            badArchive(); // positions would no longer match the records
        // A proxy can be made right away, while an alias gets a placeholder. Both are appended, so
        // record i is the i-th name in the archive, which the loops below rely on.
        if (archive.readBool())
            createInputProxy(name);
        else
            _exposedInputs.append(ExposedSocket(name, this));
    }
    qint32 outputs = readCount(archive, 5);
    for (qint32 i = 0; i < outputs; ++i) {
        QString name = archive.readString();
        if (indexOfExposed(_exposedOutputs, name) >= 0)
            badArchive();
        if (archive.readBool())
            createOutputProxy(name);
        else
            _exposedOutputs.append(ExposedSocket(name, this));
    }
    for (qint32 i = 0; i < inputs; ++i) {
        // Proxies already have a socket and have no owner in the archive. Reading one for them
        // would shift everything that follows.
        if (_exposedInputs[i].socket)
            continue;
        JivOperation* owner = readOwnOperation(archive, this, _children);
        QString name = archive.readString();
        // An alias must lead to a child's socket. The compound itself passes readOwnOperation(),
        // because end points may name it, so it is turned away here.
        JivInputSocket* socket = owner == this ? nullptr : owner->input(name);
        if (!socket)
            badArchive();
        // As names are unique by now, this finds the placeholder at position i and fills it in
        // place.
        exposeInput(socket, _exposedInputs[i].name, AliasExposure);
    }
    for (qint32 i = 0; i < outputs; ++i) {
        if (_exposedOutputs[i].socket)
            continue;
        JivOperation* owner = readOwnOperation(archive, this, _children);
        QString name = archive.readString();
        JivOutputSocket* socket = owner == this ? nullptr : owner->output(name);
        if (!socket)
            badArchive();
        exposeOutput(socket, _exposedOutputs[i].name, AliasExposure);
    }
    // The children are in the order in which they were written, so each one meets its own list of
    // outputs.
    const QList<JivOperation*> loaded = _children;
    for (JivOperation* child : loaded) {
        qint32 outputCount = readCount(archive, 9);
        for (qint32 k = 0; k < outputCount; ++k) {
            QString name = archive.readString();
            EndPointList endPoints = readEndPoints(archive, this, _children);
            // An output name that the child does not have gives null, which connectAll() reports
            // as false, just like a missing input.
            if (!connectAll(child->output(name), endPoints))
                badArchive();
        }
    }
    for (qint32 i = 0; i < inputs; ++i) {
        const ExposedSocket& record = _exposedInputs[i];
        if (record.type != ProxyExposure || !record.socket)
            continue;
        // The links of the proxies come last, once children, aliases and output proxies exist, so
        // an input proxy can also be linked straight to an output proxy.
        if (!connectAll(static_cast<JivInputProxy*>(record.socket)->output(), readEndPoints(archive, this, _children)))
            badArchive();
    }
    for (qint32 i = 0; i < outputs; ++i) {
        const ExposedSocket& record = _exposedOutputs[i];
        if (record.type != ProxyExposure || !record.socket)
            continue;
        if (!connectAll(static_cast<JivOutputProxy*>(record.socket), readEndPoints(archive, this, _children)))
            badArchive();
    }
    if (metaObject() == &JivOperationCompound::staticMetaObject && version != 0)
        JivSerialization::loadProperties(archive, *this, logModule());
}
