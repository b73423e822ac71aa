/*
 * JivMatrixBlock: one block of pixel memory, shared by every matrix and view that
 * looks at it.
 *
 * Concept: a block is memory of its own (aligned to 64 bytes, optionally zeroed), the
 * pixel buffer of a QImage that the block holds alive, or a part of other blocks:
 *  - Memory of its own comes from JivMatrixBlockPool and goes back there when the block
 *    is deleted, so frames and work buffers of one size reuse the same pages run after
 *    run.
 *  - A slice is a stretch of another block's memory with a count of its own: the frame
 *    slots of a JivFrameRing, whose counts tell which slot somebody still holds while
 *    all of them share one allocation. A slice holds the block it was cut from.
 *  - A span covers two slices of one block that lie back to back (a frame and the one
 *    behind it) and holds both, so a view across the two keeps each of them in use.
 * The block never moves or frees its memory while any matrix refers to it, so a view can
 * outlive the matrix it was cut from.
 *
 * Writing: memory of its own is written in place by whoever holds the block alone (or
 * through a view, see JivTypelessMatrix). A QImage buffer is written only when the
 * block is the sole holder of a QImage that is itself not shared; makeWritable() checks
 * that once and turns the block into an ordinary writable one.
 *
 * Life cycle: create()/wrap() give a block with count 1 (JivSharedD); matrices ref() and
 * release() it.
 *
 * Thread safety: the count is atomic. The pixels are not protected; the copy-on-write
 * rules of JivTypelessMatrix keep writers apart.
 */
#ifndef JIVMATRIXBLOCK_H
#define JIVMATRIXBLOCK_H

#include "platform/core/jivcoreglobal.h"
#include "platform/core/jivsharedd.h"
#include <QImage>

class JIVCORE_EXPORT JivMatrixBlock : public JivSharedD
{
public:
    ~JivMatrixBlock() override;

    // A block of its own of the given size; zeroed when zero is true. Throws
    // std::bad_alloc when the memory cannot be had.
    static JivMatrixBlock* create(qint64 bytes, bool zero);
    // A block over the pixel buffer of image (which it keeps alive).
    static JivMatrixBlock* wrap(const QImage& image);
    // A slice of bytes bytes at offset of owner's own memory (not external); it holds
    // owner. The range must lie inside owner.
    static JivMatrixBlock* slice(JivMatrixBlock* owner, qint64 offset, qint64 bytes);
    // A span over first and second when both are slices of one block and second's
    // memory starts where first's ends; null otherwise. It holds both.
    static JivMatrixBlock* span(JivMatrixBlock* first, JivMatrixBlock* second);

    uchar* data() const noexcept { return _data; }
    qint64 size() const noexcept { return _size; }
    // True while the memory is a QImage buffer that may be shared with other QImages.
    bool isExternal() const noexcept { return _external; }
    // The image whose buffer the block holds (null for memory of its own).
    const QImage& image() const noexcept { return _image; }
    // The block whose memory this one is part of (a slice's or a span's), or this one.
    const JivMatrixBlock* memoryOwner() const noexcept { return _owner ? _owner : this; }
    // True when other's memory starts where this block's ends, inside one owner.
    bool isFollowedBy(const JivMatrixBlock* other) const noexcept
    {
        return other && _owner && other->_owner == _owner && _data + _size == other->_data;
    }

    // For a sole holder of an external block: true when the buffer may be written in
    // place (the QImage is not shared either); the block then stops being external.
    bool makeWritable();

private:
    JivMatrixBlock() = default;

    uchar* _data = nullptr;
    qint64 _size = 0;
    QImage _image;
    // A slice's or a span's memory owner, and the blocks it holds (the owner for a
    // slice, the two slices for a span).
    const JivMatrixBlock* _owner = nullptr;
    const JivMatrixBlock* _held[2] = {nullptr, nullptr};
    bool _external = false;
};

#endif // JIVMATRIXBLOCK_H
