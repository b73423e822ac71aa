/*
 * JivSocket: what inputs and outputs of an operation have in common: a name, the
 * operation that owns the socket, its index in that operation's list and a group id.
 *
 * Names are free text ("missed frames", "product id"); an operation finds its sockets by
 * name (JivOperation::input(), output()) and by index (creation order). The group id
 * means different things on the two sides (see JivInputSocket, JivOutputSocket and the
 * flow rules in jivflowcontroller.h); it is 0 unless set.
 *
 * Life cycle: an operation owns its sockets (JivBasicOperation::addSocket); deleting a
 * socket drops its connections. Proxies of a compound are sockets the compound owns.
 *
 * Thread safety: name, owner and group id are set while the graph is built or stopped;
 * reading them from processing threads is safe then.
 */
#ifndef JIVSOCKET_H
#define JIVSOCKET_H

#include "platform/keel/jivkeelglobal.h"
#include <QString>

class JivOperation;

class JIVKEEL_EXPORT JivSocket
{
public:
    explicit JivSocket(const QString& name);
    virtual ~JivSocket();
    JivSocket(const JivSocket&) = delete;
    JivSocket& operator=(const JivSocket&) = delete;

    QString name() const { return _name; }
    void setName(const QString& name) { _name = name; }

    // The operation that owns the socket (the compound for a proxy), or null.
    JivOperation* owner() const { return _owner; }
    // Position in the owner's input or output list; -1 when not added.
    int index() const { return _index; }

    int groupId() const { return _groupId; }
    virtual void setGroupId(int groupId) { _groupId = groupId; }

    virtual bool isInput() const = 0;

    // Runtime bookkeeping, set by the owning operation.
    void setOwner(JivOperation* owner, int index)
    {
        _owner = owner;
        _index = index;
    }

private:
    QString _name;
    JivOperation* _owner = nullptr;
    int _index = -1;
    int _groupId = 0;
};

#endif // JIVSOCKET_H
