/*
 * Draws the defects of one product as many markers inside a single graphics item and turns mouse
 * clicks on them back into defects. A marker keeps only its geometry, a style number and an
 * ordinal; the model iterator is rebuilt on demand from one stored iterator, that of the newest
 * defect, by the difference of ordinals. Painting goes through a cached image that takes new
 * markers on top, while a changed marker or recomputed bounds drops it. With a limit per paint, a
 * new image grows in slices driven by a zero timer, and the last complete one is shown transformed
 * meanwhile.
 */
#include "gui/defectmap/tarndefectmapdefectitem.h"

#include "gui/application/tarnclasscatalogue.h"
#include "gui/defectmap/tarndefectmapraster.h"
#include "gui/toolkit/tarnguifunctions.h"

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

// The outline of a rectangle on the device as QPainter places it: each corner mapped.
QRectF outlineOnDevice(const QTransform& t, const QRectF& r)
{
    // Uses only scale and translation, so the transformation must have no rotation or shear;
    // paint() sends others to paintMarkers().
    return QRectF(QPointF(t.m11() * r.left() + t.dx(), t.m22() * r.top() + t.dy()),
                  QPointF(t.m11() * (r.left() + r.width()) + t.dx(), t.m22() * (r.top() + r.height()) + t.dy()));
}

// Compares exactly and leaves out the shear terms, which are zero for the transformations that
// paint() lets into the cache.
bool sameTransform(const QTransform& a, const QTransform& b)
{
    return a.m11() == b.m11() && a.m22() == b.m22() && a.dx() == b.dx() && a.dy() == b.dy();
}

// The viewport pixel at the pointer, in the item's coordinates: what the view tests
// items against when it delivers a press.
QRectF pixelAt(const QGraphicsItem* item, const QGraphicsSceneMouseEvent* event)
{
    // For a press or release delivered by a view, the event's widget is the viewport and its
    // parent the view. Without a view the result has no size, which markerAt() takes as a test of
    // a single point.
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
    // Without this flag Qt passes the whole bounding rectangle as exposedRect, and the cache image
    // would grow with the zoom instead of staying near the size of the exposed part.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, true);
    setAcceptedMouseButtons(Qt::LeftButton);
    // The markers have rectangles of their own; the item's is their union.
    _itemRect = QRectF();
    // The next slice of a picture in the making comes after the events that wait.
    _paintAgain.setSingleShot(true);
    _paintAgain.setInterval(0);
    connect(&_paintAgain, &QTimer::timeout, this, &TarnDefectMapDefectItem::drawNextSlice);
}

TarnDefectMapDefectItem::~TarnDefectMapDefectItem() = default;

// Returns the new marker's number, or -1 when the iterator yields no observation; nothing is added
// then.
int TarnDefectMapDefectItem::add(const TarnDefectIterator& defect)
{
    const TarnImageObservation* observation = defect.operator->();
    return observation ? add(defect, *observation) : -1;
}

// Appends a marker and makes its defect the reference for all ordinals. Ordinals count positions
// in the model, not markers: if the newest marker has ordinal 5 and the defect lies two steps
// further, the new one gets 7, even though the defect between them has no marker.
int TarnDefectMapDefectItem::add(const TarnDefectIterator& defect, const TarnImageObservation& observation)
{
    Marker marker{};
    marker.x = observation.mmX();
    marker.y = observation.mmY();
    // The extra millimetre gives even a defect of no size a rectangle. The defect's own size is
    // kept beside the shown size, so that fitMinimumSize() can shrink an enlarged marker again.
    marker.defectWidth = observation.mmWidth() + 1.0;
    marker.defectHeight = observation.mmLength() + 1.0;
    marker.width = marker.defectWidth;
    marker.height = marker.defectHeight;
    marker.index = observation.index();
    marker.style = styleOf(observation);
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
        // The stepped iterator is replaced by the given one if the two do not compare equal, so
        // that the reference is exactly the defect just added.
        _newest += step;
        if (_newest != defect)
            _newest = defect;
    }
    _markers.push_back(marker);
    _newestOrdinal = marker.ordinal;
    // The cache takes new markers on top at the next paint, as they stand above all others.
    repaint(boundsOf(marker));
    return count() - 1;
}

