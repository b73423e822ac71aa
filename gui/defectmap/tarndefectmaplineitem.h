/*
 * TarnDefectMapLineItem: one lane boundary on the defect map, a vertical line at its lane
 * coordinate (the item's x, millimetres across the web) that runs from 1 mm before the
 * layer's top to 9 mm past its bottom. The view tells a press on a lane line from a press
 * on the map by this item's type.
 *
 * Life cycle: a child of the grid and lane layer, which adds and deletes lines as the
 * lanes change. Thread: GUI thread only.
 */
#ifndef TARNDEFECTMAPLINEITEM_H
#define TARNDEFECTMAPLINEITEM_H

#include "gui/defectmap/tarndefectmapitem.h"

class TARNGUI_EXPORT TarnDefectMapLineItem : public TarnDefectMapItem
{
    Q_OBJECT

public:
    TarnDefectMapLineItem(double x, QGraphicsItem* parent);
    ~TarnDefectMapLineItem() override;

    // Moves the line to (x, 0) in its parent's coordinates.
    void setX(double x);
    // The layer's rectangle changed, and with it the line's length.
    void updateGeometry() { prepareGeometryChange(); }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int type() const override { return LineItemType; }

    // The colour of every lane line.
    static QColor laneColor() { return QColor(220, 10, 10, 150); }
};

#endif // TARNDEFECTMAPLINEITEM_H
