/*
 * Builds synthetic frames for detection: planted ones are cached and handed out by reference, the
 * material frame is made anew per call.
 */
#include "bench/support/detectionframes.h"
#include "bench/image/syntheticframes.h"

#include <QThread>
#include <algorithm>
#include <map>
#include <mutex>

namespace DetectionFrames {

const JivMatrix<uchar>& planted(int defects)
{
    static std::mutex mutex;
    // Map nodes stay put, so references already returned survive later insertions.
    static std::map<int, JivMatrix<uchar>> frames;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = frames.find(defects);
    if (it == frames.end()) {
        JivMatrix<uchar> f = SyntheticFrames::texturedFrame(rows, columns, 40, 5, 1);
        SyntheticFrames::plantDefects(f, defects, 3, 250, 2);
        it = frames.emplace(defects, f).first;
    }
    return it->second;
}

JivMatrix<uchar> material()
{
    JivMatrix<uchar> image = SyntheticFrames::texturedFrame(rows, columns, 40, 5, 3);
    // Integer division steps the left edge one column every 50 rows, from 300 at row 0 to 320 at
    // row 1023.
    for (int r = 0; r < rows; ++r)
        for (int c = 300 + r / 50; c < columns - 280; ++c)
            image(r, c) = uchar(std::min(255, image(r, c) + 120));
    return image;
}

int threads(int argument)
{
    return argument > 0 ? argument : std::max(QThread::idealThreadCount(), 1);
}

} // namespace DetectionFrames
