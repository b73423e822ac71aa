/*
 * Builds the item tree of one product, hands defects, side edges and lanes to its items, and
 * lengthens the product as defects and edges reach further. New lengths pass through
 * updateLength(), which applies them at once or, during a batch, holds the largest in _batchLength
 * until endBatch(). The three item pointers are set together and nulled together, so a test of one
 * vouches for the others.
 */
#include "gui/defectmap/tarndefectmapscene.h"

#include "gui/defectmap/tarndefectmapdefectitem.h"
#include "gui/defectmap/tarndefectmaplayeritem.h"
#include "gui/defectmap/tarndefectmapproductitem.h"
#include "gui/defectmap/tarndefectmapview.h"

#include <algorithm>

TarnDefectMapScene::TarnDefectMapScene(QObject* parent) : QGraphicsScene(parent)
{
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

TarnDefectMapScene::TarnDefectMapScene(const QRectF& sceneRect, QObject* parent) : QGraphicsScene(sceneRect, parent)
{
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

TarnDefectMapScene::TarnDefectMapScene(double x, double y, double width, double height, QObject* parent)
    : QGraphicsScene(x, y, width, height, parent)
{
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

TarnDefectMapScene::~TarnDefectMapScene()
{
    // Deletes the items while this class's members still exist; the base destructor would do it
    // only after they are gone.
    clear();
}

QGraphicsItem* TarnDefectMapScene::currentProduct() const
{
    return _productItem;
}

void TarnDefectMapScene::startProduct(int width)
{
    clear();
    // With a width above 0 this rectangle is not null despite its zero height, so Qt keeps it
    // instead of deriving one from the items.
    setSceneRect(0.0, 0.0, width, 0.0);
    _productItem = new TarnDefectMapProductItem(this, QRectF(0.0, 0.0, width, 0.0), QColor(190, 190, 190, 255));
    _layerItem = new TarnDefectMapLayerItem(this, _productItem);
    _defectItem = new TarnDefectMapDefectItem(_productItem);
    // A new view mode paints another stretch: the outline is rebuilt for it.
    if (_view)
        connect(_view, &TarnDefectMapView::viewModeChanged, _productItem,
                qOverload<>(&TarnDefectMapProductItem::updateEdges));
    addItem(_productItem);
}

int TarnDefectMapScene::addDefect(const TarnDefectIterator& defect)
{
    // Defects may still arrive while no product is shown; they have nowhere to go.
    const TarnImageObservation* observation = _productItem ? defect.operator->() : nullptr;
    // An iterator that yields no observation ends here too.
    if (!observation)
        return -1;
    const int marker = _defectItem->add(defect, *observation);
    // Whole millimetres: a defect at 1200.6 with length 300.7 ends at 1501.
    const int end = int(observation->mmY() + observation->mmLength());
    if (end > int(productLength()))
        updateLength(end);
    return marker;
}

void TarnDefectMapScene::updateLength(int length)
{
    if (!_productItem || productLength() >= length)
        return;
    if (_batch)
        _batchLength = length;
    else
        growProduct(length);
}

void TarnDefectMapScene::beginBatch()
{
    _batch = true;
    if (_defectItem)
        _defectItem->beginBatch();
}

void TarnDefectMapScene::endBatch()
{
    _batch = false;
    if (_productItem) {
        _defectItem->endBatch();
        // Compared with the item's own height, since productLength() already includes _batchLength
        // and could never be exceeded by it.
        if (_batchLength > _productItem->itemRect().height())
            growProduct(_batchLength);
    }
    _batchLength = 0;
}

// Needs a product: callers test _productItem first. In a batch on a 1000 mm product, a defect
// ending at 1500 makes this 1500, so a later one ending at 1200 changes nothing.
double TarnDefectMapScene::productLength() const
{
    return std::max(double(_batchLength), _productItem->itemRect().height());
}

void TarnDefectMapScene::growProduct(int length)
{
    // The product first: the view refits to it when the scene announces its new rectangle.
    _productItem->updateHeight(length);
    _layerItem->updateGeometry();
    QRectF rect = sceneRect();
    if (rect.height() < length) {
        rect.setHeight(length);
        setSceneRect(rect);
    }
}

void TarnDefectMapScene::updateEdges(int y, int left, int right)
{
    if (!_productItem)
        return;
    // During a batch this only notes y, so the product item can receive an edge beyond its current
    // height.
    updateLength(y);
    _productItem->updateEdges(y, left, right);
}

void TarnDefectMapScene::initStaticEdges(int left, int right)
{
    if (_productItem)
        _productItem->initStaticEdges(left, right);
}

// Call it through this class: the base clear() is not virtual and would leave the item pointers
// dangling.
void TarnDefectMapScene::clear()
{
    // Nulled before the deletion, so that calls arriving meanwhile, such as fittedRectChanged(),
    // find no product.
    _productItem = nullptr;
    _layerItem = nullptr;
    _defectItem = nullptr;
    _batchLength = 0;
    QGraphicsScene::clear();
    setSceneRect(QRectF());
}

void TarnDefectMapScene::fittedRectChanged()
{
    if (_layerItem)
        _layerItem->updateGeometry();
}

// Without a product the coordinates are dropped, not kept for the next one.
void TarnDefectMapScene::setLaneCoordinates(const QList<double>& coordinates)
{
    if (_layerItem)
        _layerItem->setLaneCoordinates(coordinates);
}
