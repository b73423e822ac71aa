/*
 * TarnDefectMapScene: the graphics scene of the defect map. Scene units are millimetres,
 * x across the web from 0 to the product width, y along it from the product's start.
 *
 * It shows at most one product: startProduct() makes the product outline (top-level)
 * with the grid and lane layer as its first child and the item of all defect markers as
 * its second, so that the markers stack above the layer. The scene rectangle is explicit
 * and only grows (updateLength(), also through defects and side edges that reach
 * further), never shrinks. Between beginBatch() and endBatch() product, markers and scene
 * rectangle grow once, at the end, so that the view refits and the items announce their
 * new geometry once per batch of defects instead of once per defect.
 *
 * The scene keeps no index of its items: there are only a few, and the markers' item
 * finds its markers itself.
 *
 * Life cycle: empty until startProduct(); clear() (also from the destructor and from the
 * next startProduct()) deletes every item, tooltips included. The view is not owned and
 * must be set (setView) before a product starts and before items paint.
 * Thread: GUI thread only.
 */
#ifndef TARNDEFECTMAPSCENE_H
#define TARNDEFECTMAPSCENE_H

#include "gui/models/tarndefectiterator.h"
#include "gui/application/tarngui_global.h"

#include <QGraphicsScene>
#include <QList>

class TarnDefectMapDefectItem;
class TarnDefectMapLayerItem;
class TarnDefectMapProductItem;
class TarnDefectMapView;

class TARNGUI_EXPORT TarnDefectMapScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit TarnDefectMapScene(QObject* parent = nullptr);
    TarnDefectMapScene(const QRectF& sceneRect, QObject* parent = nullptr);
    TarnDefectMapScene(double x, double y, double width, double height, QObject* parent = nullptr);
    ~TarnDefectMapScene() override;

    void setView(TarnDefectMapView* view) { _view = view; }
    TarnDefectMapView* view() const { return _view; }
    QGraphicsItem* currentProduct() const;
    TarnDefectMapProductItem* productItem() const { return _productItem; }
    TarnDefectMapLayerItem* layerItem() const { return _layerItem; }
    TarnDefectMapDefectItem* defectItem() const { return _defectItem; }

    void startProduct(int width);
    // Adds a marker for the defect and returns its number; -1 (and nothing added) while no
    // product is shown.
    int addDefect(const TarnDefectIterator& defect);
    void updateLength(int length);
    void beginBatch();
    void endBatch();
    void updateEdges(int y, int left, int right);
    void initStaticEdges(int left, int right);
    void clear();
    // The view fitted a new rectangle: the layer's bounding rectangle follows it.
    void fittedRectChanged();

public slots:
    void setLaneCoordinates(const QList<double>& coordinates);

private:
    // The product's length, with what the running batch adds.
    double productLength() const;
    // Product, layer and scene rectangle take the new length.
    void growProduct(int length);

    TarnDefectMapProductItem* _productItem = nullptr;
    TarnDefectMapLayerItem* _layerItem = nullptr;
    TarnDefectMapDefectItem* _defectItem = nullptr;
    TarnDefectMapView* _view = nullptr;
    bool _batch = false;
    int _batchLength = 0;
};

#endif // TARNDEFECTMAPSCENE_H
