/*
 * Keeps the state that overlays share and announces its changes; the drawing is left to
 * subclasses, which can use paddedArea() to clip their shapes.
 */
#include "platform/widgets/jivimageoverlay.h"

JivImageOverlay::JivImageOverlay(QObject* parent) : QObject(parent) {}

JivImageOverlay::~JivImageOverlay() = default;

void JivImageOverlay::setPen(const QPen& pen)
{
    _pen = pen;
    emit changed();
}

void JivImageOverlay::setVisible(bool visible)
{
    if (_visible == visible)
        return;
    _visible = visible;
    emit changed();
}

void JivImageOverlay::setEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    emit changed();
}

QRectF JivImageOverlay::paddedArea(const QTransform& toWidget, const QRectF& visible) const
{
    const double scale = qMax(toWidget.m11(), 1e-9);
    // With a pen 3 wide at scale 2 the reach is (3 + 2) / 2 = 2.5 image pixels. The lower bound on
    // the scale prevents a division by zero.
    const double reach = (qMax(_pen.widthF(), 1.0) + 2.0) / scale;
    return visible.adjusted(-reach, -reach, reach, reach);
}
