/*
 * JivOperationLifetime: the lock that keeps operations alive while a stopping operation
 * tells its neighbours.
 *
 * When an operation stops, its last acts (waking the operations downstream, telling its
 * compound) happen after its state already says Stopped, and a thread waiting for that
 * state may at once delete other operations of the graph. Those last acts hold the lock
 * shared; destroying an operation's flow controller holds it exclusive, so no
 * controller disappears under a thread that is about to wake it.
 *
 * A thread may take the shared lock again while it holds it (a direct-mode graph stops
 * depth first on one thread); only the outermost holder locks.
 */
#ifndef JIVOPERATIONLIFETIME_H
#define JIVOPERATIONLIFETIME_H

#include "platform/keel/jivkeelglobal.h"
#include <shared_mutex>

class JIVKEEL_EXPORT JivOperationLifetime
{
public:
    class JIVKEEL_EXPORT Shared
    {
    public:
        Shared();
        ~Shared();
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;
    };
    class JIVKEEL_EXPORT Exclusive
    {
    public:
        Exclusive();
        ~Exclusive();
        Exclusive(const Exclusive&) = delete;
        Exclusive& operator=(const Exclusive&) = delete;

    private:
        bool _locked;
    };

private:
    static std::shared_mutex& mutex();
};

#endif // JIVOPERATIONLIFETIME_H
