/*
 * Shows lanes as draggable markers and reports their coordinates and selection through signals. A
 * lane's coordinate is the value that counts; its pixel position is derived through the lane view
 * and must be recomputed when that mapping changes. Presses select or add a lane, and moves with
 * the button down drag what is selected. Painting reads the list in order and measures the gaps
 * between neighbours, so adding and dragging sort it first.
 */
#include "gui/toolkit/tarnlanesframe.h"

#include "core/tarnrounding.h"
#include "core/tarnunits.h"
#include "gui/toolkit/tarnlaneview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

namespace {

// How far from a marker a press or hover still means that marker.
constexpr int laneReach = 7;

} // namespace

TarnLanesFrame::TarnLanesFrame(QWidget* parent)
    : QFrame(parent)
    , _textColor(180, 180, 180)
    , _lineColor(100, 100, 100)
    , _handleColor(100, 100, 100)
    , _handleOutlineColor(150, 150, 150)
    , _shadowLineColor(60, 60, 60)
    , _shadowHandleColor(50, 50, 50)
    , _selectedTextColor(255, 255, 255)
    , _selectedLineColor(255, 255, 255)
    , _selectedHandleColor(255, 255, 255)
    , _selectedHandleOutlineColor(255, 255, 255)
{
    // Moves must arrive without a button held, or the hover cursor and the shadow lane would not
    // follow the mouse.
    setAttribute(Qt::WA_MouseTracking);
}

TarnLanesFrame::~TarnLanesFrame()
{
    // The owner's receivers may already be gone: no selectionChanged() from here.
    const QSignalBlocker blocker(this);
    clear();
}

void TarnLanesFrame::setPixelSize(double pixelSize)
{
    if (pixelSize == _dPixelSize)
        return;
    _dPixelSize = pixelSize;
    update();
}

void TarnLanesFrame::setProductWidth(double width)
{
    if (width == _dProductWidth)
        return;
    // In the same units as the lane coordinates, since both go through mapFromLaneView(). Zero or
    // less leaves out the gap after the last lane.
    _dProductWidth = width;
    update();
}

void TarnLanesFrame::setLaneView(TarnLaneView* view)
{
    _pLaneView = view;
    viewChanged();
    lanesChanged();
}

// Replaces the whole list without emitting laneCoordinatesChanged(). selectionChanged() comes from
// clear(), from each addLane() and from unselectAll(): five times for three coordinates.
void TarnLanesFrame::setLaneCoordinates(const QList<double>& coordinates)
{
    clear();
    for (const double coordinate : coordinates)
        addLane(coordinate);
    unselectAll();
}

QList<double> TarnLanesFrame::laneCoordinates() const
{
    QList<double> coordinates;
    for (const Lane* lane : _lstLanes)
        coordinates.append(lane->coordinate);
    return coordinates;
}

QList<int> TarnLanesFrame::lanePositions() const
{
    QList<int> positions;
    for (const Lane* lane : _lstLanes)
        positions.append(lane->position);
    return positions;
}

bool TarnLanesFrame::isSomeSelected() const
{
    for (const Lane* lane : _lstLanes) {
        if (lane->selected)
            return true;
    }
    return false;
}

// Deletes the lanes, so no Lane pointer may be kept across this call. The signal comes last, when
// receivers already find an empty list.
void TarnLanesFrame::clear()
{
    qDeleteAll(_lstLanes);
    _lstLanes.clear();
    emit selectionChanged();
}

double TarnLanesFrame::mapToLaneView(int x) const
{
    return _pLaneView ? _pLaneView->mapToLaneView(x) : double(x);
}

int TarnLanesFrame::mapFromLaneView(double coordinate) const
{
    // Without a view, coordinates are pixels and the fraction is cut off: 12.9 gives 12.
    return _pLaneView ? _pLaneView->mapFromLaneView(coordinate) : int(coordinate);
}

void TarnLanesFrame::addLane(int x)
{
    // The marker snaps to where the view maps the coordinate back.
    addLane(mapToLaneView(x));
}

// The argument type picks the overload: an int is a pixel in the frame, a double a lane
// coordinate. The lane must be in the list before selectLane(), which marks lanes by walking it.
// Sorting moves only pointers, so the selection stays with its lane.
void TarnLanesFrame::addLane(double coordinate)
{
    auto* lane = new Lane;
    lane->coordinate = coordinate;
    lane->position = mapFromLaneView(coordinate);
    _lstLanes.append(lane);
    selectLane(lane);
    sortLanes();
}

void TarnLanesFrame::selectLane(Lane* lane)
{
    for (Lane* each : _lstLanes)
        each->selected = each == lane;
    emit selectionChanged();
}

void TarnLanesFrame::unselectAll()
{
    for (Lane* lane : _lstLanes)
        lane->selected = false;
    update();
    emit selectionChanged();
}

