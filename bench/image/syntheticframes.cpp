/*
 * Makes 8-bit test images from a seed, either pure noise or a wavy background, and stamps square
 * blobs onto an existing frame. Each call starts its own generator, so results depend only on the
 * arguments.
 */
#include "bench/image/syntheticframes.h"
#include <algorithm>
#include <cmath>
#include <random>

namespace SyntheticFrames {

JivMatrix<uchar> noiseFrame(int rows, int columns, quint32 seed)
{
    std::mt19937 random(seed);
    JivMatrix<uchar> frame(rows, columns, Jiv::Uninitialized);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            frame(r, c) = uchar(random() & 0xff);
    return frame;
}

JivMatrix<uchar> texturedFrame(int rows, int columns, int level, int noise, quint32 seed)
{
    std::mt19937 random(seed);
    // The standard leaves this distribution's algorithm open, so frames may differ between
    // standard libraries. noise must not be negative.
    std::uniform_int_distribution<int> jitter(-noise, noise);
    JivMatrix<uchar> frame(rows, columns, Jiv::Uninitialized);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const double wave = 0.1 * level * (std::sin(c * 0.05) + std::sin(r * 0.031 + c * 0.007));
            // The waves reach about 20% of level either way; without the clamp, values past 255
            // would wrap to dark.
            frame(r, c) = uchar(std::clamp(int(level + wave) + jitter(random), 0, 255));
        }
    }
    return frame;
}

int plantDefects(JivMatrix<uchar>& frame, int count, int size, uchar value, quint32 seed)
{
    if (count <= 0)
        return 0;
    std::mt19937 random(seed);
    // A grid of cells at least size + 2 pixels on each side; one blob per used cell.
    const double aspect = double(frame.columns()) / std::max(frame.rows(), 1);
    // Follows the frame's shape: 64 blobs on 4096 x 1024 give 16 across and 4 down.
    int across = std::max(1, int(std::ceil(std::sqrt(count * aspect))));
    int down = (count + across - 1) / across;
    across = std::min(across, frame.columns() / (size + 2));
    down = std::min(down, frame.rows() / (size + 2));
    if (across <= 0 || down <= 0)
        return 0;
    const int cellWidth = frame.columns() / across;
    const int cellHeight = frame.rows() / down;
    const int planted = std::min(count, across * down);
    for (int i = 0; i < planted; ++i) {
        // Cells are at least size + 2 wide, so the modulus is never zero. A 10-pixel cell with
        // size 4 allows offsets 1 to 5, leaving a free pixel on both sides.
        const int x0 = (i % across) * cellWidth + 1 + int(random() % unsigned(cellWidth - size - 1));
        const int y0 = (i / across) * cellHeight + 1 + int(random() % unsigned(cellHeight - size - 1));
        for (int r = y0; r < y0 + size; ++r)
            for (int c = x0; c < x0 + size; ++c)
                frame(r, c) = value;
    }
    return planted;
}

} // namespace SyntheticFrames
