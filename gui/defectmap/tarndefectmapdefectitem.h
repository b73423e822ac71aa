/*
 * TarnDefectMapDefectItem: the markers of the shown product's defects, all of them in one
 * graphics item. A marker covers its defect's rectangle with half a millimetre to spare
 * on every side, is outlined in the colour of the defect's first class, carries one small
 * box per further class along its top and is filled by the acknowledgement state of the
 * defect's outputs. Markers are numbered in the order added (0 the oldest); later ones
 * stand above earlier ones.
 *
 * Markers are kept at least 30 x 30 screen pixels (checkMinimumSize(), called by the map
 * with the view's scales); an enlarged marker grows to the right of the defect's x and is
 * placed its own height above the defect's y (never above y = 2 mm).
 *
 * Defects: the item holds one iterator, that of the newest marker's defect, and per marker
 * the defect's distance from it within the product (the model keeps that distance when it
 * deletes defects from the product's front or inserts fetched ones before them) and the
 * defect's index as a check; defect() makes a marker's iterator when it is asked for.
 * Iterators given to add() are to be bound to the product (the model's firstDefect() and
 * lastDefect() and steps from them), so that no step leaves the product. The model
 * releases a product's defects oldest first: removeReleased() drops the markers of
 * released defects from the front and numbers the rest anew.
 *
 * Painting: the markers are drawn in the order added into an image of device pixels
 * (TarnDefectMapRaster, on the pixels QPainter would cover) that is kept while the view's
 * transformation stays: a repaint of the view (a tooltip closed, the product grown) only
 * copies it, and markers added meanwhile are drawn onto it; a changed marker or a new
 * scale draws it anew, with only the markers that meet the exposed area. A picture drawn
 * anew while an earlier one was complete takes at most markersPerPaint() markers per paint
 * (10,000 by default; 0 for no limit): until it is complete the earlier picture is shown,
 * moved to the current transformation, so that a refit of a long product does not hold the
 * event loop for all of its markers at once. The rest is drawn the same number of markers at
 * a time once the waiting events have run, off screen: the view, its tooltips and the
 * stand-in are not painted again for every slice, and the item repaints itself once, when
 * the new picture is complete. Painters that rotate, scale the device or set a window draw
 * every marker with QPainter instead.
 * Adding, resizing or recolouring a marker repaints that marker's place; the item's
 * bounding rectangle is the union of the markers'.
 *
 * Mouse: a left press on a marker selects the item and makes it the mouse grabber; the
 * release emits clicked() with that marker's centre in scene coordinates and its defect.
 * Presses between the markers pass to the items below.
 *
 * Life cycle: made by the scene as the product item's second child (after the grid and
 * lane layer, so that the markers stack above it) and deleted with the product.
 * Thread: GUI thread only.
 */
#ifndef TARNDEFECTMAPDEFECTITEM_H
#define TARNDEFECTMAPDEFECTITEM_H

#include "gui/defectmap/tarndefectmapitem.h"
#include "gui/application/tarnoutputacknowledgement.h"
#include "gui/models/tarndefectiterator.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QTransform>

#include <functional>
#include <vector>

class TARNGUI_EXPORT TarnDefectMapDefectItem : public TarnDefectMapItem
{
    Q_OBJECT

public:
    explicit TarnDefectMapDefectItem(QGraphicsItem* parent = nullptr);
    ~TarnDefectMapDefectItem() override;

    // Adds the marker of a defect; returns its number, or -1 for an invalid iterator.
    int add(const TarnDefectIterator& defect);
    // The same with the defect already read through the iterator.
    int add(const TarnDefectIterator& defect, const TarnImageObservation& observation);
    int count() const { return int(_markers.size()); }
    // The defect of a marker; invalid once the model released it.
    TarnDefectIterator defect(int marker) const;
    // Drops the markers from the first on whose defects were released, up to the first
    // one still held; returns how many went.
    int removeReleased();

    // The marker's rectangle in its own coordinates and its place in the product's.
    QRectF markerRect(int marker) const;
    QPointF markerPos(int marker) const;
    QRectF markerSceneRect(int marker) const;
    // The outline colour: the first class colour, "#777" without one.
    QColor markerColor(int marker) const;
    QList<QColor> classColors(int marker) const;

