#include "gui/application/tarnremoteengine.h"

#include "platform/remote/jivremoteqobject.h"

namespace TarnRemoteEngine {

QObject* open(const QString& uri)
{
    auto* proxy = new JivRemoteQObject<QObject>(uri);
    // The client notices the first failure itself and drops the connection (the health
    // check); the channel must not hide it by connecting again.
    proxy->setMaxFailureCount(0);
    return proxy;
}

int failureCount(const QObject* proxy)
{
    const auto* remote = dynamic_cast<const JivRemoteObject*>(proxy);
    return remote ? remote->failureCount() : 0;
}

} // namespace TarnRemoteEngine
