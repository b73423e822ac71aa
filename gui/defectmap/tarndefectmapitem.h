/*
 * TarnDefectMapItem: the common base of every item on the defect map (product outline,
 * grid and lane layer, lane line, defect marker, tooltip): a rectangle in item
 * coordinates (millimetres), which is also the bounding rectangle, and a colour.
 *
 * The item types tell the view and the tests what an item is without a cast: UserType + 1
 * to + 5 for product, defect, tooltip, lane line and layer.
 *
 * Life cycle: owned by the scene or a parent item, as every QGraphicsItem.
 * Thread: GUI thread only.
 */
#ifndef TARNDEFECTMAPITEM_H
#define TARNDEFECTMAPITEM_H

#include "gui/application/tarngui_global.h"

#include <QColor>
#include <QGraphicsObject>
#include <QRectF>

class TARNGUI_EXPORT TarnDefectMapItem : public QGraphicsObject
{
    Q_OBJECT

public:
    enum ItemType {
        ProductItemType = QGraphicsItem::UserType + 1,
        DefectItemType = QGraphicsItem::UserType + 2,
        TooltipItemType = QGraphicsItem::UserType + 3,
        LineItemType = QGraphicsItem::UserType + 4,
        LayerItemType = QGraphicsItem::UserType + 5
    };

    explicit TarnDefectMapItem(QGraphicsItem* parent = nullptr);
    ~TarnDefectMapItem() override;

    QRectF itemRect() const { return _itemRect; }
    void setItemRect(const QRectF& rect);
    QColor itemColor() const { return _itemColor; }
    void setItemColor(const QColor& color);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QColor _itemColor = Qt::gray;
    QRectF _itemRect{0.0, 0.0, 10.0, 10.0};
};

#endif // TARNDEFECTMAPITEM_H
