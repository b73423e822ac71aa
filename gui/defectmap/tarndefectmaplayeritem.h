/*
 * TarnDefectMapLayerItem: the grid and the lane lines over the product outline. It covers
 * the product's rectangle, lengthened to the view's fitted rectangle while the product is
 * shorter, so that grid and lanes fill the visible length.
 *
 * Grid lines stand at steps of the locale's measurement system at least 50 pixels apart
 * (TarnGui::gridSpacing); where a step would be 2 mm or less, that direction has no grid.
 * Spacing and first lines are recomputed only when the painted stretch changes; a partial
 * repaint (narrower than half the fitted rectangle) reuses the stretch of the last paint.
 *
 * Life cycle: the first child of the product item; owns its lane lines through the item
 * tree. The scene and its view are not owned and must outlive the layer's paints.
 * Thread: GUI thread only.
 */
#ifndef TARNDEFECTMAPLAYERITEM_H
#define TARNDEFECTMAPLAYERITEM_H

#include "gui/defectmap/tarndefectmapitem.h"

#include <QList>

class TarnDefectMapLineItem;
class TarnDefectMapScene;

class TARNGUI_EXPORT TarnDefectMapLayerItem : public TarnDefectMapItem
{
    Q_OBJECT

public:
    TarnDefectMapLayerItem(TarnDefectMapScene* scene, QGraphicsItem* parent);
    ~TarnDefectMapLayerItem() override;

    // Lane boundaries in millimetres across the web; lines are added, moved or deleted.
    void setLaneCoordinates(const QList<double>& coordinates);
    QList<TarnDefectMapLineItem*> laneLines() const { return _laneLines; }
    double calculateGridSpacing(double scale) const;
    bool isSmallRect(const QRectF& rect) const;
    // Tells the scene's index that the bounding rectangle follows a new fitted rectangle.
    void updateGeometry();

    // The grid as last painted (for the owner's checks): first lines, spacings, counts.
    double firstHorizontalLine() const { return _firstHorizontalLine; }
    double horizontalSpacing() const { return _horizontalSpacing; }
    int horizontalLineCount() const { return _horizontalLineCount; }
    double firstVerticalLine() const { return _firstVerticalLine; }
    double verticalSpacing() const { return _verticalSpacing; }
    int verticalLineCount() const { return _verticalLineCount; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int type() const override { return LayerItemType; }

private:
    TarnDefectMapScene* _scene;
    QRectF _paintedRect{0.0, 0.0, 0.0, 0.0};
    double _firstHorizontalLine = 0.0;
    double _horizontalSpacing = 0.0;
    double _firstVerticalLine = 0.0;
    double _verticalSpacing = 0.0;
    int _horizontalLineCount = 0;
    int _verticalLineCount = 0;
    QList<TarnDefectMapLineItem*> _laneLines;
};

#endif // TARNDEFECTMAPLAYERITEM_H
