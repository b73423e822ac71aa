#include "platform/keel/jivoperationlifetime.h"

namespace {
thread_local int t_sharedDepth = 0;
}

std::shared_mutex& JivOperationLifetime::mutex()
{
    static std::shared_mutex m;
    return m;
}

JivOperationLifetime::Shared::Shared()
{
    if (t_sharedDepth++ == 0)
        mutex().lock_shared();
}

JivOperationLifetime::Shared::~Shared()
{
    if (--t_sharedDepth == 0)
        mutex().unlock_shared();
}

JivOperationLifetime::Exclusive::Exclusive() : _locked(t_sharedDepth == 0)
{
    // A thread that holds the shared lock (an operation deleted from a stop hook) must
    // not wait for itself.
    if (_locked)
        mutex().lock();
}

JivOperationLifetime::Exclusive::~Exclusive()
{
    if (_locked)
        mutex().unlock();
}
