#include "platform/core/jivmatrixblock.h"

#include "platform/core/jivmatrixblockpool.h"

#include <cstring>

JivMatrixBlock::~JivMatrixBlock()
{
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
