#include "platform/core/jivframering.h"

#include <algorithm>

namespace {
// A slot is free when the ring's own matrix is its only holder. The count is read with
// acquire order: the reads of a holder that let go come before the camera's next write.
bool isFree(const JivTypelessMatrix& slot)
{
    const JivMatrixBlock* block = slot.matrixData().block;
    return !block || block->refCount() == 1;
}
} // namespace

void JivFrameRing::setFormat(int count, int rows, int columns, int elementSize)
{
    count = std::max(count, 0);
    if (count == _count && rows == _rows && columns == _columns && elementSize == _elementSize)
        return;
    _count = count;
    _rows = rows;
    _columns = columns;
    _elementSize = elementSize;
    renew();
}

void JivFrameRing::makeSlots()
{
    if (_slots.empty() && _count > 0) {
        _slots = JivTypelessMatrix::backToBack(_count, _rows, _columns, _elementSize);
        _last = -1;
    }
}

JivTypelessMatrix JivFrameRing::acquireNext()
{
    makeSlots();
    if (_count == 0)
        return JivTypelessMatrix();
    const int next = (_last + 1) % _count;
    if (!isFree(_slots[std::size_t(next)]))
        return JivTypelessMatrix();
    _last = next;
    return _slots[std::size_t(next)];
}

JivTypelessMatrix JivFrameRing::acquire()
{
    makeSlots();
    if (_count == 0)
        return JivTypelessMatrix();
    // The first free slot from the one behind the last on: in order while frames are let
    // go in time, and past a slot somebody keeps (a defect image, a client's frame).
    int chosen = -1;
    for (int k = 1; k <= _count; ++k) {
        const int i = (_last + k) % _count;
        if (isFree(_slots[std::size_t(i)])) {
            chosen = i;
            break;
        }
    }
    if (chosen < 0)
        return JivTypelessMatrix();
    _last = chosen;
    return _slots[std::size_t(chosen)];
}

int JivFrameRing::heldCount() const
{
    return int(std::count_if(_slots.begin(), _slots.end(), [](const JivTypelessMatrix& slot) { return !isFree(slot); }));
}

void JivFrameRing::renew()
{
    _slots.clear();
    _last = -1;
}

void JivFrameRing::clear()
{
    renew();
    _count = 0;
    _rows = 0;
    _columns = 0;
}
