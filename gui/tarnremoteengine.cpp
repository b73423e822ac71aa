#include "gui/tarnremoteengine.h"

#include "platform/core/jivexception.h"

#include <QCoreApplication>

namespace TarnRemoteEngine {

// This build has no remote-object transport yet: every remote address fails to open, as
// an unreachable server does.
QObject* open(const QString& uri)
{
    throw JivException(QCoreApplication::translate("TarnApplication", "Cannot reach the engine at %1.").arg(uri));
}

int failureCount(const QObject*)
{
    return 1;
}

} // namespace TarnRemoteEngine
