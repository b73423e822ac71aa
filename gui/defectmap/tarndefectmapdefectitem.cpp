#include "gui/defectmap/tarndefectmapdefectitem.h"

#include "gui/tarnguifunctions.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>
#include <QVarLengthArray>

#include <algorithm>
#include <climits>

namespace {
// The smallest marker on the screen, in pixels, so that a tiny defect can still be hit.
constexpr double minimumMarkerPixels = 30.0;
// The ordinal of a marker whose defect is known to be gone.
constexpr int releasedOrdinal = INT_MIN;

QBrush acknowledgementBrush(quint8 state)
{
    switch (state) {
    case Tarn::NotAcknowledged:
        return QBrush(TarnGui::needsAcknowledgementColor());
    case Tarn::Acknowledged:
        return QBrush(TarnGui::acknowledgedColor());
    default:
        return QBrush(Qt::NoBrush);
    }
}

// The viewport pixel at the pointer, in the item's coordinates: what the view tests
// items against when it delivers a press.
QRectF pixelAt(const QGraphicsItem* item, const QGraphicsSceneMouseEvent* event)
{
    const QWidget* viewport = event->widget();
    const auto* view = viewport ? qobject_cast<const QGraphicsView*>(viewport->parentWidget()) : nullptr;
    if (!view)
        return QRectF(event->pos(), QSizeF());
    const QTransform toDevice = item->deviceTransform(view->viewportTransform());
    const QTransform toItem = toDevice.inverted();
    const QPointF device = toDevice.map(event->pos());
    return toItem.mapRect(QRectF(device, QSizeF(1.0, 1.0)));
}
} // namespace

TarnDefectMapDefectItem::TarnDefectMapDefectItem(QGraphicsItem* parent) : TarnDefectMapItem(parent)
{
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, true);
    setAcceptedMouseButtons(Qt::LeftButton);
    _itemRect = QRectF();
}

TarnDefectMapDefectItem::~TarnDefectMapDefectItem() = default;

int TarnDefectMapDefectItem::add(const TarnDefectIterator& defect)
{
    const TarnImageObservation* observation = defect.operator->();
    if (!observation)
        return -1;
    Marker marker{};
    marker.x = observation->mmX();
    marker.y = observation->mmY();
    marker.defectWidth = observation->mmWidth() + 1.0;
    marker.defectHeight = observation->mmLength() + 1.0;
    marker.width = marker.defectWidth;
    marker.height = marker.defectHeight;
    marker.index = observation->index();
    marker.style = styleOf(*observation);
    marker.acknowledgement = Tarn::AcknowledgementNotRequired;
    marker.moved = false;
    if (_markers.empty() || !_newest.isValid()) {
        // Without the newest defect every older one is gone too: the model releases
        // the oldest first.
        for (Marker& old : _markers)
            old.ordinal = releasedOrdinal;
        marker.ordinal = 0;
        _newest = defect;
    } else {
        // Stepping the item's own iterator costs no new one per marker.
        const int step = defect - _newest;
        marker.ordinal = _newestOrdinal + step;
        _newest += step;
        if (_newest != defect)
            _newest = defect;
    }
    _markers.push_back(marker);
    _newestOrdinal = marker.ordinal;
    const QRectF bounds = boundsOf(marker);
    include(bounds);
    update(bounds);
    return count() - 1;
}

TarnDefectIterator TarnDefectMapDefectItem::defect(int marker) const
{
    const Marker& m = _markers.at(size_t(marker));
    if (m.ordinal == releasedOrdinal || !_newest.isValid())
        return TarnDefectIterator();
    // The distance from the newest marker's defect holds however many defects the model
    // deleted before both; the index tells whether the defect is still the same one.
    TarnDefectIterator it = _newest - (_newestOrdinal - m.ordinal);
    if (!it.isValid() || it->index() != m.index || it->productId() != _newest->productId())
        return TarnDefectIterator();
    return it;
}

int TarnDefectMapDefectItem::removeReleased()
{
    int released = 0;
    while (released < count() && !defect(released).isValid())
        ++released;
    if (released == 0)
        return 0;
    _markers.erase(_markers.begin(), _markers.begin() + released);
    prepareGeometryChange();
    _bounds = QRectF();
    for (const Marker& marker : _markers)
        _bounds |= boundsOf(marker);
    return released;
}

QRectF TarnDefectMapDefectItem::markerRect(int marker) const
{
    const Marker& m = _markers.at(size_t(marker));
    return QRectF(-0.5, -0.5, m.width, m.height);
}

