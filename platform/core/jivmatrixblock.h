/*
 * JivMatrixBlock: one block of pixel memory, shared by every matrix and view that
 * looks at it.
 *
 * Concept: a block is either memory of its own (aligned to 64 bytes, optionally zeroed)
 * or the pixel buffer of a QImage that the block holds alive. Memory of its own comes
 * from JivMatrixBlockPool and goes back there when the block is deleted, so frames and
 * work buffers of one size reuse the same pages run after run. The block never moves or
 * frees its memory while any matrix refers to it, so a view can outlive the matrix it
 * was cut from.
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

    uchar* data() const noexcept { return _data; }
    qint64 size() const noexcept { return _size; }
    // True while the memory is a QImage buffer that may be shared with other QImages.
    bool isExternal() const noexcept { return _external; }
    // The image whose buffer the block holds (null for memory of its own).
    const QImage& image() const noexcept { return _image; }

    // For a sole holder of an external block: true when the buffer may be written in
    // place (the QImage is not shared either); the block then stops being external.
    bool makeWritable();

private:
    JivMatrixBlock() = default;

    uchar* _data = nullptr;
    qint64 _size = 0;
    QImage _image;
    bool _external = false;
};

#endif // JIVMATRIXBLOCK_H