void TarnLanesFrame::sortLanes()
{
    // An exchange sort that never swaps equal coordinates, so their order stays.
    for (int i = 0; i < _lstLanes.size(); ++i) {
        // After each inner pass, index i holds the smallest coordinate left: 30, 10, 20 becomes
        // 10, 30, 20 and then 10, 20, 30.
        for (int j = i + 1; j < _lstLanes.size(); ++j) {
            if (_lstLanes.at(i)->coordinate > _lstLanes.at(j)->coordinate)
                _lstLanes.swapItemsAt(i, j);
        }
    }
}

void TarnLanesFrame::lanesChanged()
{
    emit laneCoordinatesChanged(laneCoordinates());
}

// Call whenever the view's mapping changes, or markers, hit tests and gaps keep using old pixels.
// The coordinates stay as they are, so nothing is emitted.
void TarnLanesFrame::viewChanged()
{
    for (Lane* lane : _lstLanes)
        lane->position = mapFromLaneView(lane->coordinate);
    update();
}

// The step is in lane coordinates, not in screen pixels.
void TarnLanesFrame::moveSelected(double step)
{
    // Not re-sorted: a lane moved past its neighbour stays out of order until the next sort.
    for (Lane* lane : _lstLanes) {
        if (lane->selected) {
            lane->coordinate += step;
            lane->position = mapFromLaneView(lane->coordinate);
        }
    }
    lanesChanged();
    update();
}

void TarnLanesFrame::moveCurrentRight()
{
    moveSelected(1.0);
}

void TarnLanesFrame::moveCurrentLeft()
{
    moveSelected(-1.0);
}

void TarnLanesFrame::removeCurrent()
{
    // Runs backwards because takeAt() shifts the later lanes down; the indices still to be visited
    // keep their lanes.
    for (int i = _lstLanes.size() - 1; i >= 0; --i) {
        if (_lstLanes.at(i)->selected)
            delete _lstLanes.takeAt(i);
    }
    lanesChanged();
    update();
    emit selectionChanged();
}

TarnLanesFrame::Lane* TarnLanesFrame::laneAt(int x) const
{
    for (Lane* lane : _lstLanes) {
        // Both ends count, so a marker at 100 is hit from 93 to 107. Where two reaches overlap,
        // the first lane in the list wins.
        if (lane->position - laneReach <= x && x <= lane->position + laneReach)
            return lane;
    }
    return nullptr;
}

void TarnLanesFrame::mousePressEvent(QMouseEvent* event)
{
    // Set for every button, but a button other than the left clears the selection, so the moves
    // that follow drag nothing.
    _bButtonDown = true;
    if (event->button() != Qt::LeftButton) {
        unselectAll();
        return;
    }
    const int x = event->position().toPoint().x();
    if (Lane* lane = laneAt(x)) {
        selectLane(lane);
        update();
        return;
    }
    if (!_bAddNewLanes) {
        unselectAll();
        return;
    }
    // The new lane is selected and the button is still down: moving on drags it.
    addLane(x);
    lanesChanged();
    update();
}

void TarnLanesFrame::mouseMoveEvent(QMouseEvent* event)
{
    QFrame::mouseMoveEvent(event);
    const QPoint position = event->position().toPoint();
    emit mouseLocationChanged(position);
    const int x = position.x();
    if (!_bButtonDown) {
        const bool hit = laneAt(x) != nullptr;
        // Cursor and signal change only on crossing a marker's edge; _bOverLane remembers the last
        // side.
        if (hit != _bOverLane) {
            setCursor(hit ? Qt::SplitHCursor : Qt::ArrowCursor);
            _bOverLane = hit;
            update();
            emit mouseOnToolbar(!hit);
        }
        if (!hit && _bAddNewLanes) {
            _iShadowPosition = x;
            update();
        }
        return;
    }
    // While a button is held, Qt also delivers moves from outside the frame; at width 400, an x of
    // 430 counts as 400.
    const int bounded = qBound(0, x, width());
    bool moved = false;
    for (Lane* lane : _lstLanes) {
        if (lane->selected) {
            lane->coordinate = mapToLaneView(bounded);
            lane->position = mapFromLaneView(lane->coordinate);
            moved = true;
        }
    }
    if (moved) {
        // Sorting on each move keeps the gaps between true neighbours when a lane is dragged past
        // another.
        sortLanes();
        lanesChanged();
        update();
    }
}

void TarnLanesFrame::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    _bButtonDown = false;
}

void TarnLanesFrame::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    _bMouseInside = true;
    emit mouseOnToolbar(true);
}

void TarnLanesFrame::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    _bMouseInside = false;
    emit mouseOnToolbar(false);
}

