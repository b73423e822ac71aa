/*
 * Holds a lane's place as the item's position and works out its vertical extent from the parent's
 * bounds on every call, so no length is stored that could go stale.
 */
#include "gui/defectmap/tarndefectmaplineitem.h"

#include <QPainter>

TarnDefectMapLineItem::TarnDefectMapLineItem(double x, QGraphicsItem* parent) : TarnDefectMapItem(parent)
{
    _itemColor = laneColor();
    setX(x);
}

TarnDefectMapLineItem::~TarnDefectMapLineItem() = default;

void TarnDefectMapLineItem::setX(double x)
{
    setPos(x, 0.0);
}

QRectF TarnDefectMapLineItem::boundingRect() const
{
    const QRectF parentRect = parentItem() ? parentItem()->boundingRect() : QRectF();
    // With a parent at (0, 0) and 500 high this spans x -1 to 1 and y -1 to 509.
    return QRectF(parentRect.x() - 1.0, parentRect.y() - 1.0, 2.0, parentRect.height() + 10.0);
}

void TarnDefectMapLineItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF b = boundingRect();
    const int x = int(b.x() + b.width() / 2.0);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(_itemColor, 0));
    painter->drawLine(QLine(x, int(b.y()), x, int(b.y() + b.height())));
}
