/*
 * Draws one rectangle of image pixels through the viewport's transform; its setters store the new
 * value and then emit changed().
 */
#include "platform/widgets/jivrectangleoverlay.h"
#include <QPainter>

JivRectangleOverlay::JivRectangleOverlay(QObject* parent) : JivImageOverlay(parent) {}

JivRectangleOverlay::~JivRectangleOverlay() = default;

void JivRectangleOverlay::setRect(const QRect& rect)
{
    _rect = rect;
    emit changed();
}

void JivRectangleOverlay::setBrush(const QBrush& brush)
{
    _brush = brush;
    emit changed();
}

void JivRectangleOverlay::paint(QPainter& painter, const QTransform& toWidget, const QRectF& visible) const
{
    // A default QRect is invalid, so nothing is drawn until a real rectangle is set.
    if (!isShown() || !_rect.isValid())
        return;
    // The covered area, in doubles: edges of +-50000 pixels times a zoom must not wrap.
    const QRectF area(double(_rect.left()), double(_rect.top()), double(_rect.width()), double(_rect.height()));
    // Clipped while still in image pixels, so only the remaining part is mapped and drawn.
    const QRectF shown = area.intersected(paddedArea(toWidget, visible));
    if (shown.isEmpty())
        return;
    painter.setPen(pen());
    painter.setBrush(_brush);
    painter.drawRect(toWidget.mapRect(shown));
}
