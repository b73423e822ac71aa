/*
 * Lets the operator set where the engine searches for the left and right product edges, and draws
 * the search areas and the edges found over the live image. Lane moves change two search
 * rectangles at once and reach the engine later, through a timer that gathers them. The limits
 * last agreed with the engine are kept as a baseline, and only differences from it are written.
 * Each new image can change the image size, which forces the limits to be read again, and it moves
 * the edge lines. When the engine refuses a value, the page goes back to showing what the engine
 * holds.
 */
#include "ui/pages/tarnedgespage.h"

#include "core/tarnrounding.h"
#include "core/tarnunits.h"
#include "platform/widgets/jivimagedisplay.h"
#include "platform/widgets/jivimageviewport.h"
#include "ui/dialogs/tarndoublevaluedialog.h"
#include "ui/pages/tarnliveimage.h"
#include "ui_tarnedgespage.h"
#include "gui/application/tarnengineinterface.h"

#include <QEvent>

namespace {

// The order is the index order of Limits: left minimum, left maximum, right minimum, right
// maximum. readEdgeTrackerLimits(), searchLimits() and writeChangedLimits() all rely on it.
const char* const limitNames[] = {TarnEngine::leftEdgeMin, TarnEngine::leftEdgeMax, TarnEngine::rightEdgeMin,
                                  TarnEngine::rightEdgeMax};

// A vertical line at column x over the whole image at any zoom.
QLine column(int x, int imageHeight)
{
    return QLine(x, -50000, x, imageHeight + 50000);
}

} // namespace

TarnEdgesPage::TarnEdgesPage(const TarnPageServices& services, QWidget* parent) :
    QFrame(parent),
    _ui(new Ui::EdgesPage), _services(services),
    _pEngine(services.engine()),
    _pixelSize(_services.pixelSize())
{
    const std::pair<JivImageOverlay*, const char*> overlays[] = {
        {&_leftSearchRect, "leftSearchRect"}, {&_rightSearchRect, "rightSearchRect"},
        {&_leftLimitLine, "leftLimitLine"},   {&_rightLimitLine, "rightLimitLine"},
        {&_leftEdgeLine, "leftEdgeLine"},     {&_rightEdgeLine, "rightEdgeLine"}};
    for (const auto& [overlay, name] : overlays) {
        overlay->setParent(this);
        overlay->setObjectName(QLatin1String(name));
    }
    _ui->setupUi(this);
    if (_pEngine) {
        const QRect frame = _pEngine->property(TarnEngine::frameRect).toRect();
        _iImageWidth = frame.width();
        _iImageHeight = frame.height();
    }

    _lanes.setUp(_ui->_pLanesFrame, _ui->_pbtnLeft, _ui->_pbtnRight, _ui->_pImageDisplay, this,
                 TarnLanesFrame::SearchArea);
    _ui->_pLanesFrame->setPixelSize(_pixelSize.width());
    // The one-argument overload is the one that schedules a write; the overload with a flag is
    // also used just to show limits.
    connect(_ui->_pLanesFrame, &TarnLanesFrame::laneCoordinatesChanged, this,
            qOverload<QList<double>>(&TarnEdgesPage::updateLaneOverlays));

    // Each lane move restarts the timer, so a drag causes one write, 300 ms after its last move,
    // instead of one per mouse step.
    _trackerTimer.setSingleShot(true);
    _trackerTimer.setInterval(300);
    connect(&_trackerTimer, &QTimer::timeout, this, &TarnEdgesPage::emitEdgeTrackerLimits);

    _pMeasureBar = TarnLiveImage::setUp(_ui->_pImageDisplay, _ui->_pImageControlFrame, this, _pEngine,
                                        _pixelSize.width());
    connect(_ui->_pbtnTrackLeftEdge, &QPushButton::toggled, this, &TarnEdgesPage::toggleLeftTracker);
    connect(_ui->_pbtnTrackRightEdge, &QPushButton::toggled, this, &TarnEdgesPage::toggleRightTracker);
    connect(_ui->_pbtnProductIsBrighter, &QPushButton::clicked, this, &TarnEdgesPage::productBrightnessChanged);
    connect(_ui->_pbtnProductIsDarker, &QPushButton::clicked, this, &TarnEdgesPage::productBrightnessChanged);
    connect(_ui->_pbtnSafetyMargin, &QPushButton::clicked, this, qOverload<>(&TarnEdgesPage::setSafetyMargin));

    const QBrush band(QColor(100, 0, 0, 10));
    for (JivRectangleOverlay* rectangle : {&_leftSearchRect, &_rightSearchRect}) {
        // A pen of width 0 is cosmetic in Qt: it stays one pixel wide at any zoom.
        rectangle->setPen(QPen(QColor(Qt::yellow), 0, Qt::DotLine));
        rectangle->setBrush(band);
    }
    for (JivLineOverlay* line : {&_leftEdgeLine, &_rightEdgeLine})
        line->setPen(QPen(QColor(Qt::red)));
    for (JivLineOverlay* line : {&_leftLimitLine, &_rightLimitLine})
        line->setPen(QPen(QColor(Qt::red), 0, Qt::DotLine));
    for (const auto& [overlay, name] : overlays) {
        Q_UNUSED(name);
        _ui->_pImageDisplay->imageViewport()->addOverlay(overlay);
    }

    // Comes after the overlays are in the viewport, since both calls set overlay states and redraw
    // the image.
    updateEdgeTrackerValues();
    readEdgeTrackerLimits();
}

