/*
 * JivRemoteObject: the failure count of a channel to a remote object.
 *
 * Every failure of the channel counts once: a socket error, the peer closing the
 * connection, a reply that does not come within the time-out, a message the peer cannot
 * have meant. failureCount() above 0 means the channel failed at least once since it was
 * opened. maxFailureCount() is how many failures the channel survives: while the count
 * does not exceed it, the next use connects again (and subscribes the signals that were
 * subscribed); beyond it every call fails at once. A client that wants to notice the first
 * failure and handle it itself sets it to 0.
 *
 * Thread safety: the counters are atomic; any thread may read them.
 */
#ifndef JIVREMOTEOBJECT_H
#define JIVREMOTEOBJECT_H

#include "platform/remote/jivremoteglobal.h"

#include <atomic>

class JIVREMOTE_EXPORT JivRemoteObject
{
public:
    static constexpr int defaultMaxFailureCount = 3;

    JivRemoteObject() = default;
    virtual ~JivRemoteObject();
    JivRemoteObject(const JivRemoteObject&) = delete;
    JivRemoteObject& operator=(const JivRemoteObject&) = delete;

    void setMaxFailureCount(int count) { _maxFailureCount.store(count); }
    int maxFailureCount() const { return _maxFailureCount.load(); }
    int failureCount() const { return _failureCount.load(); }
    // True while the channel may still be used (connected again when needed).
    bool mayRetry() const { return failureCount() <= maxFailureCount(); }
    // Called by the channel for each failure.
    void countFailure() { _failureCount.fetch_add(1); }

private:
    std::atomic<int> _maxFailureCount{defaultMaxFailureCount};
    std::atomic<int> _failureCount{0};
};

#endif // JIVREMOTEOBJECT_H
