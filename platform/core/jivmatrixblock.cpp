#include "platform/core/jivmatrixblock.h"

#include "platform/core/jivmatrixblockpool.h"

#include <cstring>

JivMatrixBlock::~JivMatrixBlock()
{
    if (_owner) {
        // Memory of other blocks: let go of them instead.
        for (const JivMatrixBlock* held : _held)
            if (held)
                held->release();
        return;
    }
    if (!_image.isNull() || !_data)
        return; // the QImage owns the buffer
    JivMatrixBlockPool::recycle(_data, _size);
}

JivMatrixBlock* JivMatrixBlock::create(qint64 bytes, bool zero)
{
    Q_ASSERT(bytes >= 0);
    auto* block = new JivMatrixBlock;
    if (bytes > 0) {
        try {
            block->_data = JivMatrixBlockPool::acquire(bytes);
        } catch (...) {
            delete block;
            throw;
        }
        if (zero)
            std::memset(block->_data, 0, std::size_t(bytes));
    }
    block->_size = bytes;
    return block;
}

JivMatrixBlock* JivMatrixBlock::wrap(const QImage& image)
{
    auto* block = new JivMatrixBlock;
    block->_image = image;
    // constBits() does not detach the image: the buffer stays shared with the caller's
    // QImage until somebody writes (makeWritable()).
    block->_data = const_cast<uchar*>(block->_image.constBits());
    block->_size = block->_image.sizeInBytes();
    block->_external = !block->_image.isNull();
    return block;
}

JivMatrixBlock* JivMatrixBlock::slice(JivMatrixBlock* owner, qint64 offset, qint64 bytes)
{
    Q_ASSERT(owner && !owner->_owner && !owner->_external);
    Q_ASSERT(offset >= 0 && bytes >= 0 && offset + bytes <= owner->_size);
    auto* block = new JivMatrixBlock;
    owner->ref();
    block->_owner = owner;
    block->_held[0] = owner;
    block->_data = owner->_data + offset;
    block->_size = bytes;
    return block;
}

JivMatrixBlock* JivMatrixBlock::span(JivMatrixBlock* first, JivMatrixBlock* second)
{
    if (!first || !first->isFollowedBy(second) || first->_held[0] != first->_owner
        || second->_held[0] != second->_owner)
        return nullptr; // only slices are joined, never spans
    auto* block = new JivMatrixBlock;
    first->ref();
    second->ref();
    block->_owner = first->_owner;
    block->_held[0] = first;
    block->_held[1] = second;
    block->_data = first->_data;
    block->_size = first->_size + second->_size;
    return block;
}

bool JivMatrixBlock::makeWritable()
{
    if (!_external)
        return true;
    if (isShared() || !_image.isDetached())
        return false;
    // Sole holder of an unshared image: bits() does not copy, the buffer stays put.
    uchar* bits = _image.bits();
    if (bits != _data)
        return false; // cannot happen for a detached image; refuse rather than move pixels
    _external = false;
    return true;
}