// Rebuilds the iterator of a marker's defect by stepping back from the newest one. With the newest
// at ordinal 7, a marker of ordinal 4 is three steps back. The result is an invalid iterator when
// the defect is gone, so callers must test it.
TarnDefectIterator TarnDefectMapDefectItem::defect(int marker) const
{
    const Marker& m = _markers.at(size_t(marker));
    if (m.ordinal == releasedOrdinal || !_newest.isValid())
        return TarnDefectIterator();
    // The distance from the newest marker's defect holds however many defects the model
    // deleted before both; the index tells whether the defect is still the same one.
    TarnDefectIterator it = _newest - (_newestOrdinal - m.ordinal);
    // After releases the step can end outside the model or on another observation; index and
    // product together must match before the defect is returned.
    if (!it.isValid() || it->index() != m.index || it->productId() != _newest->productId())
        return TarnDefectIterator();
    return it;
}

// Removes the leading run of markers whose defects are gone and stops at the first one still
// present, relying on the oldest being released first. Numbers of the remaining markers drop by
// the returned count: after 3 removals, marker 5 is marker 2.
int TarnDefectMapDefectItem::removeReleased()
{
    int released = 0;
    while (released < count() && !defect(released).isValid())
        ++released;
    if (released == 0)
        return 0;
    _markers.erase(_markers.begin(), _markers.begin() + released);
    resetBounds();
    return released;
}

// Relative to markerPos(): the two together give the rectangle used for hit tests and repaints.
QRectF TarnDefectMapDefectItem::markerRect(int marker) const
{
    const Marker& m = _markers.at(size_t(marker));
    return QRectF(-0.5, -0.5, m.width, m.height);
}

QPointF TarnDefectMapDefectItem::markerPos(int marker) const
{
    return originOf(_markers.at(size_t(marker)));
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
    // The state must be stored before the repaint is asked for; markChanged() drops the cached
    // picture if it already holds the marker in its old colour.
    m.acknowledgement = quint8(state);
    markChanged(marker);
    repaint(boundsOf(m));
}

// Asks stateOf once per marker, oldest first. A marker whose defect is gone is asked about with an
// invalid iterator, so the function must cope with that.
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
            // Moves by the difference of ordinals, for example 3 steps from ordinal 4 to 7. If the
            // iterator becomes invalid or the index differs, the walk ends and defect() looks the
            // marker up from the newest one.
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

// Computes the shown size from the defect's own size and the scale in pixels per millimetre, and
// returns whether it changed. At scale 0.1 the minimum is 30 / 0.1 = 300 mm, so a marker of 21 mm
// grows to 300; at scale 2 the minimum is 15 mm and it returns to 21. Both scales must be greater
// than zero.
bool TarnDefectMapDefectItem::fitMinimumSize(Marker& marker, double xScale, double yScale)
{
    double width = marker.defectWidth;
    double height = marker.defectHeight;
    if (width < minimumMarkerPixels / xScale)
        width = minimumMarkerPixels / xScale;
    if (height < minimumMarkerPixels / yScale)
        height = minimumMarkerPixels / yScale;
    // QRectF compares with a tolerance for rounding, so a tiny difference in the scale does not
    // count as a new size.
    if (QRectF(-0.5, -0.5, width, height) == QRectF(-0.5, -0.5, marker.width, marker.height))
        return false;
    // Once resized, a marker stands its own height above the defect.
    marker.width = width;
    marker.height = height;
    marker.moved = true;
    return true;
}

void TarnDefectMapDefectItem::checkMinimumSize(int marker, double xScale, double yScale)
{
    Marker& m = _markers.at(size_t(marker));
    const QRectF before = boundsOf(m);
    if (!fitMinimumSize(m, xScale, yScale))
        return;
    markChanged(marker);
    // Both rectangles are needed: the old one to erase a marker that shrank or moved, the new one
    // to draw it.
    repaint(before);
    repaint(boundsOf(m));
}

void TarnDefectMapDefectItem::checkMinimumSizes(double xScale, double yScale)
{
    bool changed = false;
    // The call stands before the "||" so that it runs for each marker; the other way round, the
    // first change would leave the rest at their old size.
    for (auto m = _markers.rbegin(); m != _markers.rend(); ++m)
        changed = fitMinimumSize(*m, xScale, yScale) || changed;
    // One change of geometry for the lot repaints the item once.
    if (changed)
        resetBounds();
}