TarnEdgesPage::~TarnEdgesPage()
{
    // The overlays are members and are destroyed before the child widgets, which go in the QWidget
    // destructor. Left registered, they would remain in the viewport as dangling pointers.
    for (JivImageOverlay* overlay : std::initializer_list<JivImageOverlay*>{
             &_leftSearchRect, &_rightSearchRect, &_leftLimitLine, &_rightLimitLine, &_leftEdgeLine, &_rightEdgeLine})
        _ui->_pImageDisplay->imageViewport()->removeOverlay(overlay);
    delete _ui;
}

double TarnEdgesPage::mapToLaneView(int pixel)
{
    return _lanes.toLane(pixel);
}

int TarnEdgesPage::mapFromLaneView(double coordinate)
{
    return _lanes.fromLane(coordinate);
}

// The right limits are distances from the right image border. A maximum below 0 asks the
// engine for a share of its next frame's width: until that frame the range is unknown, and
// lanes made from it (or from a missing width) would write zeros the moment they are sent.
void TarnEdgesPage::readEdgeTrackerLimits()
{
    // Without a baseline writeChangedLimits() does nothing, so a return or an unknown range below
    // cannot lead to a write.
    _engineLimits.reset();
    if (!_pEngine)
        return;
    Limits read{};
    bool known = _iImageWidth > 0;
    // Stops at the first limit that is missing or not a number; one bad value makes the whole set
    // unknown.
    for (std::size_t i = 0; i < read.size() && known; ++i) {
        const QVariant value = _pEngine->property(limitNames[i]);
        known = value.isValid() && value.canConvert<int>();
        read[i] = value.toInt();
    }
    known = known && read[1] >= 0 && read[3] >= 0;
    const double width = _iImageWidth;
    // The right limits are mirrored and swap places. With a width of 1000 and limits 100, 300, 50
    // and 200, the lanes stand at 100, 300, 800 and 950.
    const QList<double> coordinates = known ? QList<double>{double(read[0]), double(read[1]), width - read[3],
                                                            width - read[2]}
                                            : QList<double>();
    _ui->_pLanesFrame->setLaneCoordinates(coordinates);
    // An empty list leaves the rectangles untouched in updateLaneOverlays(), so the old ones are
    // cleared here.
    if (!known) {
        _leftSearchRect.setRect(QRect());
        _rightSearchRect.setRect(QRect());
    }
    updateLaneOverlays(coordinates, false);
    // The baseline is computed from the rectangles, not copied from the values read, so that it
    // passes through the same rounding and clamping as later moves. If the engine holds a left
    // maximum of 1200 in an image 1000 wide, both sides of the comparison give 1000 and the 1200
    // is not overwritten.
    if (known)
        _engineLimits = searchLimits(_iImageWidth);
}

