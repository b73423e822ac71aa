/*
 * JivImageOverlay: a shape drawn over the image of a JivImageViewport, in image-pixel
 * coordinates.
 *
 * Coordinates: image pixel (x, y) covers the square [x, x + 1) x [y, y + 1). Overlays
 * may reach far beyond the image (a marker spanning +-50000 rows at any zoom), so
 * paint() receives the visible part of the image plane and draws only what lies in it:
 * nothing is ever rasterised outside the widget, whatever the coordinates.
 *
 * State: a pen, and the flags visible and enabled; an overlay is drawn only while both
 * are set. Every change emits changed(), which makes the viewports that show it repaint.
 *
 * Life cycle: owned by the caller (typically a member of a page), never by the viewport;
 * a viewport tracks its overlays with QPointer, so an overlay may die first.
 *
 * Thread: GUI thread only.
 */
#ifndef JIVIMAGEOVERLAY_H
#define JIVIMAGEOVERLAY_H

#include "platform/widgets/jivwidgetsglobal.h"
#include <QObject>
#include <QPen>
#include <QRectF>
#include <QTransform>

class QPainter;

class JIVWIDGETS_EXPORT JivImageOverlay : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)

public:
    explicit JivImageOverlay(QObject* parent = nullptr);
    ~JivImageOverlay() override;

    QPen pen() const { return _pen; }
    void setPen(const QPen& pen);
    bool isVisible() const { return _visible; }
    void setVisible(bool visible);
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);
    bool isShown() const { return _visible && _enabled; }

    // Draws the overlay. toWidget maps image coordinates to widget pixels (scale and
    // translation only); visible is the part of the image plane that the widget shows.
    virtual void paint(QPainter& painter, const QTransform& toWidget, const QRectF& visible) const = 0;

signals:
    void changed();

protected:
    // The visible area grown by the pen's reach, so that a shape cut at the border shows
    // no edge of its own there.
    QRectF paddedArea(const QTransform& toWidget, const QRectF& visible) const;

private:
    QPen _pen;
    bool _visible = true;
    bool _enabled = true;
};

#endif // JIVIMAGEOVERLAY_H