void TarnLanesFrame::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // The owner hears the lane list each time the frame is shown.
    lanesChanged();
}

void TarnLanesFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (_lstLanes.isEmpty() && _bAddNewLanes) {
        painter.drawText(rect(), Qt::AlignCenter, tr("Click here to add lanes."));
        return;
    }
    // The upper 30 percent holds lines and widths, the rest handles and titles: 12 of 40 pixels.
    const int handleTop = int(0.3 * height());
    // Drawn before the lanes, so that real markers cover it.
    if (_bMouseInside && !_bButtonDown && !_bOverLane && _bAddNewLanes)
        drawShadowLane(&painter, handleTop);
    for (Lane* lane : _lstLanes)
        drawLane(&painter, lane->selected, lane, handleTop);

    const int count = _lstLanes.size();
    for (int i = 0; i < count; ++i) {
        const Lane* lane = _lstLanes.at(i);
        // With lane numbers, every lane closes a gap, the first starting at coordinate 0. In the
        // other modes lanes form pairs, 0 with 1 and 2 with 3, so only odd indices draw.
        if (_drawingMode == LaneNumbers || i % 2 == 1) {
            const Lane* previous = i > 0 ? _lstLanes.at(i - 1) : nullptr;
            const int x1 = previous ? previous->position : mapFromLaneView(0.0);
            // Taken from the coordinates, not the pixel positions, so the label does not depend on
            // the zoom.
            const double width = lane->coordinate - (previous ? previous->coordinate : 0.0);
            const bool selected = lane->selected || (previous && previous->selected);
            drawMeasurement(&painter, selected, x1, lane->position, 0, handleTop, width, i);
        }
        // Three lanes give gaps 0, 1 and 2, and this one is labelled 3.
        if (_drawingMode == LaneNumbers && i == count - 1 && _dProductWidth > 0.0) {
            // The last gap reaches to the product's far edge.
            drawMeasurement(&painter, lane->selected, lane->position, mapFromLaneView(_dProductWidth), 0, handleTop,
                            _dProductWidth - lane->coordinate, count);
        }
    }
}

void TarnLanesFrame::drawLane(QPainter* painter, bool selected, Lane* lane, int handleTop)
{
    painter->setPen(selected ? _selectedLineColor : _lineColor);
    painter->drawLine(lane->position, 0, lane->position, handleTop);
    painter->setPen(selected ? _selectedHandleOutlineColor : _handleOutlineColor);
    painter->setBrush(selected ? _selectedHandleColor : _handleColor);
    painter->drawRoundedRect(QRectF(lane->position - 8, handleTop + 1, 16, height() - 2 - handleTop), 3.0, 3.0);
    // The painter is shared by all drawing steps, so the fill must not carry over.
    painter->setBrush(Qt::NoBrush);
}

void TarnLanesFrame::drawShadowLane(QPainter* painter, int handleTop)
{
    painter->setPen(_shadowLineColor);
    painter->drawLine(_iShadowPosition, 0, _iShadowPosition, handleTop);
    painter->setBrush(_shadowHandleColor);
    painter->drawRoundedRect(QRectF(_iShadowPosition - 8, handleTop, 16, height() - handleTop), 3.0, 3.0);
    painter->setBrush(Qt::NoBrush);
}

void TarnLanesFrame::drawMeasurement(QPainter* painter, bool selected, int x1, int x2, int y1, int y2, double width,
                                     int index)
{
    // Whole millimetres: the truncation of the value + 0.5 rounds positive widths.
    painter->setPen(selected ? _selectedTextColor : _textColor);
    // QRect includes both corner points, hence the - 1: a gap from 100 to 200 covers pixels 100 to
    // 199.
    painter->drawText(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), Qt::AlignCenter,
                      Tarn::lengthToString(int(width * _dPixelSize + 0.5), -1));

    const QRect below(QPoint(x1, y2), QPoint(x2 - 1, height() - 1));
    painter->setPen(_textColor);
    if (_drawingMode == LaneNumbers) {
        const QFont saved = painter->font();
        QFont font = saved;
        // Half the lower band, but at least 8 pixels: a height of 40 with y2 at 12 gives 14.
        font.setPixelSize(qMax(8, Tarn::roundHalfUp(0.5 * (height() - y2))));
        font.setWeight(QFont::Bold);
        painter->setFont(font);
        painter->drawText(below, Qt::AlignCenter, QString::number(index));
        // Otherwise the next gap's width would be drawn in the large bold font.
        painter->setFont(saved);
    } else {
        const QString title = _drawingMode == SearchArea ? tr("Search area") : tr("Width of calibration target");
        painter->drawText(below, Qt::AlignCenter, title);
    }

    painter->setPen(selected ? _selectedLineColor : _lineColor);
    painter->drawLine(x1, y2, x2, y2);
}
