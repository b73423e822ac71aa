/*
 * Draws a line between two pixel centres, cut in image coordinates to the padded visible area
 * before it is mapped to the widget.
 */
#include "platform/widgets/jivlineoverlay.h"
#include <QPainter>

JivLineOverlay::JivLineOverlay(QObject* parent) : JivImageOverlay(parent) {}

JivLineOverlay::~JivLineOverlay() = default;

void JivLineOverlay::setLine(const QLine& line)
{
    _line = line;
    emit changed();
}

void JivLineOverlay::paint(QPainter& painter, const QTransform& toWidget, const QRectF& visible) const
{
    if (!isShown())
        return;
    // Pixel n covers n to n + 1, so its centre lies at n + 0.5.
    const QLineF centres(_line.x1() + 0.5, _line.y1() + 0.5, _line.x2() + 0.5, _line.y2() + 0.5);
    const std::optional<QLineF> part = clipped(centres, paddedArea(toWidget, visible));
    if (!part)
        return;
    painter.setPen(pen());
    painter.drawLine(toWidget.map(*part));
}

std::optional<QLineF> JivLineOverlay::clipped(const QLineF& line, const QRectF& area)
{
    const double dx = line.dx();
    const double dy = line.dy();
    double t0 = 0.0;
    double t1 = 1.0;
    // Each edge: p * t <= q keeps the point inside.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {line.x1() - area.left(), area.right() - line.x1(), line.y1() - area.top(), area.bottom() - line.y1()};
    for (int i = 0; i < 4; ++i) {
        // A line parallel to this edge never crosses it: it is wholly outside or the edge sets no
        // limit. This also avoids dividing by zero.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return std::nullopt;
            continue;
        }
        // For x from -10 to 30 and an area from 0 to 20, the left edge gives t0 = 0.25 and the
        // right edge t1 = 0.75.
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = qMax(t0, t);
        else
            t1 = qMin(t1, t);
        if (t0 > t1)
            return std::nullopt;
    }
    return QLineF(line.x1() + t0 * dx, line.y1() + t0 * dy, line.x1() + t1 * dx, line.y1() + t1 * dy);
}