QPointF TarnDefectMapDefectItem::markerPos(int marker) const
{
    const Marker& m = _markers.at(size_t(marker));
    return QPointF(m.x, m.moved ? std::max(2.0, m.y - m.height) : m.y);
}

QRectF TarnDefectMapDefectItem::markerSceneRect(int marker) const
{
    return mapRectToScene(boundsOf(_markers.at(size_t(marker))));
}

QColor TarnDefectMapDefectItem::markerColor(int marker) const
{
    return _styles.at(_markers.at(size_t(marker)).style).pen;
}

QList<QColor> TarnDefectMapDefectItem::classColors(int marker) const
{
    return _styles.at(_markers.at(size_t(marker)).style).classColors;
}

Tarn::AcknowledgementState TarnDefectMapDefectItem::acknowledgementState(int marker) const
{
    return Tarn::AcknowledgementState(_markers.at(size_t(marker)).acknowledgement);
}

void TarnDefectMapDefectItem::setAcknowledgementState(int marker, Tarn::AcknowledgementState state)
{
    Marker& m = _markers.at(size_t(marker));
    if (m.acknowledgement == quint8(state))
        return;
    m.acknowledgement = quint8(state);
    update(boundsOf(m));
}

void TarnDefectMapDefectItem::setAcknowledgementStates(
    const std::function<Tarn::AcknowledgementState(const TarnDefectIterator&)>& stateOf)
{
    // One iterator steps from marker to marker instead of one made per marker.
    TarnDefectIterator it;
    int at = 0;
    bool walking = false;
    for (int marker = 0; marker < count(); ++marker) {
        const Marker& m = _markers[size_t(marker)];
        if (walking) {
            it += m.ordinal - at;
            at = m.ordinal;
            walking = it.isValid() && it->index() == m.index;
        }
        if (!walking) {
            it = defect(marker);
            at = m.ordinal;
            walking = it.isValid();
        }
        setAcknowledgementState(marker, stateOf(walking ? it : TarnDefectIterator()));
    }
}

void TarnDefectMapDefectItem::checkMinimumSize(int marker, double xScale, double yScale)
{
    Marker& m = _markers.at(size_t(marker));
    const QRectF before = boundsOf(m);
    double width = m.defectWidth;
    double height = m.defectHeight;
    if (width < minimumMarkerPixels / xScale)
        width = minimumMarkerPixels / xScale;
    if (height < minimumMarkerPixels / yScale)
        height = minimumMarkerPixels / yScale;
    if (QRectF(-0.5, -0.5, width, height) == QRectF(-0.5, -0.5, m.width, m.height))
        return;
    m.width = width;
    m.height = height;
    m.moved = true;
    const QRectF after = boundsOf(m);
    include(after);
    update(before);
    update(after);
}

void TarnDefectMapDefectItem::checkMinimumSizes(double xScale, double yScale)
{
    bool changed = false;
    for (auto m = _markers.rbegin(); m != _markers.rend(); ++m) {
        double width = m->defectWidth;
        double height = m->defectHeight;
        if (width < minimumMarkerPixels / xScale)
            width = minimumMarkerPixels / xScale;
        if (height < minimumMarkerPixels / yScale)
            height = minimumMarkerPixels / yScale;
        if (QRectF(-0.5, -0.5, width, height) == QRectF(-0.5, -0.5, m->width, m->height))
            continue;
        m->width = width;
        m->height = height;
        m->moved = true;
        changed = true;
    }
    if (!changed)
        return;
    // One change of geometry for the lot repaints the item once.
    prepareGeometryChange();
    _bounds = QRectF();
    for (const Marker& marker : _markers)
        _bounds |= boundsOf(marker);
}

int TarnDefectMapDefectItem::markerAt(const QRectF& area) const
{
    const bool point = area.isEmpty();
    for (int marker = count() - 1; marker >= 0; --marker) {
        const QRectF bounds = boundsOf(_markers[size_t(marker)]);
        if (point ? bounds.contains(area.topLeft()) : bounds.intersects(area))
            return marker;
    }
    return -1;
}

QRectF TarnDefectMapDefectItem::boundingRect() const
{
    return _bounds;
}

bool TarnDefectMapDefectItem::contains(const QPointF& point) const
{
    return _bounds.contains(point) && markerAt(QRectF(point, QSizeF())) >= 0;
}

