/*
 * Averages the grey values of one rectangle of the picture. An ROI is first turned into absolute
 * coordinates and then clipped, so the loops stay inside the matrix.
 */
#include "ui/pages/tarnbackgroundlevel.h"

#include "core/observation/tarnimageobservation.h"
#include "platform/core/jivmatrix.h"

#include <QRect>

namespace TarnBackgroundLevel {

std::optional<int> of(const TarnImageObservation& observation)
{
    const JivVariant image = observation.image();
    if (image.type() != JivVariant::UCharMatrix)
        return std::nullopt;
    const JivMatrix<uchar> picture = image.value<JivMatrix<uchar>>();
    const int rows = picture.rows();
    const int columns = picture.columns();
    QRect area(0, 0, columns, rows);
    if (observation.hasRoi()) {
        const JivRectangle<int> roi = observation.roiRectangle();
        int x = roi.x;
        int y = roi.y;
        int width = roi.width;
        int height = roi.height;
        // With 100 rows, a y of -20 becomes 80.
        if (y < 0)
            y += rows;
        if (x < 0)
            x += columns;
        // A negative height names the last row, counted from the end: 100 rows, y = 80 and height
        // = -1 give 20 rows. It needs the y already resolved above.
        if (height < 0)
            height = height + rows + 1 - y;
        if (width < 0)
            width = width + columns + 1 - x;
        area = QRect(x, y, width, height).intersected(QRect(0, 0, columns, rows));
    }
    if (area.isEmpty())
        return std::nullopt;
    long double sum = 0.0L;
    // QRect::bottom() and right() are the last row and column inside the area, hence <=.
    for (int r = area.top(); r <= area.bottom(); ++r) {
        const uchar* row = picture.constRow(r);
        for (int c = area.left(); c <= area.right(); ++c)
            sum += row[c];
    }
    return int(sum / (static_cast<long double>(area.width()) * area.height()));
}

} // namespace TarnBackgroundLevel
