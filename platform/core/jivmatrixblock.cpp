#include "platform/core/jivmatrixblock.h"

#include <cstring>
#include <limits>
#include <new>

namespace {
// Rows start on cache lines when the row length allows it; SIMD loads never straddle
// the start of the block.
constexpr std::size_t blockAlignment = 64;
} // namespace

JivMatrixBlock::~JivMatrixBlock()
{
    if (!_image.isNull() || !_data)
        return; // the QImage owns the buffer
    ::operator delete(_data, std::align_val_t(blockAlignment));
}

JivMatrixBlock* JivMatrixBlock::create(qint64 bytes, bool zero)
{
    Q_ASSERT(bytes >= 0);
    auto* block = new JivMatrixBlock;
    if (bytes > 0) {
        if (quint64(bytes) > quint64(std::numeric_limits<std::size_t>::max())) {
            delete block;
            throw std::bad_alloc();
        }
        try {
            block->_data = static_cast<uchar*>(::operator new(std::size_t(bytes), std::align_val_t(blockAlignment)));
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
