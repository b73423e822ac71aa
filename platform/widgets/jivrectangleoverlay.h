/*
 * JivRectangleOverlay: a rectangle of image pixels drawn with a pen and a brush over a
 * viewport's image.
 *
 * rect() is in image pixels with inclusive corners (its width is right - left + 1) and
 * covers those pixels completely. Only the part inside the visible area is filled and
 * outlined. Life cycle and thread: see JivImageOverlay.
 */
#ifndef JIVRECTANGLEOVERLAY_H
#define JIVRECTANGLEOVERLAY_H

#include "platform/widgets/jivimageoverlay.h"
#include <QBrush>
#include <QRect>

class JIVWIDGETS_EXPORT JivRectangleOverlay : public JivImageOverlay
{
    Q_OBJECT
    Q_PROPERTY(QRect rect READ rect WRITE setRect)

public:
    explicit JivRectangleOverlay(QObject* parent = nullptr);
    ~JivRectangleOverlay() override;

    QRect rect() const { return _rect; }
    void setRect(const QRect& rect);
    QBrush brush() const { return _brush; }
    void setBrush(const QBrush& brush);

    void paint(QPainter& painter, const QTransform& toWidget, const QRectF& visible) const override;

private:
    QRect _rect;
    QBrush _brush;
};

#endif // JIVRECTANGLEOVERLAY_H
