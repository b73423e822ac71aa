/*
 * JivOperationCompound: an operation made of operations.
 *
 * Concept: a compound owns an ordered list of child operations (QObject children too)
 * and shows some of their sockets, or sockets of its own, as its inputs and outputs.
 * It has no processing of its own: objects flow between the children as between any
 * operations, and through the compound's proxies without being queued.
 *
 * Exposure. Each exposed socket is a record (ExposedSocket) with a name, a type and a
 * socket:
 *   - AliasExposure (1): the name stands for a child's socket itself; connecting to the
 *     compound's input of that name connects to the child's input.
 *   - ProxyExposure (2): the compound owns a proxy (JivInputProxy, JivOutputProxy); an
 *     input proxy may feed several inner inputs, an output proxy has one inner source.
 *   - DefaultExposure (0): as ProxyExposure, creating the proxy when there is none.
 * exposeInput(socket, name, type) adds an inner input to the proxy of that name (one
 * name may feed several inputs); exposeOutput(socket, name, type) makes socket the one
 * source of the output of that name, replacing an earlier one. Linking an input proxy's
 * output() to an output proxy's input() passes objects straight through.
 *
 * Children: createOperation(className, objectName) makes a registered class by its
 * default factory, names and adds it, and returns null (with a warning naming the
 * class) when the class is not registered. Deleting a child removes it and drops its
 * connections; clear() deletes every child, proxy and exposure. Errors of children
 * (errorOccured) are relayed with the same arguments.
 *
 * Names: connectOutput("child.socket", "child.socket") connects at compound level (a
 * name without a point means the compound's own proxy of that name, seen from inside);
 * setProperty("child.prop", v) and property("child.prop") reach a child, recursively.
 *
 * States: a compound changes with its children. execute() checks the children (in
 * order) and starts them all, stop() stops them all in data-flow order (rule R9 of
 * jivflowcontroller.h), and the compound reaches Paused or Stopped when every child
 * has. wait(state, ms) waits for the compound's own state.
 *
 * Archive form (JivGenericOutputArchive / JivGenericInputArchive): save() and load()
 * write and read the compound part: children as tracked pointers with their class
 * names, exposed sockets, aliases, every child output's end points, proxy connections,
 * and for a plain JivOperationCompound its property list. clone() goes through it.
 *
 * Thread safety: build, connect and rebuild while the compound is stopped or paused.
 * State changes of children arrive from their threads; the compound's aggregation is
 * locked.
 */
#ifndef JIVOPERATIONCOMPOUND_H
#define JIVOPERATIONCOMPOUND_H

#include "platform/keel/jivoperation.h"
#include "platform/core/serialization/jivserializationvoid.h"
#include <QList>
#include <QPair>

class JivGenericInputArchive;
class JivGenericOutputArchive;
class JivInputProxy;
class JivOutputProxy;

class JIVKEEL_EXPORT JivOperationCompound : public JivOperation
{
    Q_OBJECT

public:
    enum ExposureType { DefaultExposure = 0, AliasExposure = 1, ProxyExposure = 2 };

    struct JIVKEEL_EXPORT ExposedSocket
    {
        // A record without socket yet (the archive reader fills it).
        ExposedSocket(const QString& name, JivOperationCompound* compound);
        ExposedSocket(const QString& name, int type, JivSocket* socket, JivOperation* operation);

        QString name;
        int type = 0;
        JivSocket* socket = nullptr;
        JivOperation* operation = nullptr; // the child an alias reaches into
    };
    using EndPoint = QPair<JivOperation*, QString>;
    using EndPointList = QList<EndPoint>;

    explicit JivOperationCompound(QObject* parent = nullptr);
    // For the archive reader: nothing of the compound's own is made.
    explicit JivOperationCompound(JivSerialization::Void);
    ~JivOperationCompound() override;

    const JivMetaObject* jivMetaObject() const override;
    void check(bool reset) override;
    void process() override;

    // ---- Children ----
    virtual void addOperation(JivOperation* operation);
    // Takes a child out without deleting it (the caller owns it then).
    virtual void removeOperation(JivOperation* operation);
    JivOperation* createOperation(const QString& className, const QString& objectName);
    JivOperation* childOperation(const QString& objectName) const;
    QList<JivOperation*> childOperations() const { return _children; }
    void clear();

    // ---- Exposure ----
    JivInputProxy* createInputProxy(const QString& name);
    JivOutputProxy* createOutputProxy(const QString& name);
    JivInputProxy* inputProxy(const QString& name) const;
    JivOutputProxy* outputProxy(const QString& name) const;
    bool exposeInput(JivInputSocket* socket, const QString& name, int type = DefaultExposure);
    bool exposeOutput(JivOutputSocket* socket, const QString& name, int type = DefaultExposure);
    const QList<ExposedSocket>& exposedInputs() const { return _exposedInputs; }
    const QList<ExposedSocket>& exposedOutputs() const { return _exposedOutputs; }

    int inputCount() const override { return int(_exposedInputs.size()); }
    int outputCount() const override { return int(_exposedOutputs.size()); }
    JivInputSocket* inputAt(int index) const override;
    JivOutputSocket* outputAt(int index) const override;
    QString socketName(const JivSocket* socket) const override;
    void forgetSocket(JivSocket* socket) override;

    // ---- Connections by name and by end points ----
    using JivOperation::connectOutput;
    bool connectOutput(const QString& outputName, const QString& inputName);
    // Connects output to every end point; false when one does not resolve (the others
    // are connected).
    bool connectAll(JivOutputSocket* output, const EndPointList& endPoints);
    // The operation (a child, or compound itself for its proxies' inner sides) and the
    // name under which it shows socket; (null, null string) when socket is not there.
    static EndPoint locateSocket(const JivSocket* socket, const JivOperationCompound* compound);
    // The end points of output that lie in compound.
    static EndPointList buildEndPointList(const JivOutputSocket* output, const JivOperationCompound* compound);

    // ---- Configuration ----
    QVariant property(const char* name) const override;
    bool setProperty(const char* name, const QVariant& value) override;
    void setExecutionMode(ExecutionMode mode) override;

    // ---- Archive form ----
    void save(JivGenericOutputArchive& archive, unsigned int version) const;
    void load(JivGenericInputArchive& archive, unsigned int version);

protected:
    void beginStart() override;
    void completeStart() override;
    void startSources(bool reset) override;
    void beginResume() override;
    void beginPause() override;
    void beginStop() override;
    void beginInterrupt() override;
    void kick() override;

private:
    friend class JivOperation;
    void childStateChanged(JivOperation* child);
    void childDestroyed(JivOperation* child);
    void reindexExposed();
    int indexOfExposed(const QList<ExposedSocket>& list, const QString& name) const;
    JivOutputSocket* resolveOutput(const QString& name) const;
    JivInputSocket* resolveInput(const QString& name) const;

    QList<JivOperation*> _children;
    QList<ExposedSocket> _exposedInputs;
    QList<ExposedSocket> _exposedOutputs;
    bool _clearing = false;
};

#endif // JIVOPERATIONCOMPOUND_H
