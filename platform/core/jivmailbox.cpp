#include "platform/core/jivmailbox.h"

#include "platform/core/jivlog.h"

#include <deque>
#include <exception>
#include <mutex>

struct JivMailbox::State : std::enable_shared_from_this<State>
{
    std::mutex mutex;
    std::deque<Item> items;        // under mutex, as are the two below
    JivMailbox* receiver = nullptr; // null once closed
    bool drainPosted = false;       // a drain is queued or running and will look again

    bool post(Item&& item)
    {
        std::lock_guard lock(mutex);
        if (!receiver)
            return false;   // the item dies with the caller's copy, outside the lock
        items.push_back(std::move(item));
        if (!drainPosted) {
            drainPosted = true;
            // Under the lock: close() waits for it, so the receiver cannot be destroyed meanwhile.
            QMetaObject::invokeMethod(receiver, "drain", Qt::QueuedConnection);
        }
        return true;
    }
};

bool JivMailbox::Sender::post(Item item) const
{
    return _state && _state->post(std::move(item));
}

JivMailbox::JivMailbox(QObject* parent) : QObject(parent), _owned(std::make_shared<State>())
{
    _owned->receiver = this;
    _state.store(_owned.get(), std::memory_order_release);
}

JivMailbox::~JivMailbox()
{
    close();
}

bool JivMailbox::event(QEvent* event)
{
    // A mailbox made in one thread and moved to another that already runs is reached there
    // through Qt's event queue, which the thread sanitizer cannot see order the QObject's
    // construction before the event loop's first look at it (its meta-object, the call).
    // The acquire pairs with the constructor's release, before Qt reads anything.
    _state.load(std::memory_order_acquire);
    return QObject::event(event);
}

bool JivMailbox::post(Item item)
{
    return _state.load(std::memory_order_acquire)->post(std::move(item));
}

JivMailbox::Sender JivMailbox::sender() const
{
    return Sender(_state.load(std::memory_order_acquire)->shared_from_this());
}

void JivMailbox::close()
{
    State* state = _state.load(std::memory_order_acquire);
    std::deque<Item> dropped;
    {
        std::lock_guard lock(state->mutex);
        state->receiver = nullptr;
        dropped.swap(state->items);
    }
}

void JivMailbox::drain()
{
    // Held while the items run: one of them may destroy the mailbox.
    const std::shared_ptr<State> state = _state.load(std::memory_order_acquire)->shared_from_this();
    size_t left = 0;
    bool first = true;
    for (;;) {
        Item item;
        {
            std::lock_guard lock(state->mutex);
            if (first) {
                left = state->items.size();
                first = false;
            }
            if (state->items.empty() || !state->receiver) {
                state->drainPosted = false;
                return;   // without touching this, which may be gone
            }
            if (left == 0) {
                // More came meanwhile: they run after the events that waited behind this drain.
                QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
                return;
            }
            item = std::move(state->items.front());
            state->items.pop_front();
            --left;
        }
        try {
            item();
        } catch (const std::exception& e) {
            jivLog("Jiv", QtCriticalMsg, "A mailbox item failed: %s", e.what());
        } catch (...) {
            jivLog("Jiv", QtCriticalMsg, "A mailbox item failed.");
        }
    }
}
