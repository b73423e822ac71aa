/*
 * JivFlowBatch: the work that one emission leaves for after its locks are released.
 *
 * An emission delivers to every connected input while it holds the output's lock, so
 * that all receivers see one order. Two things must not run under that lock: operations
 * in direct mode, which process the delivered object at once on the emitting thread
 * (depth first, one receiver after the other, each after every receiver got the
 * object), and probes, whose slots are the embedding program's code. The emission
 * collects both here and runs them when the fan-out is complete.
 *
 * A batch lives on the emitting thread's stack for one emission; nested emissions (a
 * direct-mode receiver that emits) have batches of their own.
 */
#ifndef JIVFLOWBATCH_H
#define JIVFLOWBATCH_H

#include "platform/keel/jivkeelglobal.h"
#include "platform/keel/jivoutputsocket.h"
#include "platform/core/jivvariant.h"
#include <QVarLengthArray>
#include <utility>

class JivFlowController;

class JIVKEEL_EXPORT JivFlowBatch
{
public:
    JivFlowBatch() = default;
    JivFlowBatch(const JivFlowBatch&) = delete;
    JivFlowBatch& operator=(const JivFlowBatch&) = delete;

    void addPump(JivFlowController* controller)
    {
        for (JivFlowController* c : _pumps)
            if (c == controller)
                return;
        _pumps.append(controller);
    }
    void addTap(JivOutputSocket::Tap* tap, const JivVariant& value) { _taps.append(std::make_pair(tap, value)); }

    // Calls the taps, then lets every direct-mode receiver process what it got.
    void run();

private:
    QVarLengthArray<JivFlowController*, 4> _pumps;
    QVarLengthArray<std::pair<JivOutputSocket::Tap*, JivVariant>, 2> _taps;
};

#endif // JIVFLOWBATCH_H
