/*
 * JivMailbox: hands work from any thread to the thread of an object, in order.
 *
 * Any thread posts items (functions); the mailbox's thread runs them one after the other,
 * in the order they were posted, from its event loop:
 *
 *     JivMailbox _mailbox{this};                               // last member: dropped first
 *     ...
 *     _mailbox.post([this, copy] { emit image(copy); });       // in a processing thread
 *
 * This is the one way the system hands data from a worker to an object's thread. A queued
 * call with a lambda or a pointer to a member would do the same, but what it carries is
 * ordered only by the lock of Qt's event queue, which the thread sanitizer cannot see in
 * the distribution's Qt. Here an item is moved into the queue and out of it under a
 * standard mutex, so the hand-over is ordered where the sanitizer sees it. The queued call
 * itself carries nothing: it is made by name (drain), and posted only when the queue goes
 * from empty to not empty, so a burst of items costs one event.
 *
 * Life cycle: the mailbox is a QObject and runs its items in its own thread (that of its
 * parent, or the one it was moved to). It may be made in any thread, also one other than
 * the running thread it is moved to: its state, QObject part included, is published so
 * that the thread that drains it sees it whole (every event it gets first acquires it). close(), or the destructor,
 * drops the items still queued (they never run; their captures are destroyed in the
 * closing thread, outside the lock) and every later post, which then returns false. So an
 * owner whose items reach into it keeps the mailbox as its last member, or closes it first
 * in its destructor: nothing queued runs against a half-destroyed owner. Destroy it in its
 * own thread, or once that thread no longer runs; from another thread close() it and
 * deleteLater() it.
 *
 * What an item carries is moved into it (`[v = std::move(v)]`), so that the posting thread
 * keeps no reference: Qt's implicitly shared values count their references inside Qt,
 * where the sanitizer cannot see it, and a reference the poster released later would look
 * unordered with the receiving thread's use of the value.
 *
 * Senders: sender() gives a handle that shares the queue, for producers that may outlive
 * the mailbox (a reply from another object's thread after a server closed). Posting
 * through it after the mailbox is gone drops the item and touches nothing freed.
 *
 * Threads and locks: post() and close() from any thread; items run in the mailbox's thread
 * without the lock held, so an item may post again (the new item runs after those queued
 * before it), close the mailbox or destroy it with its owner (the items behind it are
 * dropped). An item that blocks, or runs a nested event loop, holds up the items behind
 * it until it returns. An item must not throw; one that does is logged and the next runs.
 * A drain runs at most the items queued when it began and then lets the event loop go
 * on, so producers that never pause do not starve the thread's other events.
 */
#ifndef JIVMAILBOX_H
#define JIVMAILBOX_H

#include "platform/core/jivcoreglobal.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

class JIVCORE_EXPORT JivMailbox : public QObject
{
    Q_OBJECT

public:
    using Item = std::function<void()>;

    struct State;

    class JIVCORE_EXPORT Sender
    {
    public:
        Sender() = default;
        // False when the item was dropped (no mailbox, or it has closed).
        bool post(Item item) const;

    private:
        friend class JivMailbox;
        explicit Sender(std::shared_ptr<State> state) : _state(std::move(state)) {}
        std::shared_ptr<State> _state;
    };

    explicit JivMailbox(QObject* parent = nullptr);
    ~JivMailbox() override;

    // False when the item was dropped because the mailbox has closed.
    bool post(Item item);
    Sender sender() const;
    void close();

protected:
    bool event(QEvent* event) override;

private:
    // Runs the items queued when it began; called by name from the event loop.
    Q_INVOKABLE void drain();

    std::shared_ptr<State> _owned;
    std::atomic<State*> _state{nullptr};   // the same, published for other threads
};

#endif // JIVMAILBOX_H
