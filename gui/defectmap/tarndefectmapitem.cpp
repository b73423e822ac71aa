/*
 * Serves one stored rectangle as the item's bounds and, through paint(), as a plain outline in the
 * stored colour; a derived item can replace either.
 */
#include "gui/defectmap/tarndefectmapitem.h"

#include <QPainter>

TarnDefectMapItem::TarnDefectMapItem(QGraphicsItem* parent) : QGraphicsObject(parent) {}

TarnDefectMapItem::~TarnDefectMapItem() = default;

void TarnDefectMapItem::setItemRect(const QRectF& rect)
{
    // The bounding rectangle changes with it, which the scene's index must learn first.
    prepareGeometryChange();
    _itemRect = rect;
}

void TarnDefectMapItem::setItemColor(const QColor& color)
{
    _itemColor = color;
    update();
}

QRectF TarnDefectMapItem::boundingRect() const
{
    return _itemRect;
}

void TarnDefectMapItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(_itemColor, 0));
    // The inset leaves room for the pen within the bounds: the default 10 x 10 rectangle is
    // outlined as 8 x 8 from (1, 1).
    painter->drawRect(_itemRect.adjusted(1.0, 1.0, -1.0, -1.0));
}