// The inverse of the mapping in readEdgeTrackerLimits(). A right rectangle at x 800 with width 150
// in an image 1000 wide gives a minimum of 1000 - 950 = 50 and a maximum of 1000 - 800 = 200.
// Results are clamped to 0 and the width.
TarnEdgesPage::Limits TarnEdgesPage::searchLimits(int width) const
{
    const auto clamped = [width](int value) { return qMax(0, qMin(value, width)); };
    const QRect left = _leftSearchRect.rect();
    const QRect right = _rightSearchRect.rect();
    return {clamped(left.x()), clamped(left.x() + left.width()), clamped(width - (right.x() + right.width())),
            clamped(width - right.x())};
}

void TarnEdgesPage::updateEdgeTrackerValues()
{
    if (!_pEngine)
        return;
    // Showing what the engine holds is no operator toggle: the buttons stay silent.
    _bLeftTracked = _pEngine->property(TarnEngine::leftEdgeTracked).toBool();
    _bRightTracked = _pEngine->property(TarnEngine::rightEdgeTracked).toBool();
    {
        // The blockers live only in this block. Without them setChecked() would emit toggled and
        // the toggle slots would write the values straight back.
        const QSignalBlocker left(_ui->_pbtnTrackLeftEdge);
        const QSignalBlocker right(_ui->_pbtnTrackRightEdge);
        changeLeftTrackerDisplay();
        changeRightTrackerDisplay();
    }
    QPushButton* brightness = _pEngine->property(TarnEngine::productBrightness).toInt() == 0 ? _ui->_pbtnProductIsBrighter
                                                                                    : _ui->_pbtnProductIsDarker;
    const bool blocked = brightness->blockSignals(true);
    brightness->setChecked(true);
    brightness->blockSignals(blocked);
    showSafetyMargin(_pEngine->property(TarnEngine::edgeSafetyMargin).toInt());
}

void TarnEdgesPage::productBrightnessChanged()
{
    // The engine codes a brighter product as 0 and a darker one as 1; updateEdgeTrackerValues()
    // reads it the same way.
    writeSetting(TarnEngine::productBrightness, _ui->_pbtnProductIsBrighter->isChecked() ? 0 : 1);
}

void TarnEdgesPage::toggleLeftTracker(bool enabled)
{
    // The member is set before the display is updated, because changeLeftTrackerDisplay() takes
    // both the button and the line state from it. The button already has this state, so
    // setChecked() emits nothing more.
    _bLeftTracked = enabled;
    changeLeftTrackerDisplay();
    writeSetting(TarnEngine::leftEdgeTracked, enabled);
}

void TarnEdgesPage::toggleRightTracker(bool enabled)
{
    _bRightTracked = enabled;
    changeRightTrackerDisplay();
    writeSetting(TarnEngine::rightEdgeTracked, enabled);
}

void TarnEdgesPage::writeSetting(const char* name, const QVariant& value)
{
    // After a refusal all tracker settings are read back, which undoes the change already shown.
    // That reading writes nothing, so a refusal cannot start a loop.
    if (_pEngine && !_services.writeEngine(name, value))
        updateEdgeTrackerValues();
}

void TarnEdgesPage::updateLaneOverlays(QList<double> coordinates, bool send)
{
    // Four coordinates describe both lanes; any other number leaves the rectangles as they are and
    // schedules no write.
    if (coordinates.size() == 4) {
        _leftSearchRect.setRect(TarnImageLanes::band(coordinates.at(0), coordinates.at(1), _iImageHeight));
        _rightSearchRect.setRect(TarnImageLanes::band(coordinates.at(2), coordinates.at(3), _iImageHeight));
        if (send)
            _trackerTimer.start();
    }
    _ui->_pImageDisplay->imageViewport()->updateImage();
}