// Recomputes the union from scratch, which is how the bounds can shrink; include() only widens
// them. Qt requires prepareGeometryChange() before the bounding rectangle changes, or the scene's
// index goes stale.
void TarnDefectMapDefectItem::resetBounds()
{
    _cache.valid = false;
    prepareGeometryChange();
    _bounds = QRectF();
    for (const Marker& marker : _markers)
        _bounds |= boundsOf(marker);
}

// Searches from the newest marker back, since later markers are drawn on top and the visible one
// must win. An area without size is tested as a point. Returns -1 when nothing is hit.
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
    // The other selection modes ask for containment or for the bounding rectangle, which the base
    // class answers.
    if (mode != Qt::IntersectsItemShape)
        return QGraphicsItem::collidesWithPath(path, mode);
    // The shape is the markers' rectangles, not the space between them.
    const QRectF area = path.boundingRect();
    if (!_bounds.intersects(area))
        return false;
    // The cheap test of rectangles comes first, so the costly path test runs only for markers near
    // the path.
    for (auto m = _markers.crbegin(); m != _markers.crend(); ++m) {
        const QRectF bounds = boundsOf(*m);
        if (bounds.intersects(area) && path.intersects(bounds))
            return true;
    }
    return false;
}

// Shows the markers from the cache, starting a new picture when the transformation changed or the
// exposed part reaches beyond the cached one. New markers are added to a valid picture without
// redrawing the old ones.
void TarnDefectMapDefectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QRectF exposed = option ? option->exposedRect : _bounds;
    const QTransform transform = painter->worldTransform();
    // The cache works in whole device pixels under scale and translation only. Rotation, a painter
    // window or viewport, or a pixel ratio other than 1 is drawn directly with QPainter.
    if (transform.type() > QTransform::TxScale || painter->viewTransformEnabled() || !painter->device()
        || painter->device()->devicePixelRatio() != 1.0) {
        paintMarkers(painter, option ? option->exposedRect : QRectF());
        return;
    }
    // The device pixels to show, a pixel more on every side for outlines on the border.
    const QRect area = transform.mapRect(exposed & _bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (area.isEmpty())
        return;
    if (!_cache.valid || !sameTransform(_cache.transform, transform) || !_cache.area.contains(area)) {
        // A picture once complete stands in while its successor is drawn over several paints.
        if (_cache.complete)
            _standIn = std::move(_cache);
        _cache = Cache();
        _cache.image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        _cache.image.fill(Qt::transparent);
        _cache.area = area;
        _cache.transform = transform;
        _cache.valid = true;
    }
    if (_cache.drawn < count()) {
        const bool limited = _markersPerPaint > 0 && !_standIn.image.isNull();
        rasterize(_cache.drawn, limited ? std::min(count(), _cache.drawn + _markersPerPaint) : count());
    }
    const bool complete = _cache.drawn == count();
    if (complete) {
        _cache.complete = true;
        _standIn = Cache();
    }
    const Cache& shown = complete ? _cache : _standIn;
    painter->save();
    // The stand-in's pixels moved to where the current transformation puts them.
    painter->setWorldTransform(complete ? QTransform() : shown.transform.inverted() * transform);
    painter->drawImage(shown.area.topLeft(), shown.image);
    painter->restore();
    if (!complete)
        _paintAgain.start();
}

// Continues the picture between paints, outside any painter. The item is updated only once the
// last slice is done, so the slices themselves cause no repaints.
void TarnDefectMapDefectItem::drawNextSlice()
{
    // A picture dropped meanwhile (a changed marker, new bounds) is started anew by the
    // paint that wants it; one that became complete in a paint needs nothing more.
    if (!_cache.valid || _cache.drawn >= count())
        return;
    const bool limited = _markersPerPaint > 0 && !_standIn.image.isNull();
    rasterize(_cache.drawn, limited ? std::min(count(), _cache.drawn + _markersPerPaint) : count());
    if (_cache.drawn < count()) {
        _paintAgain.start();
        return;
    }
    // The screen still shows the stand-in: one repaint puts the new picture there, and
    // should the scale change first, the new picture is the one that stands in.
    _cache.complete = true;
    _standIn = Cache();
    update();
}

// Zero, and any negative value, turns the limit off.
void TarnDefectMapDefectItem::setMarkersPerPaint(int markers)
{
    _markersPerPaint = std::max(0, markers);
}

// A marker that the picture does not hold yet needs no action, because its slice will read the new
// state. One already drawn cannot be taken out of the image, so the whole picture is dropped.
void TarnDefectMapDefectItem::markChanged(int marker)
{
    if (marker < _cache.drawn)
        _cache.valid = false;
}

