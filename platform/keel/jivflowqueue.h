/*
 * JivFlowQueue: the FIFO of one input, a ring buffer of JivFlowItem.
 *
 * The ring keeps its slots between uses, so steady-state traffic allocates nothing: a
 * push copies a variant into a free slot (a reference count for shared payloads), a pop
 * moves it out and leaves the slot empty, so no reference outlives its pass. The ring
 * grows by doubling only when an operation's soft limit lets a queue run past its usual
 * capacity (a paused receiver); it never shrinks while the operation lives.
 *
 * Thread safety: none of its own; the owning flow controller's mutex guards it.
 */
#ifndef JIVFLOWQUEUE_H
#define JIVFLOWQUEUE_H

#include "platform/keel/jivflowitem.h"
#include <cstddef>
#include <utility>
#include <vector>

class JivFlowQueue
{
public:
    JivFlowQueue() = default;

    bool isEmpty() const { return _size == 0; }
    std::size_t size() const { return _size; }

    JivFlowItem& front() { return _items[_head]; }
    const JivFlowItem& front() const { return _items[_head]; }

    void push(const JivVariant& value, JivFlowItem::Kind kind, quint64 seq)
    {
        if (_size == _items.size())
            grow();
        JivFlowItem& item = _items[(_head + _size) & (_items.size() - 1)];
        item.value = value;
        item.kind = kind;
        item.seq = seq;
        ++_size;
    }

    // Removes the front item; its value is moved to *value when given, else released.
    void pop(JivVariant* value = nullptr)
    {
        JivFlowItem& item = _items[_head];
        if (value)
            *value = std::move(item.value);
        item.value.clear();
        _head = (_head + 1) & (_items.size() - 1);
        --_size;
    }

    // Drops every item; returns how many were objects.
    int clear()
    {
        int objects = 0;
        while (_size) {
            if (front().kind == JivFlowItem::Object)
                ++objects;
            pop();
        }
        _head = 0;
        return objects;
    }

private:
    void grow()
    {
        std::size_t capacity = _items.empty() ? 16 : _items.size() * 2;
        std::vector<JivFlowItem> items(capacity);
        for (std::size_t i = 0; i < _size; ++i)
            items[i] = std::move(_items[(_head + i) & (_items.size() - 1)]);
        _items.swap(items);
        _head = 0;
    }

    std::vector<JivFlowItem> _items; // capacity is a power of two
    std::size_t _head = 0;
    std::size_t _size = 0;
};

#endif // JIVFLOWQUEUE_H