void TarnEdgesPage::updateLaneOverlays(QList<double> coordinates)
{
    updateLaneOverlays(coordinates, true);
}

// Only the limits a lane move has changed are written: the others stay as the engine has
// them, a value outside the image included.
void TarnEdgesPage::emitEdgeTrackerLimits()
{
    writeChangedLimits(_iImageWidth);
}

void TarnEdgesPage::writeChangedLimits(int width)
{
    if (!_pEngine || !_engineLimits)
        return;
    // The width must be the one the rectangles were drawn for, since the right limits are measured
    // from the right border. setImage() passes the old width for this reason.
    const Limits limits = searchLimits(width);
    for (std::size_t i = 0; i < limits.size(); ++i) {
        // With a baseline of 100, 300, 50, 200 and the left lane's right side dragged to 320, only
        // the left maximum is written. The first refusal ends the loop.
        if (limits[i] != (*_engineLimits)[i] && !_services.writeEngine(limitNames[i], limits[i])) {
            // The lanes show the engine's limits again, those written before included.
            readEdgeTrackerLimits();
            return;
        }
    }
    // Reached only when no write was refused, so the baseline does not claim values the engine has
    // not taken.
    _engineLimits = limits;
}

void TarnEdgesPage::showLeftEdge(bool show)
{
    _leftEdgeLine.setEnabled(show);
    _leftLimitLine.setEnabled(show);
    _ui->_pImageDisplay->imageViewport()->updateImage();
}

void TarnEdgesPage::showRightEdge(bool show)
{
    _rightEdgeLine.setEnabled(show);
    _rightLimitLine.setEnabled(show);
    _ui->_pImageDisplay->imageViewport()->updateImage();
}

void TarnEdgesPage::showEdges(bool show)
{
    _leftSearchRect.setVisible(show);
    _rightSearchRect.setVisible(show);
    for (JivLineOverlay* line : {&_leftEdgeLine, &_leftLimitLine, &_rightEdgeLine, &_rightLimitLine})
        line->setVisible(show);
    // Visibility applies to all lines, but the enabled state also needs tracking on that side, so
    // showing the edges again does not bring up lines for an untracked side.
    showLeftEdge(show && _bLeftTracked);
    showRightEdge(show && _bRightTracked);
}

void TarnEdgesPage::setSafetyMargin()
{
    const double pixelWidth = _pixelSize.width();
    // Written as a negation so that NaN is rejected as well as zero and negative widths; the
    // conversion to pixels divides by this value.
    if (!(pixelWidth > 0.0)) {
        _services.tellRefusal(tr("The margin cannot be set: the engine reports no pixel width."));
        return;
    }
    const bool imperial = Tarn::usesImperialUnits();
    // Millimetres per displayed unit. With a pixel width of 0.5 mm, an entry of 1 inch becomes 1 /
    // 0.5 * 25.4 = 50.8, rounded to 51 pixels.
    const double unit = imperial ? 25.4 : 1.0;
    TarnDoubleValueDialog dialog(QPoint(0, 0), TarnDialog::TopLeft);
    dialog.setTitle(tr("Set margin"));
    dialog.setText(tr("Ignored margin on edges:"));
    dialog.setButtonVisible(TarnDialog::Remove, false);
    dialog.setSuffix(imperial ? QStringLiteral(" in") : QStringLiteral(" mm"));
    // The margin may take at most a third of the image width. For 1000 pixels of 0.5 mm this is
    // 166.67 mm, which a box without decimals can show as 167. That would be 334 pixels, and the
    // limit on the accepted value brings it back to 333.
    dialog.setRange(0.0, qMax(0, _iImageWidth) * pixelWidth / 3.0 / unit);
    dialog.setDecimals(imperial ? 2 : 0);
    dialog.setSingleStep(imperial ? qMax(0.1, pixelWidth / 25.4) : 1.0);
    dialog.setValue(_iSafetyMargin * pixelWidth / unit);
    // The box rounds its maximum to the shown decimals, which may lie above a third.
    if (dialog.exec() == QDialog::Accepted)
        setSafetyMargin(qMin(Tarn::roundHalfUp(dialog.value() / pixelWidth * unit), qMax(0, _iImageWidth) / 3));
}