    Tarn::AcknowledgementState acknowledgementState(int marker) const;
    void setAcknowledgementState(int marker, Tarn::AcknowledgementState state);
    // Sets every marker's state in order, walking the defects with one iterator.
    void setAcknowledgementStates(const std::function<Tarn::AcknowledgementState(const TarnDefectIterator&)>& stateOf);
    // Scales in view pixels per millimetre.
    void checkMinimumSize(int marker, double xScale, double yScale);
    // Every marker, from the last added to the first.
    void checkMinimumSizes(double xScale, double yScale);
    // Between the two, geometry and repaints are announced once, at the end.
    void beginBatch();
    void endBatch();
    int markersPerPaint() const { return _markersPerPaint; }
    void setMarkersPerPaint(int markers);
    // The topmost marker that meets the rectangle (item coordinates); -1 when none.
    int markerAt(const QRectF& area) const;

    QRectF boundingRect() const override;
    bool contains(const QPointF& point) const override;
    bool collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const override;
    // With no style option every marker is painted.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int type() const override { return DefectItemType; }

signals:
    void clicked(QPointF position, TarnDefectIterator defect);

protected:
    bool sceneEvent(QEvent* event) override;

private:
    struct Marker
    {
        double x;
        double y;
        // The defect's rectangle: (-0.5, -0.5, defectWidth, defectHeight).
        double defectWidth;
        double defectHeight;
        // The marker's rectangle: (-0.5, -0.5, width, height).
        double width;
        double height;
        // The defect's place in the product, counted from the first marker's.
        int ordinal;
        int index;
        int style;
        quint8 acknowledgement;
        // Placed above the defect by a minimum-size pass.
        bool moved;
    };

    // A defect's class colours, shared by every marker of the same classes.
    struct Style
    {
        QStringList names;
        QList<QColor> classColors;
        QColor pen;
    };

    int styleOf(const TarnImageObservation& defect);
    void paintMarkers(QPainter* painter, const QRectF& exposed) const;
    void paintClassBoxes(QPainter* painter, const Marker& marker) const;
    // Draws the markers from first to end (exclusive) that meet the cache's area into it.
    void rasterize(int first, int end);
    // The next slice of a picture in the making; the item repaints once it is complete.
    void drawNextSlice();
    void rasterizeClassBoxes(const Marker& marker);
    // A marker the cache already shows changed: the cache is drawn anew at the next paint.
    void markChanged(int marker);
    // The marker's origin and rectangle in the item's coordinates.
    static QPointF originOf(const Marker& marker);
    static QRectF boundsOf(const Marker& marker);
    // Class box i (from 1) of a marker, in its own coordinates.
    QRect classBox(const Marker& marker, int i) const;
    // Gives the marker its minimum size at the scales; false when its rectangle stays.
    static bool fitMinimumSize(Marker& marker, double xScale, double yScale);
    // Grows the bounding rectangle to take the rectangle in.
    void include(const QRectF& rect);
    // The union of all markers anew, and the cache with it.
    void resetBounds();
    // A marker's place (item coordinates) is to be repainted, the bounds to take it in.
    void repaint(const QRectF& rect);

    std::vector<Marker> _markers;
    QList<Style> _styles;
    QHash<QStringList, int> _styleIds;
    int _lastStyle = -1;
    TarnDefectIterator _newest;
    int _newestOrdinal = 0;
    QRectF _bounds;
    int _pressedMarker = -1;
    bool _batch = false;
    QRectF _batchRepaint;

    // The markers as device pixels of the painter's area at its transformation; markers
    // from drawn on are not in it yet.
    struct Cache
    {
        QImage image;
        QRect area;
        QTransform transform;
        int drawn = 0;
        bool valid = false;
        // Every marker was in it once (markers added since may not be yet).
        bool complete = false;
    };
    Cache _cache;
    // The last complete picture, shown while _cache is drawn over several paints.
    Cache _standIn;
    int _markersPerPaint = 10000;
    QTimer _paintAgain;
};

#endif // TARNDEFECTMAPDEFECTITEM_H