bool TarnDefectMapDefectItem::collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const
{
    if (mode != Qt::IntersectsItemShape)
        return QGraphicsItem::collidesWithPath(path, mode);
    // The shape is the markers' rectangles, not the space between them.
    const QRectF area = path.boundingRect();
    if (!_bounds.intersects(area))
        return false;
    for (auto m = _markers.crbegin(); m != _markers.crend(); ++m) {
        const QRectF bounds = boundsOf(*m);
        if (bounds.intersects(area) && path.intersects(bounds))
            return true;
    }
    return false;
}

void TarnDefectMapDefectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    paintMarkers(painter, option ? option->exposedRect : QRectF());
}

void TarnDefectMapDefectItem::paintMarkers(QPainter* painter, const QRectF& exposed) const
{
    painter->setRenderHint(QPainter::Antialiasing, false);
    QVarLengthArray<QRectF, 512> run;
    int style = -1;
    int acknowledgement = -1;
    const auto flush = [&] {
        if (!run.isEmpty())
            painter->drawRects(run.constData(), int(run.size()));
        run.clear();
    };
    for (const Marker& m : _markers) {
        const QRectF bounds = boundsOf(m);
        if (!exposed.isNull() && !exposed.intersects(bounds))
            continue;
        if (m.style != style || m.acknowledgement != acknowledgement) {
            flush();
            style = m.style;
            acknowledgement = m.acknowledgement;
            painter->setPen(QPen(_styles.at(style).pen, 0));
            painter->setBrush(acknowledgementBrush(m.acknowledgement));
        }
        run.append(bounds.adjusted(1.0, 1.0, -1.0, -1.0));
        if (_styles.at(style).classColors.size() > 1) {
            flush();
            paintClassBoxes(painter, m);
            style = -1;
        }
    }
    flush();
}

void TarnDefectMapDefectItem::paintClassBoxes(QPainter* painter, const Marker& marker) const
{
    const QList<QColor>& colors = _styles.at(marker.style).classColors;
    const QRectF r = QRectF(-0.5, -0.5, marker.width, marker.height).adjusted(1.0, 1.0, -1.0, -1.0);
    const int n = int(colors.size());
    const double a = r.width() / 10.0;
    const double b = r.height() / 10.0;
    const double c = std::min(0.8 * r.width() / n, 0.16 * r.width());
    const double d = r.height() / 5.0;
    // The boxes stand on whole millimetres from the marker's own origin.
    const QPointF origin(marker.x, marker.moved ? std::max(2.0, marker.y - marker.height) : marker.y);
    painter->translate(origin);
    for (int i = 1; i < n; ++i) {
        painter->setBrush(QBrush(colors.at(i)));
        painter->setPen(QPen(colors.at(i), 0));
        painter->drawRect(QRect(int((c + a) * (i - 1) + a), int(b), int(c), int(d)));
    }
    painter->translate(-origin);
}

bool TarnDefectMapDefectItem::sceneEvent(QEvent* event)
{
    if (event->type() == QEvent::GraphicsSceneMousePress) {
        const auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        _pressedMarker = markerAt(pixelAt(this, mouse));
    } else if (event->type() == QEvent::GraphicsSceneMouseRelease) {
        event->accept();
        const auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        const int marker = _pressedMarker >= 0 && _pressedMarker < count() ? _pressedMarker
                                                                           : markerAt(pixelAt(this, mouse));
        _pressedMarker = -1;
        if (marker >= 0)
            emit clicked(markerSceneRect(marker).center(), defect(marker));
        return true;
    }
    return QGraphicsItem::sceneEvent(event);
}

int TarnDefectMapDefectItem::styleOf(const TarnImageObservation& defect)
{
    const JivVariant colors = defect.data(Tarn::DefectClassColorsRole);
    const QStringList names = colors.type() == JivVariant::StringList ? colors.value<QStringList>() : QStringList();
    const auto found = _styleIds.constFind(names);
    if (found != _styleIds.constEnd())
        return *found;
    Style style;
    for (const QString& name : names)
        style.classColors.append(QColor::fromString(name));
    style.pen = style.classColors.isEmpty() ? QColor(QStringLiteral("#777")) : style.classColors.first();
    _styles.append(style);
    _styleIds.insert(names, int(_styles.size() - 1));
    return int(_styles.size() - 1);
}

QRectF TarnDefectMapDefectItem::boundsOf(const Marker& marker) const
{
    const double y = marker.moved ? std::max(2.0, marker.y - marker.height) : marker.y;
    return QRectF(marker.x - 0.5, y - 0.5, marker.width, marker.height);
}

void TarnDefectMapDefectItem::include(const QRectF& rect)
{
    if (_bounds.contains(rect))
        return;
    prepareGeometryChange();
    _bounds = _bounds.isNull() ? rect : _bounds.united(rect);
}
