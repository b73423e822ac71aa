/*
 * JivFlowItem: one entry of an input queue: an object or a flow-control marker.
 *
 * What travels from an output to the inputs it feeds is a stream of items in emission
 * order: objects (JivVariant values, shared, never copied pixel by pixel) and the
 * markers that frame or announce groups. Keeping markers in the same stream as objects
 * is what makes a frame arrive in order with the objects emitted inside it.
 *
 * seq is the arrival number the receiving operation gives the item (one counter per
 * operation), so that objects of different inputs can be taken in arrival order.
 *
 * Internal to the runtime; operations never see items, only objects and sync events.
 */
#ifndef JIVFLOWITEM_H
#define JIVFLOWITEM_H

#include "platform/core/jivvariant.h"

struct JivFlowItem
{
    enum Kind : quint8 {
        Object = 0,
        StartInput = 1,   // startMany() on the emitting output
        EndInput = 2,     // endMany()
        DelayStart = 3,   // startDelay(): the object for the current group comes later
        DelayEnd = 4      // endDelay(): the delayed object is the next one
    };

    JivVariant value;
    quint64 seq = 0;
    Kind kind = Object;

    bool isEvent() const { return kind == StartInput || kind == EndInput; }
    bool isMarker() const { return kind == DelayStart || kind == DelayEnd; }
};

#endif // JIVFLOWITEM_H