// Draws the markers from first up to but not including end, in the order they were added, so that
// newer ones cover older ones.
void TarnDefectMapDefectItem::rasterize(int first, int end)
{
    const QTransform& t = _cache.transform;
    const QPoint origin = _cache.area.topLeft();
    const QRect area(QPoint(0, 0), _cache.area.size());
    // Indexed by the acknowledgement value, so the order of the entries must match the
    // enumeration. The colours are premultiplied because the image format is.
    const QRgb brushes[3] = {0, qPremultiply(TarnGui::needsAcknowledgementColor().rgba()),
                             qPremultiply(TarnGui::acknowledgedColor().rgba())};
    for (auto m = _markers.cbegin() + first; m != _markers.cbegin() + end; ++m) {
        const QRectF r = boundsOf(*m).adjusted(1.0, 1.0, -1.0, -1.0);
        const QRect outline = TarnDefectMapRaster::outlinePixels(outlineOnDevice(t, r)).translated(-origin);
        // Markers outside the picture still count as drawn; when other parts become exposed,
        // paint() starts a new picture.
        if (!outline.intersects(area))
            continue;
        if (m->acknowledgement == Tarn::NotAcknowledged || m->acknowledgement == Tarn::Acknowledged) {
            TarnDefectMapRaster::fill(_cache.image, TarnDefectMapRaster::fillPixels(t.mapRect(r)).translated(-origin),
                                      brushes[m->acknowledgement]);
        }
        const Style& style = _styles.at(m->style);
        TarnDefectMapRaster::outline(_cache.image, outline, qPremultiply(style.pen.rgba()));
        if (style.classColors.size() > 1)
            rasterizeClassBoxes(*m);
    }
    _cache.drawn = end;
}

void TarnDefectMapDefectItem::rasterizeClassBoxes(const Marker& marker)
{
    const QList<QColor>& colors = _styles.at(marker.style).classColors;
    const QPointF origin = originOf(marker);
    // The order matters: first the shift to the marker's origin in millimetres, then the cache's
    // mapping to the device.
    const QTransform t = QTransform::fromTranslate(origin.x(), origin.y()) * _cache.transform;
    const QPoint offset = _cache.area.topLeft();
    // Starts at 1 because the first class colour is already the colour of the outline.
    for (int i = 1; i < colors.size(); ++i) {
        const QRectF box(classBox(marker, i));
        const QRgb colour = qPremultiply(colors.at(i).rgba());
        TarnDefectMapRaster::fill(_cache.image, TarnDefectMapRaster::fillPixels(t.mapRect(box)).translated(-offset),
                                  colour);
        TarnDefectMapRaster::outline(_cache.image,
                                     TarnDefectMapRaster::outlinePixels(outlineOnDevice(t, box)).translated(-offset),
                                     colour);
    }
}

// Draws straight through QPainter, collecting neighbouring markers of the same style and
// acknowledgement into one drawRects() call. A null exposed rectangle means that all markers are
// drawn.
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
            // The collected rectangles, this marker's included, must be on the device before the
            // boxes that stand on top of it.
            flush();
            paintClassBoxes(painter, m);
            // paintClassBoxes() changed pen and brush; an impossible style number makes the next
            // marker set them again.
            style = -1;
        }
    }
    flush();
}

void TarnDefectMapDefectItem::paintClassBoxes(QPainter* painter, const Marker& marker) const
{
    const QList<QColor>& colors = _styles.at(marker.style).classColors;
    const QPointF origin = originOf(marker);
    painter->translate(origin);
    for (int i = 1; i < colors.size(); ++i) {
        painter->setBrush(QBrush(colors.at(i)));
        painter->setPen(QPen(colors.at(i), 0));
        painter->drawRect(classBox(marker, i));
    }
    painter->translate(-origin);
}

// Places the box of class colour i, counted from 1, relative to the marker's origin; fractions are
// cut off. For a marker of 102 by 52 mm with 3 colours, the inner size is 100 by 50, so the box
// width is min(26.7, 16) = 16 and the height 10. Box 1 starts at (10, 5) and box 2 at (36, 5).
QRect TarnDefectMapDefectItem::classBox(const Marker& marker, int i) const
{
    // The boxes stand on whole millimetres from the marker's own origin.
    const QRectF r = QRectF(-0.5, -0.5, marker.width, marker.height).adjusted(1.0, 1.0, -1.0, -1.0);
    const int n = int(_styles.at(marker.style).classColors.size());
    const double a = r.width() / 10.0;
    const double b = r.height() / 10.0;
    const double c = std::min(0.8 * r.width() / n, 0.16 * r.width());
    const double d = r.height() / 5.0;
    return QRect(int((c + a) * (i - 1) + a), int(b), int(c), int(d));
}

