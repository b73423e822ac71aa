#include "platform/core/jivqimage.h"

namespace {
void releaseBlock(void* block)
{
    static_cast<JivMatrixBlock*>(block)->release();
}
} // namespace

namespace JivQImageDetail {

QImage imageOver(const JivTypelessMatrix& matrix, int width, QImage::Format format)
{
    const JivMatrixData& d = matrix.matrixData();
    if (!d.block || matrix.rows() == 0 || width == 0)
        return QImage();
    d.block->ref();
    // The image's cleanup function drops the reference when its last copy goes.
    return QImage(d.data, width, matrix.rows(), qsizetype(d.stride), format, &releaseBlock, d.block);
}

} // namespace JivQImageDetail
