/*
 * Collects side-edge samples and turns the painted stretch of them into one closed polygon.
 * Appending a sample only marks the outline dirty; paint() rebuilds it when needed and then draws
 * it. Samples must arrive in ascending y, because the rebuild scans forward and stops at the first
 * one past the stretch.
 */
#include "gui/defectmap/tarndefectmapproductitem.h"

#include "gui/defectmap/tarndefectmapscene.h"
#include "gui/defectmap/tarndefectmapview.h"

#include <QPainter>
#include <QPolygon>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

TarnDefectMapProductItem::TarnDefectMapProductItem(TarnDefectMapScene* scene, const QRectF& rect,
                                                   const QColor& color, QGraphicsItem* parent)
    : TarnDefectMapItem(parent), _scene(scene)
{
    _itemRect = rect;
    _itemColor = color;
    setAcceptHoverEvents(true);
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, true);
}

TarnDefectMapProductItem::~TarnDefectMapProductItem() = default;

void TarnDefectMapProductItem::updateHeight(int length)
{
    if (_itemRect.height() >= length)
        return;
    QRectF rect = _itemRect;
    rect.setHeight(length);
    setItemRect(rect);
}

void TarnDefectMapProductItem::updateEdges(int y, int left, int right)
{
    // Resolved before the first sample is doubled, so both get the real edge: (500, 10, -1) at
    // width 2000 stores (0, 10, 2000) and (500, 10, 2000).
    if (right < 0)
        right = int(_itemRect.width());
    // The product starts with the edges of its first sample.
    if (_edges.isEmpty())
        _edges.append(Edge{0, left, right});
    _edges.append(Edge{y, left, right});
    _meanEdgeSpacing = double(_edges.last().y - _edges.first().y) / _edges.size();
    _outlineDirty = true;
    update();
}

void TarnDefectMapProductItem::initStaticEdges(int left, int right)
{
    // With the list empty, the call below adds the sample at y 0 itself; a height of 3000 gives
    // samples at 0 and 3000.
    _edges.clear();
    updateEdges(int(_itemRect.height()), left, right);
}

void TarnDefectMapProductItem::updateEdges()
{
    // No update() is requested here, so the repaint has to be triggered elsewhere.
    _outlineDirty = true;
}

bool TarnDefectMapProductItem::isSmallRect(const QRectF& rect) const
{
    const TarnDefectMapView* view = _scene ? _scene->view() : nullptr;
    return view && rect.width() < view->fittedRect().width() / 2.0;
}

void TarnDefectMapProductItem::rebuildOutline(const QRectF& stretch)
{
    _outlineDirty = false;
    _outline.clear();
    if (_edges.size() < 2)
        return;
    // Samples averaged per vertex: about 20 vertices over the stretch.
    const int k = _meanEdgeSpacing == 0.0 ? 1 : std::max(1, int(stretch.height() / 20.0 / _meanEdgeSpacing));
    const int y0 = int(stretch.y());
    const int y1 = int(stretch.y() + stretch.height());
    // Starting at 1 guarantees a sample before i, which anchors the top of the polygon. If all
    // later samples lie above the stretch, the outline stays empty and nothing is drawn.
    int i = 1;
    while (i < _edges.size() && _edges.at(i).y < y0)
        ++i;
    if (i == _edges.size())
        return;
    QVector<QPoint> left{QPoint(_edges.at(i - 1).left, _edges.at(i - 1).y)};
    QVector<QPoint> right{QPoint(_edges.at(i - 1).right, _edges.at(i - 1).y)};
    // 64-bit sums: a long stretch of samples must not overflow.
    qint64 leftSum = 0, rightSum = 0, ySum = 0;
    int pending = 0;
    // The polygon ends at the product's bottom unless a sample beyond the stretch is found, whose
    // y then carries it past the visible end.
    int endY = int(_itemRect.y() + _itemRect.height());
    for (int j = i; j < _edges.size(); ++j) {
        const Edge& edge = _edges.at(j);
        if (edge.y > y1) {
            endY = edge.y;
            break;
        }
        leftSum += edge.left;
        rightSum += edge.right;
        ySum += edge.y;
        // Each full group becomes one vertex at its mean. A stretch of 10000 with a mean spacing
        // of 100 gives groups of 10000 / 20 / 100 = 5 samples.
        if (++pending == k) {
            left.append(QPoint(int(leftSum / pending), int(ySum / pending)));
            right.append(QPoint(int(rightSum / pending), int(ySum / pending)));
            leftSum = rightSum = ySum = 0;
            pending = 0;
        }
    }
    // An incomplete last group still sets the end's x; without one, the side runs straight down
    // from its last vertex.
    const int leftEndX = pending ? int(leftSum / pending) : left.last().x();
    const int rightEndX = pending ? int(rightSum / pending) : right.last().x();
    left.append(QPoint(leftEndX, endY));
    right.append(QPoint(rightEndX, endY));
    // The top takes the x of the next vertex, so each side starts vertically. Index 1 exists
    // because the end point has just been appended.
    left.first().setX(left.at(1).x());
    right.first().setX(right.at(1).x());
    _outline = left;
    // The right side is reversed so that the polygon runs down the left and back up the right
    // without crossing itself.
    std::reverse(right.begin(), right.end());
    _outline += right;
}

void TarnDefectMapProductItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QRectF exposed = option->exposedRect;
    if (!isSmallRect(exposed)) {
        _paintedRect = exposed;
        rebuildOutline(exposed);
    } else if (_outlineDirty) {
        // Rebuilt over the last full stretch, not the small exposed one, or the outline would
        // shrink to the repainted part.
        rebuildOutline(_paintedRect);
    }
    if (_outline.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(QBrush(_itemColor));
    painter->setPen(QPen(Qt::black, 0));
    painter->drawPolygon(QPolygon(_outline), Qt::OddEvenFill);
}
