/*
 * TarnDefectMapProductItem: the grey outline of the shown product between its side
 * edges. It keeps every side-edge sample (y along the product, left and right across the
 * web, whole millimetres) and draws a polygon of about 20 vertices per side over the
 * painted stretch, averaging as many samples per vertex as the stretch needs, so that the
 * cost of a paint does not grow with the number of samples.
 *
 * The outline is rebuilt on every full repaint and, for partial repaints (narrower than
 * half the view's fitted rectangle), only when new samples arrived or the view mode
 * changed (slot updateEdges()); a clean outline is drawn as stored.
 *
 * Life cycle: the scene's only top-level product item, made by startProduct() and
 * deleted by the scene's clear(); the layer and the defect markers are its children. The
 * scene and its view are not owned. Thread: GUI thread only.
 */
#ifndef TARNDEFECTMAPPRODUCTITEM_H
#define TARNDEFECTMAPPRODUCTITEM_H

#include "gui/defectmap/tarndefectmapitem.h"

#include <QPoint>
#include <QVector>

class TarnDefectMapScene;

class TARNGUI_EXPORT TarnDefectMapProductItem : public TarnDefectMapItem
{
    Q_OBJECT

public:
    // One side-edge sample, millimetres.
    struct Edge
    {
        int y = 0;
        int left = 0;
        int right = 0;
        bool operator==(const Edge& other) const = default;
    };

    TarnDefectMapProductItem(TarnDefectMapScene* scene, const QRectF& rect, const QColor& color,
                             QGraphicsItem* parent = nullptr);
    ~TarnDefectMapProductItem() override;

    // Raises the height of the rectangle to length; never lowers it.
    void updateHeight(int length);
    // Appends a sample; a negative right edge stands for the product's full width.
    void updateEdges(int y, int left, int right);
    // Replaces every sample by a straight product from y 0 to the current height.
    void initStaticEdges(int left, int right);
    bool isSmallRect(const QRectF& rect) const;

    QVector<Edge> edges() const { return _edges; }
    double meanEdgeSpacing() const { return _meanEdgeSpacing; }
    // The polygon of the last rebuild (left side down, right side up).
    QVector<QPoint> outline() const { return _outline; }
    // Rebuilds the outline over the stretch from y to y + height, as a paint does.
    void rebuildOutline(const QRectF& stretch);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int type() const override { return ProductItemType; }

public slots:
    // Marks the outline for rebuilding at the next paint.
    void updateEdges();

private:
    TarnDefectMapScene* _scene;
    QRectF _paintedRect{0.0, 0.0, 0.0, 0.0};
    double _meanEdgeSpacing = 1.0;
    QVector<Edge> _edges;
    QVector<QPoint> _outline;
    bool _outlineDirty = true;
};

#endif // TARNDEFECTMAPPRODUCTITEM_H
