/*
 * JivImageViewportAdapter: the hooks through which the owner of an image viewport gives
 * it tool tips, a context menu and the grid step, so that the viewport itself knows
 * nothing of units or of what the image shows.
 *
 * The four hooks, in this order:
 *  - toolTipForPoint(point): tool tip for the image pixel under the pointer (rich text
 *    allowed); an empty text shows none.
 *  - toolTipForSelection(rect): tool tip for a selected rectangle of image pixels
 *    (normalised, corners inclusive).
 *  - popupMenu(point): the menu for a context-menu request at an image pixel, or null.
 *    The viewport shows it and never deletes it: the adapter owns its menus.
 *  - gridSpacing(scale, direction): the grid step for a scale of screen pixels per unit,
 *    in that unit. A step that is 0, negative or not finite draws no grid.
 *
 * Life cycle: adapters are owned by whoever installs them; the viewport holds a plain
 * pointer (JivImageViewport::setAdapter) and never deletes it. Adapters chain: an
 * adapter may keep the one it replaced and forward to it. The destructor is protected
 * and virtual: nobody deletes an adapter through this interface, and a derived adapter
 * is destroyed completely by its owner.
 *
 * Thread: GUI thread only.
 */
#ifndef JIVIMAGEVIEWPORTADAPTER_H
#define JIVIMAGEVIEWPORTADAPTER_H

#include "platform/widgets/jivwidgetsglobal.h"
#include "platform/core/jivmatrixdirection.h"
#include <QPoint>
#include <QRect>
#include <QString>

class QMenu;

class JIVWIDGETS_EXPORT JivImageViewportAdapter
{
public:
    virtual QString toolTipForPoint(const QPoint& point) const = 0;
    virtual QString toolTipForSelection(const QRect& selection) const = 0;
    virtual QMenu* popupMenu(const QPoint& point) const = 0;
    virtual double gridSpacing(double scale, Jiv::MatrixDirection direction) const = 0;

protected:
    JivImageViewportAdapter() = default;
    JivImageViewportAdapter(const JivImageViewportAdapter&) = default;
    JivImageViewportAdapter& operator=(const JivImageViewportAdapter&) = default;
    virtual ~JivImageViewportAdapter();
};

#endif // JIVIMAGEVIEWPORTADAPTER_H