void TarnEdgesPage::setSafetyMargin(int value)
{
    // Shown before it is written; if the engine refuses, writeSetting() reads the engine's margin
    // and shows that instead.
    showSafetyMargin(value);
    writeSetting(TarnEngine::edgeSafetyMargin, value);
}

void TarnEdgesPage::showSafetyMargin(int value)
{
    // Kept in pixels, as setImage() needs it to place the edge lines, and retranslate() to rebuild
    // the text.
    _iSafetyMargin = value;
    _ui->_pbtnSafetyMargin->setText(
        tr("Ignored margin on edges: %1 (%2 px)")
            .arg(Tarn::lengthToString(value * _pixelSize.width(), Tarn::usesImperialUnits() ? 2 : 0))
            .arg(value));
}

void TarnEdgesPage::changeLeftTrackerDisplay()
{
    _ui->_pbtnTrackLeftEdge->setChecked(_bLeftTracked);
    showLeftEdge(_bLeftTracked);
}

void TarnEdgesPage::changeRightTrackerDisplay()
{
    _ui->_pbtnTrackRightEdge->setChecked(_bRightTracked);
    showRightEdge(_bRightTracked);
}

void TarnEdgesPage::setImage(JivVariant observation)
{
    if (!TarnLiveImage::take(observation, _currentObservation, _ui->_pImageDisplay))
        return;
    // Saved now because followSize() is given the members' addresses and can overwrite the width.
    const int shownWidth = _iImageWidth;
    if (TarnLiveImage::followSize(_currentObservation, &_iImageWidth, &_iImageHeight)) {
        // A lane move still waiting was made against the old width.
        if (_trackerTimer.isActive()) {
            // Pending moves are written before the limits are read again, or the reading would
            // discard them. For a right rectangle at 800 with width 150, the old width of 1000
            // gives 50 and 200, while a new width of 1200 would wrongly give 250 and 400.
            _trackerTimer.stop();
            writeChangedLimits(shownWidth);
        }
        updateEdgeTrackerValues();
        // The right lanes depend on the width, so the same engine limits need new positions after
        // a size change.
        readEdgeTrackerLimits();
    } else if (!_engineLimits) {
        // While the limits are unknown, each accepted image tries again, so the lanes appear once
        // the engine reports a usable range.
        readEdgeTrackerLimits();
    }
    if (!_currentObservation.hasRoi() || _currentObservation.roiType() != TarnImageObservation::RectangleRoi)
        return;
    // The inspected area is the edges found moved inward by the safety margin.
    const JivRectangle<int> roi = _currentObservation.roiRectangle();
    const int left = roi.x;
    // The last column inside the area, hence the minus 1. For x 120, width 760 and a margin of 20,
    // the limit lines stand at 120 and 879 and the edge lines at 100 and 899.
    const int right = roi.x + roi.width - 1;
    _leftLimitLine.setLine(column(left, _iImageHeight));
    _rightLimitLine.setLine(column(right, _iImageHeight));
    _leftEdgeLine.setLine(column(left - _iSafetyMargin, _iImageHeight));
    _rightEdgeLine.setLine(column(right + _iSafetyMargin, _iImageHeight));
    _ui->_pImageDisplay->imageViewport()->updateImage();
}

void TarnEdgesPage::saveImage()
{
    TarnLiveImage::save(_currentObservation, _services);
}

void TarnEdgesPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnEdgesPage::retranslate()
{
    _ui->retranslateUi(this);
    // Must follow retranslateUi(), which puts the form's own text back on the margin button and so
    // removes the value.
    showSafetyMargin(_iSafetyMargin);
}