bool TarnDefectMapDefectItem::sceneEvent(QEvent* event)
{
    if (event->type() == QEvent::GraphicsSceneMousePress) {
        const auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        // Remembered so that the release reports the marker that was pressed, even if the pointer
        // has moved off it. The press then goes on to the base class.
        _pressedMarker = markerAt(pixelAt(this, mouse));
    } else if (event->type() == QEvent::GraphicsSceneMouseRelease) {
        event->accept();
        const auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        // Without a usable remembered marker, the one under the pointer at release is taken.
        const int marker = _pressedMarker >= 0 && _pressedMarker < count() ? _pressedMarker
                                                                           : markerAt(pixelAt(this, mouse));
        _pressedMarker = -1;
        // The defect may be an invalid iterator if the model released it before the click.
        if (marker >= 0)
            emit clicked(markerSceneRect(marker).center(), defect(marker));
        return true;
    }
    return QGraphicsItem::sceneEvent(event);
}

// Returns the number of the style for the defect's list of class colours, adding one for a list
// not met before. Markers with equal lists share a style, so colour names are parsed once per
// distinct list.
int TarnDefectMapDefectItem::styleOf(const TarnImageObservation& defect)
{
    // Read in place: a copy of the list per marker costs more than the rest of the marker.
    static const QStringList none;
    const TarnDataMap::Node* node = defect.find(Tarn::DefectClassColorsRole);
    const QStringList& names = node && node->value.type() == JivVariant::StringList
                                   ? *node->value.constData<QStringList>()
                                   : none;
    // Successive defects often have the same list; this comparison then spares hashing it for the
    // lookup.
    if (_lastStyle >= 0 && _styles.at(_lastStyle).names == names)
        return _lastStyle;
    const auto found = _styleIds.constFind(names);
    if (found != _styleIds.constEnd())
        return _lastStyle = *found;
    Style style;
    style.names = names;
    for (const QString& name : names)
        style.classColors.append(QColor::fromString(name));
    // Grey stands for a defect without class colours.
    style.pen = style.classColors.isEmpty() ? QColor(QStringLiteral("#777")) : style.classColors.first();
    _styles.append(style);
    _lastStyle = int(_styles.size() - 1);
    _styleIds.insert(names, _lastStyle);
    return _lastStyle;
}

// A resized marker is lifted by its height, but not above 2 mm: with height 300, y = 500 gives
// 200, while y = 100 gives 2 instead of -200.
QPointF TarnDefectMapDefectItem::originOf(const Marker& marker)
{
    return QPointF(marker.x, marker.moved ? std::max(2.0, marker.y - marker.height) : marker.y);
}

QRectF TarnDefectMapDefectItem::boundsOf(const Marker& marker)
{
    return QRectF(originOf(marker) - QPointF(0.5, 0.5), QSizeF(marker.width, marker.height));
}

// Until endBatch(), repaint() only gathers rectangles, so the bounds do not yet cover markers
// added meanwhile. Batches do not nest: the first endBatch() ends them.
void TarnDefectMapDefectItem::beginBatch()
{
    _batch = true;
}

void TarnDefectMapDefectItem::endBatch()
{
    _batch = false;
    if (_batchRepaint.isNull())
        return;
    // The bounds must grow before the update, so that the area to repaint lies within the item.
    include(_batchRepaint);
    update(_batchRepaint);
    _batchRepaint = QRectF();
}

void TarnDefectMapDefectItem::repaint(const QRectF& rect)
{
    if (_batch) {
        _batchRepaint |= rect;
        return;
    }
    include(rect);
    update(rect);
}

void TarnDefectMapDefectItem::include(const QRectF& rect)
{
    if (_bounds.contains(rect))
        return;
    // Called only when the rectangle really reaches outside, which spares the scene a geometry
    // change for each marker added within the bounds.
    prepareGeometryChange();
    _bounds = _bounds.isNull() ? rect : _bounds.united(rect);
}
