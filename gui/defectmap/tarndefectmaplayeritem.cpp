/*
 * Paints a dotted grid and keeps one child line per lane coordinate. Bounds come from the parent
 * item and grid steps from the scales of the scene's view; without a view no grid is painted. Each
 * paint leaves its stretch and grid placement behind for the next one, so painting changes state
 * that later partial repaints rely on.
 */
#include "gui/defectmap/tarndefectmaplayeritem.h"

#include "gui/defectmap/tarndefectmaplineitem.h"
#include "gui/defectmap/tarndefectmapscene.h"
#include "gui/defectmap/tarndefectmapview.h"
#include "gui/toolkit/tarnguifunctions.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace {
// Grid lines stand at least this many pixels apart.
constexpr int minimumGridPixels = 50;

// Spacing, count and first line of one grid direction over [start, start + length].
void placeGrid(double start, double length, double scale, double& first, double& spacing, int& count)
{
    spacing = TarnGui::gridSpacing(scale, minimumGridPixels);
    // Lines stand minimumGridPixels apart on screen, so a sound view needs a few dozen; a
    // degenerate one (an absurd product length, a collapsed view) gets none rather than
    // a count no int holds.
    const double lines = length / spacing + 1.0;
    // The range is tested before the cast because converting a double that no int holds is
    // undefined; a NaN fails both comparisons and also gives 0.
    count = lines >= 0.0 && lines < 100000.0 ? int(lines) : 0;
    // A start on a grid line, within rounding, is itself the first line. Otherwise the next one is
    // taken: start 130 at spacing 50 leaves 30, so the first line is 150.
    const double rest = std::fmod(start, spacing);
    first = start + (std::fabs(rest) <= 1e-10 ? 0.0 : spacing - rest);
}
} // namespace

TarnDefectMapLayerItem::TarnDefectMapLayerItem(TarnDefectMapScene* scene, QGraphicsItem* parent)
    : TarnDefectMapItem(parent), _scene(scene)
{
    setAcceptHoverEvents(true);
    // Without this flag Qt passes the whole bounding rectangle as exposedRect, and paint() could
    // not tell a partial repaint from a full one.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, true);
}

TarnDefectMapLayerItem::~TarnDefectMapLayerItem() = default;

void TarnDefectMapLayerItem::setLaneCoordinates(const QList<double>& coordinates)
{
    // Deleting a line also detaches it from this item and the scene. After both loops the list is
    // as long as the coordinates, so the last loop can index it freely and reuses the lines that
    // stayed.
    while (_laneLines.size() > coordinates.size())
        delete _laneLines.takeLast();
    while (_laneLines.size() < coordinates.size())
        _laneLines.append(new TarnDefectMapLineItem(0.0, this));
    for (int i = 0; i < coordinates.size(); ++i)
        _laneLines.at(i)->setX(coordinates.at(i));
}

void TarnDefectMapLayerItem::updateGeometry()
{
    // The lane lines take their length from the layer.
    prepareGeometryChange();
    for (TarnDefectMapLineItem* line : std::as_const(_laneLines))
        line->updateGeometry();
}

double TarnDefectMapLayerItem::calculateGridSpacing(double scale) const
{
    return TarnGui::gridSpacing(scale, minimumGridPixels);
}

bool TarnDefectMapLayerItem::isSmallRect(const QRectF& rect) const
{
    const TarnDefectMapView* view = _scene ? _scene->view() : nullptr;
    return view && rect.width() < view->fittedRect().width() / 2.0;
}

QRectF TarnDefectMapLayerItem::boundingRect() const
{
    // The layer's own rectangle counts only without a parent. The height is raised, never lowered:
    // a product 300 long under a fitted height of 1000 gives 1000.
    QRectF rect = parentItem() ? parentItem()->boundingRect() : _itemRect;
    const TarnDefectMapView* view = _scene ? _scene->view() : nullptr;
    if (view && rect.height() < view->fittedRect().height())
        rect.setHeight(view->fittedRect().height());
    return rect;
}

void TarnDefectMapLayerItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const TarnDefectMapView* view = _scene ? _scene->view() : nullptr;
    if (!view)
        return;
    const QRectF exposed = option->exposedRect;
    const QRectF fitted = view->fittedRect();
    // A partial repaint takes over the remembered stretch unchanged, so both comparisons below
    // find it equal and the grid keeps its place. A full one takes its length from the fitted
    // rectangle, not from the exposed area.
    const QRectF d = isSmallRect(exposed) ? _paintedRect
                                          : QRectF(exposed.x(), exposed.y(), exposed.width(), fitted.height() - 10.0);
    if (d.y() != _paintedRect.y() || d.bottom() != _paintedRect.bottom())
        placeGrid(d.y(), d.height(), view->yScale(), _firstHorizontalLine, _horizontalSpacing, _horizontalLineCount);
    if (d.x() != _paintedRect.x() || d.right() != _paintedRect.right())
        placeGrid(d.x(), d.width(), view->xScale(), _firstVerticalLine, _verticalSpacing, _verticalLineCount);
    _paintedRect = d;

    painter->setPen(QPen(QColor(130, 130, 130, 255), 0, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    if (_horizontalSpacing > 2.0) {
        for (int i = 0; i < _horizontalLineCount; ++i) {
            const double y = _firstHorizontalLine + i * _horizontalSpacing;
            // The count can run past the stretch because the first line is rounded up: from 130
            // over 100 at spacing 50 there are three lines, 150, 200 and 250, and the last lies
            // beyond 230.
            if (d.y() < y && y < d.bottom())
                painter->drawLine(QLineF(d.x(), y, d.right(), y));
        }
    }
    if (_verticalSpacing > 2.0) {
        for (int i = 0; i < _verticalLineCount; ++i) {
            const double x = _firstVerticalLine + i * _verticalSpacing;
            if (d.x() < x && x < d.right())
                painter->drawLine(QLineF(x, d.y(), x, d.bottom()));
        }
    }
}
