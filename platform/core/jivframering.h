/*
 * JivFrameRing: the frame buffers a camera writes into, a fixed number of them laid back
 * to back in one block of pixel memory.
 *
 * Concept: a camera that hands its frames on without copying them needs buffers that
 * nobody reads any more before it writes the next frame, and the overlapper needs two
 * consecutive frames to lie one behind the other to show them as one image without a
 * copy. The ring gives both: count() slots of one frame each in one allocation, each a
 * matrix with a count of its own (JivTypelessMatrix::backToBack()). acquire() hands out
 * the slot behind the one it handed out last when nobody holds that one any more, so
 * that a camera whose frames are read in time fills the ring in order and consecutive
 * frames are neighbours in memory (JivTypelessMatrix::joinRows()); when that slot is
 * still held it takes the next free one after it, so that a slot somebody keeps (a
 * defect image, a client's frame) is passed over and the order goes on; when every slot
 * is held it gives an empty matrix and the camera decides: wait, or lose the frame. A
 * camera that may wait asks for the next slot alone first (acquireNext()) and passes
 * over it only when it stays held. A held slot is never handed
 * out, so a frame is never rewritten while anybody (a window, a defect image) shows it.
 *
 * Memory: the ring's block is taken from JivMatrixBlockPool when the format is first
 * used and kept while the format stays, run after run; so the frames in flight are
 * bounded by count() and a start after the first costs no fresh memory. A new format, or
 * renew(), lets go of the block; slots still held keep it alive until they are dropped.
 *
 * Writing: acquire() returns the slot's matrix, which the ring shares. Write the frame
 * through a view of it (createReference(0, 0, -1, -1)), which writes in place, and hand
 * the matrix itself on: a holder that writes into a frame then copies it first, as it
 * would any shared matrix, and the slot stays as the camera wrote it.
 *
 * Life cycle: setFormat() then acquire() for each frame; clear() releases everything.
 *
 * Thread safety: one ring is used by one thread at a time (the camera's). The slots it
 * hands out are matrices like any other; the check that a slot is free reads its count
 * with acquire order, so every read of a holder that let go happens before the next
 * write into the slot.
 */
#ifndef JIVFRAMERING_H
#define JIVFRAMERING_H

#include "platform/core/jivtypelessmatrix.h"

#include <vector>

class JIVCORE_EXPORT JivFrameRing
{
public:
    JivFrameRing() = default;

    // count frames of rows x columns elements of elementSize bytes; the block is made at
    // the next acquire(). The same format again keeps the block.
    void setFormat(int count, int rows, int columns, int elementSize);
    int count() const { return _count; }
    int rows() const { return _rows; }
    int columns() const { return _columns; }

    // A free slot to write the next frame into (its elements are what the slot held
    // before, or uninitialised), or an empty matrix when every slot is held.
    JivTypelessMatrix acquire();
    // Only the slot behind the one handed out last, or an empty matrix while it is held:
    // for a camera that can wait a little for the oldest frame to be let go, so that the
    // frames stay in order when their readers finish out of order (several threads).
    JivTypelessMatrix acquireNext();
    // The index of the slot acquire() handed out last (-1 before the first).
    int lastSlot() const { return _last; }
    // Slots somebody holds now (diagnostics and tests).
    int heldCount() const;
    // Lets go of the block, so that the next acquire() takes a fresh one; held slots keep
    // the old block alive with their holders.
    void renew();
    void clear();

private:
    void makeSlots();

    std::vector<JivTypelessMatrix> _slots;
    int _count = 0;
    int _rows = 0;
    int _columns = 0;
    int _elementSize = 1;
    int _last = -1;
};

#endif // JIVFRAMERING_H
