/*
 * Shows one product as a map: side edges, a marker per defect, editable lanes and cards with
 * defect details. setProduct() empties the map and loads a product from the model as one batch;
 * addDefects(), addSideEdges() and checkData() then bring in what arrives later. Markers live in
 * the scene's defect item and cards in _tooltips, and both take their state from the same
 * acknowledgement object. Lanes go from the engine to the editor and the scene, and back to the
 * engine when edited, with _shownLanes telling an edit from a mere report.
 */
#include "gui/defectmap/tarndefectmap.h"

#include "ui_tarndefectmap.h"

#include "core/tarnunits.h"
#include "gui/defectmap/tarndefectmapdefectitem.h"
#include "gui/defectmap/tarndefectmapscene.h"
#include "gui/defectmap/tarndefectmaptooltipitem.h"
#include "gui/defectmap/tarndefectmapview.h"
#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/application/tarnengineconnection.h"
#include "gui/toolkit/tarnlanesframe.h"
#include "gui/toolkit/tarnrulers.h"
#include "platform/core/jivlog.h"
#include "platform/core/jivtimer.h"
#include "platform/core/jivvariantconversions.h"
#include "gui/application/tarnclientsettings.h"
#include "gui/application/tarnengineinterface.h"
#include "gui/application/tarnpageservices.h"

#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <QEvent>

namespace {
// Read in init() and written in the destructor; the stored value is the view's mode number, so
// both this name and the button ids have to stay stable for saved settings to keep their meaning.
const char* const viewModeKey = "defectMapViewMode";

void logWarning(const char* text)
{
    jivLog("Orvo", QtWarningMsg, "%s", text);
}

// One button for a fixed length of product: number is what the label shows, millimetres the same
// length as the view takes it. The label is only marked for translation here; showLengthTexts()
// translates it.
struct LengthButton
{
    const char* label;
    int number;
    int millimetres;
};

// Both tables need the same number of rows: the loops choose between them with a conditional
// expression, which yields an array that can be walked only while the two array types are equal.
const LengthButton metricButtons[] = {{QT_TRANSLATE_NOOP("TarnDefectMap", "%L1 m"), 100, 100000},
                                      {QT_TRANSLATE_NOOP("TarnDefectMap", "%L1 m"), 500, 500000},
                                      {QT_TRANSLATE_NOOP("TarnDefectMap", "%L1 km"), 1, 1000000},
                                      {QT_TRANSLATE_NOOP("TarnDefectMap", "%L1 km"), 5, 5000000},
                                      {QT_TRANSLATE_NOOP("TarnDefectMap", "%L1 km"), 10, 10000000}};
// A foot is 304.8 mm, so 300 ft are 91440 mm and 1500 ft are 457200 mm, whole numbers that can
// serve as button ids.
const LengthButton imperialButtons[] = {{QT_TRANSLATE_NOOP("TarnDefectMap", "%L1 ft"), 300, 91440},
                                        {QT_TRANSLATE_NOOP("TarnDefectMap", "%L1 ft"), 1500, 457200},
                                        {QT_TRANSLATE_NOOP("TarnDefectMap", "%L1 ft"), 3000, 914400},
                                        {QT_TRANSLATE_NOOP("TarnDefectMap", "%L1 ft"), 15000, 4572000},
                                        {QT_TRANSLATE_NOOP("TarnDefectMap", "%L1 ft"), 30000, 9144000}};
} // namespace

TarnDefectMap::TarnDefectMap(QWidget* parent) : QFrame(parent), _ui(new Ui::TarnDefectMap)
{
    _ui->setupUi(this);
    init();
    // Asks the view for its mode after init(), so the right button is checked even if restoring
    // the saved mode announced no change.
    setViewButtonStates(_ui->_pView->viewMode());
}

TarnDefectMap::~TarnDefectMap()
{
    // The mode is saved while the view still exists, and the product is cleared while view, scene
    // and lane editor can still be called. The form object goes last because the lines before it
    // reach the widgets through its pointers.
    TarnClientSettings().setValue(QLatin1String(viewModeKey), _ui->_pView->viewMode());
    clearProduct();
    delete _ui->_pView;
    delete _scene;
    delete _ui;
}

TarnDefectMapView* TarnDefectMap::view() const
{
    return _ui->_pView;
}

TarnDefectMapDefectItem* TarnDefectMap::defectItem() const
{
    return _scene->defectItem();
}

TarnLanesFrame* TarnDefectMap::lanesFrame() const
{
    return _ui->_pLanesFrame;
}

QList<TarnDefectMapTooltipItem*> TarnDefectMap::tooltips() const
{
    QList<TarnDefectMapTooltipItem*> list;
    // The list holds the cards as QObject pointers; the typed copy returned here stays intact when
    // cards are added or removed during a walk, though its pointers do not keep the cards alive.
    for (QObject* tooltip : _tooltips)
        list.append(static_cast<TarnDefectMapTooltipItem*>(tooltip));
    return list;
}

void TarnDefectMap::init()
{
    TarnDefectMapView* view = _ui->_pView;
    TarnLanesFrame* lanes = _ui->_pLanesFrame;
    _scene = new TarnDefectMapScene;
    view->setDefectMapScene(_scene);
    _scene->setView(view);
    lanes->setLaneView(view);

    connect(lanes, &TarnLanesFrame::selectionChanged, this, &TarnDefectMap::checkLaneControls);
    connect(this, &TarnDefectMap::tooltipRemoved, _scene, [this] { _scene->invalidate(); });
    connect(view, &TarnDefectMapView::scaleChanged, this, &TarnDefectMap::viewScaleChanged);
    connect(view, &TarnDefectMapView::horizontalStartPosChanged, lanes, &TarnLanesFrame::viewChanged);
    connect(_ui->_pbtnLeft, &QToolButton::clicked, lanes, &TarnLanesFrame::moveCurrentLeft);
    connect(_ui->_pbtnRight, &QToolButton::clicked, lanes, &TarnLanesFrame::moveCurrentRight);
    connect(_ui->_pbtnRemove, &QToolButton::clicked, lanes, &TarnLanesFrame::removeCurrent);

    // A button's id in the group is the view mode it selects: 0 and 1 for the two fixed buttons,
    // otherwise a length in millimetres. A click can therefore go straight to setViewMode(), and a
    // new length must differ from 0, 1 and the other lengths.
    _viewModeGroup.addButton(_ui->_pbtnStretchAll, 0);
    _viewModeGroup.addButton(_ui->_pbtnCustom, 1);
    _viewModeGroup.setExclusive(true);
    const bool imperial = Tarn::usesImperialUnits();
    // The length buttons go in after the first item of the toolbar, in the order of the table.
    int position = 1;
    for (const LengthButton& length : imperial ? imperialButtons : metricButtons) {
        auto* button = new QToolButton;
        button->setCheckable(true);
        _viewModeGroup.addButton(button, length.millimetres);
        _ui->_pToolbarLayout->insertWidget(position++, button);
    }
    showLengthTexts();
    connect(&_viewModeGroup, &QButtonGroup::idClicked, view, &TarnDefectMapView::setViewMode);
    connect(_ui->_pbtnLanes, &QToolButton::toggled, this, &TarnDefectMap::setLanesVisibility);
    connect(view, &TarnDefectMapView::viewModeChanged, this, &TarnDefectMap::setViewButtonStates);
    connect(view, &TarnDefectMapView::autoScrollStateChanged, this, &TarnDefectMap::autoScrollStateChanged);

    // Only now: the editor's first announcement of its empty list must not reach the engine.
    connect(lanes, &TarnLanesFrame::mouseLocationChanged, view, &TarnDefectMapView::setLanePosition);
    connect(lanes, &TarnLanesFrame::mouseOnToolbar, view, &TarnDefectMapView::setDrawLane);
    connect(lanes, &TarnLanesFrame::laneCoordinatesChanged, this, &TarnDefectMap::setLaneCoordinates);

    setFrameShape(QFrame::NoFrame);
    initMeasureBars();
    // Restored after the view's signals are connected, so that the rulers, lanes and buttons
    // follow the change this may cause; without a saved value the mode is 0.
    view->setViewMode(TarnClientSettings().value(QLatin1String(viewModeKey), 0).toInt());
    updateLanesFromServer();
    setLanesVisibility(_ui->_pbtnLanes->isChecked());
    // The lane buttons depend on a selection, and no selectionChanged() may have come yet, so
    // their first state is set by hand.
    checkLaneControls();
}

void TarnDefectMap::setObservationModel(TarnAbstractObservationModel* model)
{
    if (model == _model)
        return;
    // The shown product's iterators come from the old model, so the product is dropped before the
    // model is replaced. The map then stays empty until the next setProduct().
    clearProduct();
    _model = model;
}

void TarnDefectMap::setEngineConnection(TarnEngineConnection* connection)
{
    // Only the engine is kept, not the connection: when the connection gets another engine, this
    // has to be called again. With a null connection no lanes are shown.
    _engine = connection ? connection->engine() : nullptr;
    updateLanesFromServer();
}

void TarnDefectMap::setOutputAcknowledgement(TarnOutputAcknowledgement* acknowledgement)
{
    // The previous object is disconnected, or its signals would go on triggering checks here. The
    // check at the end runs for a null object too and sets every marker and card to not required.
    if (_acknowledgement)
        disconnect(_acknowledgement.data(), nullptr, this, nullptr);
    _acknowledgement = acknowledgement;
    if (acknowledgement)
        connect(acknowledgement, &TarnOutputAcknowledgement::acknowledgementStateChanged, this,
                &TarnDefectMap::checkAcknowledgementStates);
    checkAcknowledgementStates();
}

Tarn::AcknowledgementState TarnDefectMap::acknowledgementState(const TarnDefectIterator& defect) const
{
    return _acknowledgement ? _acknowledgement->state(defect) : Tarn::AcknowledgementNotRequired;
}

void TarnDefectMap::initMeasureBars()
{
    JivMeasureBar* left = _ui->_pMeasureBarLeft;
    TarnRulers::attach(_ui->_pView, _ui->_pMeasureBarTop, left);
    // Along the web the labels stand wider apart than across it.
    TarnRulers::setLengthLevels(left);
    left->setMinTickDistances({5, 20, 60});
}

void TarnDefectMap::setProduct(TarnProductIterator it, bool lock)
{
    clearProduct();
    if (_model && it.isValid()) {
        const double width = it->width();
        // An unknown width (NaN) is no width: nothing to limit the lanes to.
        _hasWidth = std::isfinite(width) && width > 0.0 && width < 2147483647.0;
        const int millimetres = _hasWidth ? int(width) : 0;
        _ui->_pView->setProductWidth(millimetres);
        _ui->_pLanesFrame->setProductWidth(_hasWidth ? width : 0.0);
        // Has to come before updateLanesFromServer() below, which limits the lanes to the width of
        // the scene.
        _scene->startProduct(millimetres);
        connect(_scene->defectItem(), &TarnDefectMapDefectItem::clicked, this, &TarnDefectMap::createTooltip);
        updateLanesFromServer();
        // The whole product grows the scene once; the view fits it at the end.
        _scene->beginBatch();
        const Tarn::ProductId id = it->productId();
        TarnSideEdgeIterator edge = _model->firstSideEdge(id);
        if (!edge.isValid()) {
            // A finished product without side edges is drawn as a straight strip, with the same
            // left and right at 0 and at its length. One still running gets no outline here;
            // checkData() gives it one from the product's own edges.
            if (it->isFinished()) {
                addEdge(0.0, it->leftEdge(), it->rightEdge());
                addEdge(it->length(), it->leftEdge(), it->rightEdge());
            }
        } else {
            // The first edge is repeated at 0, so that the outline begins at the start of the
            // product: with a first edge at 250 mm, points are set at 0 and at 250 with equal left
            // and right.
            addEdge(0.0, edge->mmLeft(), edge->mmRight());
            for (; edge.isValid(); ++edge)
                addEdge(edge->mmY(), edge->mmLeft(), edge->mmRight());
        }
        for (TarnDefectIterator defect = _model->firstDefect(id); defect.isValid(); ++defect)
            addDefect(defect, false, false);
        _scene->endBatch();
        _currentProduct = it;
        _ui->_pView->setAutoScrollState(lock);
    }
    _ui->_pView->updateView(true);
}

void TarnDefectMap::addEdge(double y, double left, double right)
{
    // A side that was not found has no edge to draw; int() of NaN is undefined.
    const auto usable = [](double value) { return std::isfinite(value) && std::fabs(value) < 2147483647.0; };
    // One bad coordinate drops the whole edge. The limit keeps each value within the range of int,
    // and the casts cut the fraction: 1500.7 becomes 1500.
    if (!usable(y) || !usable(left) || !usable(right))
        return;
    _scene->updateEdges(int(y), int(left), int(right));
}

void TarnDefectMap::addDefects(TarnDefectIterator it)
{
    const JivTimer stopwatch;
    // Defects of the batch still to come, known when the iterator is bound to the product
    // (negative while unknown).
    int remaining = -1;
    if (_model && it.isValid()) {
        // The live iterator crosses products; the markers keep one bound to this product.
        const Tarn::ProductId product = it->productId();
        TarnDefectIterator bound = _model->firstDefect(product);
        if (bound.isValid()) {
            // Moves the bound iterator by its distance to the first defect of the batch. It
            // replaces the live one only if it really lands on that defect; otherwise the live
            // iterator is used and remaining stays unknown.
            bound += it - bound;
            if (bound == it) {
                it = bound;
                // Counts the defect at it as well: with it at position 6 and the last defect at
                // position 9, remaining is 4.
                remaining = _model->lastDefect(product) - it + 1;
            }
        }
    }
    // A card opened for a defect with more than maxTooltips + 1 newer ones in the batch would
    // be pruned before the batch ends: those defects take only their stacking value. Should
    // the batch stop early, the newest of them still get theirs.
    int withoutCard = 0;
    int withCard = 0;
    // The view follows the product's new length once, after the batch.
    _scene->beginBatch();
    for (; it.isValid(); ++it, --remaining) {
        // With a limit of 5, say, the last 6 defects of the batch get a card. An unknown remaining
        // starts at -1 and only falls, so then each defect gets one.
        const bool card = remaining <= maxTooltips + 1;
        const bool added = addDefect(it, card, true);
        if (added && !card) {
            ++withoutCard;
            ++_nextTooltipZ;
        }
        withCard += added && card;
        // Tested after the defect was added, so every call with a valid iterator handles at least
        // one. Past the budget the loop ends, and this call does not add the rest of the batch.
        if (stopwatch.milliseconds() > addDefectsBudgetMs) {
            logWarning("Adding defects took too long.");
            // Fills up to maxTooltips + 1 cards with the newest defects passed over. With a limit
            // of 5, 2 cards opened and 50 passed over, late is 4: i runs from 3 to 0 and opens
            // cards for it - 5 up to it - 2, whose markers are count - 6 up to count - 3. Going
            // from older to newer gives the newer card the higher stacking value.
            const int late = std::min(withoutCard, maxTooltips + 1 - withCard);
            for (int i = late - 1; i >= 0; --i)
                openTooltip(it - (withCard + i), _scene->defectItem()->count() - 1 - withCard - i);
            break;
        }
    }
    _scene->endBatch();
}

// Adds the marker, sets its acknowledgement state and, on request, fits its size to the current
// zoom and opens a card. setProduct() asks for neither while it loads; addDefects() asks for the
// size each time and for the card only near the end of a batch. The result tells whether a marker
// was made, which addDefects() needs for its counts.
bool TarnDefectMap::addDefect(const TarnDefectIterator& it, bool withTooltip, bool withSizeCheck)
{
    // Defects that arrive while no product is shown have no product to go to.
    const int marker = _scene->addDefect(it);
    if (marker < 0)
        return false;
    TarnDefectMapDefectItem* markers = _scene->defectItem();
    markers->setAcknowledgementState(marker, acknowledgementState(it));
    if (withSizeCheck)
        markers->checkMinimumSize(marker, _xScale, _yScale);
    if (withTooltip)
        openTooltip(it, marker);
    return true;
}

void TarnDefectMap::openTooltip(const TarnDefectIterator& it, int marker)
{
    createTooltip(_scene->defectItem()->markerSceneRect(marker).center(), it);
}

void TarnDefectMap::addSideEdges(TarnSideEdgeIterator it)
{
    for (; it.isValid(); ++it)
        addEdge(it->mmY(), it->mmLeft(), it->mmRight());
}

void TarnDefectMap::checkData()
{
    // The flag makes a call that comes back here from one of the steps below return at once.
    if (_checkingData || !_model || !_currentProduct.isValid())
        return;
    _checkingData = true;
    // As long as the model has no side edge for the product, its own left and right edges stand
    // in; if either is not finite, the outline stays as it is.
    if (!_model->firstSideEdge(_currentProduct->productId()).isValid()) {
        const double left = _currentProduct->leftEdge();
        const double right = _currentProduct->rightEdge();
        if (std::isfinite(left) && std::isfinite(right))
            _scene->initStaticEdges(int(left), int(right));
    }
    if (_scene->defectItem())
        _scene->defectItem()->removeReleased();
    _checkingData = false;
}

void TarnDefectMap::setLockState(bool state)
{
    _ui->_pView->setAutoScrollState(state);
}

// Takes a report of the lane editor. Lanes that differ from _shownLanes are written to the engine
// first, and only if it takes them, or if nothing had to be written, do they become the shown
// lanes and reach the scene. After a refusal the early return keeps the refused lanes from
// replacing those just read back.
void TarnDefectMap::setLaneCoordinates(QList<double> laneCoordinates)
{
    // Without a known width the editor holds the engine's lanes unlimited; writing them
    // back could only replace the engine's values with ones made from a missing width.
    // The editor also reports when it is merely shown: only lanes the operator changed
    // are written, so that a lane beyond the width stays as the engine has it.
    if (_hasWidth && _engine && laneCoordinates != _shownLanes) {
        const TarnEngine::Written written =
            TarnEngine::write(_engine, TarnEngine::lanes, Jiv::collectionToVariants(laneCoordinates));
        if (!written) {
            // The editor and the map show the engine's lanes again.
            emit textMessage(written.reason, TarnPageServices::refusalSeverity, TarnPageServices::refusalMessageTime);
            updateLanesFromServer();
            return;
        }
    }
    _shownLanes = laneCoordinates;
    _scene->setLaneCoordinates(laneCoordinates);
}

void TarnDefectMap::updateLanesFromServer()
{
    QList<double> lanes = _engine ? Jiv::variantsToList<double>(_engine->property(TarnEngine::lanes).toList()) : QList<double>();
    // Limits what is shown, not what the engine holds: on a scene 1200 wide a lane at 1350 is
    // shown at 1200 and one at -5 at 0. Because _shownLanes is taken after this, the editor's
    // report of 1200 counts as unchanged and the engine keeps 1350.
    if (_hasWidth) {
        const double width = _scene->sceneRect().width();
        for (double& lane : lanes) {
            if (lane > width)
                lane = width;
            if (lane <= 0.0)
                lane = 0.0;
        }
    }
    _ui->_pLanesFrame->setLaneCoordinates(lanes);
    // As the editor holds them (in order), which is what it announces when shown.
    _shownLanes = _ui->_pLanesFrame->laneCoordinates();
    _scene->setLaneCoordinates(lanes);
}

void TarnDefectMap::setLanesVisibility(bool visible)
{
    _ui->_pLanesFrame->setVisible(visible);
    _ui->_pLanesControlFrame->setVisible(visible);
}

void TarnDefectMap::viewScaleChanged(double xScale, double yScale, bool force)
{
    _ui->_pMeasureBarTop->setScale(xScale);
    _ui->_pMeasureBarLeft->setScale(yScale);
    _ui->_pLanesFrame->viewChanged();
    for (auto it = _tooltips.crbegin(); it != _tooltips.crend(); ++it)
        static_cast<TarnDefectMapTooltipItem*>(*it)->updateTooltipGeometry();
    // Stored before the early return below, so that defects added later are sized for the current
    // zoom even when the pass over the existing markers is skipped.
    _xScale = xScale;
    _yScale = yScale;
    // Resizing every marker costs a pass over all defects: only for a real change of zoom.
    if (!force && std::fabs(xScale - _lastPassXScale) / xScale <= 0.05
        && std::fabs(yScale - _lastPassYScale) / yScale <= 0.05)
        return;
    // The change is measured from the last pass, not from the last call, so small steps add up:
    // after a pass at 0.100 a scale of 0.104 (3.8 %) is skipped and one of 0.106 (5.7 %) is not.
    _lastPassXScale = xScale;
    _lastPassYScale = yScale;
    if (_scene->defectItem())
        _scene->defectItem()->checkMinimumSizes(xScale, yScale);
}

void TarnDefectMap::removeTooltip(QObject* ptr)
{
    // Called from QObject::destroyed(), when the card's own part is already gone: ptr may be
    // compared as an address but not cast to a card or used as one.
    _tooltips.removeAll(ptr);
    emit tooltipRemoved();
}

void TarnDefectMap::createTooltip(QPointF position, TarnDefectIterator obs)
{
    auto* tooltip = new TarnDefectMapTooltipItem(obs, position, _ui->_pView, this);
    connect(tooltip, &TarnDefectMapTooltipItem::defectClicked, this, &TarnDefectMap::defectClicked);
    connect(tooltip, &QObject::destroyed, this, &TarnDefectMap::removeTooltip);
    // Rising values put the newest card on top; clearProduct() starts them again at 0.
    tooltip->setZ(_nextTooltipZ++);
    // The oldest go first; one under the pointer is spared while the operator reads it.
    for (int i = 0; _tooltips.size() > maxTooltips && i < _tooltips.size();) {
        auto* old = static_cast<TarnDefectMapTooltipItem*>(_tooltips.at(i));
        if (old->isHovered()) {
            ++i;
            continue;
        }
        // Taken off the list before it is deleted, so that removeTooltip(), which the deletion
        // calls, finds nothing and the loop's index stays right. The next card moves to place i,
        // which is why i does not advance.
        _tooltips.removeAt(i);
        delete old;
    }
    // Appended after the pruning, so the new card is never a candidate itself. Up to maxTooltips +
    // 1 cards remain, more only if older ones were spared.
    _tooltips.append(tooltip);
    checkAcknowledgement(tooltip);
    _scene->addItem(tooltip);
    tooltip->updateTooltipGeometry();
}

void TarnDefectMap::setViewButtonStates(int mode)
{
    // A mode without a button, such as a length saved under the other system of units, checks the
    // custom button. setChecked() does not emit idClicked(), so this does not set the view's mode
    // again.
    QAbstractButton* button = _viewModeGroup.button(mode);
    (button ? button : _ui->_pbtnCustom)->setChecked(true);
}

void TarnDefectMap::checkAcknowledgement(TarnDefectMapTooltipItem* tooltip)
{
    tooltip->setAcknowledgementState(acknowledgementState(tooltip->defect()));
}

void TarnDefectMap::checkAcknowledgementStates()
{
    // Covers markers and cards alike, since a defect can have both; each is looked up anew through
    // acknowledgementState(). Without a defect item there are no markers to set.
    if (_scene->defectItem()) {
        _scene->defectItem()->setAcknowledgementStates(
            [this](const TarnDefectIterator& defect) { return acknowledgementState(defect); });
    }
    for (QObject* tooltip : std::as_const(_tooltips))
        checkAcknowledgement(static_cast<TarnDefectMapTooltipItem*>(tooltip));
}

void TarnDefectMap::checkLaneControls()
{
    const bool selected = _ui->_pLanesFrame->isSomeSelected();
    _ui->_pbtnLeft->setEnabled(selected);
    _ui->_pbtnRight->setEnabled(selected);
    _ui->_pbtnRemove->setEnabled(selected);
}

void TarnDefectMap::clearProduct()
{
    // Back to 1, so that the next product's scale counts as a change and its markers are sized:
    // 0.02 against 1 is a change of 49 times the scale, far above 5 %.
    _lastPassXScale = 1.0;
    _lastPassYScale = 1.0;
    _scene->clear();
    _tooltips.clear();
    _nextTooltipZ = 0;
    _currentProduct = TarnProductIterator();
    // Cleared before the editor loses its width: should the editor report lanes because of that,
    // setLaneCoordinates() does not write them to the engine.
    _hasWidth = false;
    _ui->_pLanesFrame->setProductWidth(0.0);
}

void TarnDefectMap::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnDefectMap::retranslate()
{
    // Renews only the texts from the form. The length buttons and the cards are made in code, so
    // their texts are renewed separately below.
    _ui->retranslateUi(this);
    showLengthTexts();
    for (TarnDefectMapTooltipItem* tooltip : tooltips())
        tooltip->retranslate();
}

void TarnDefectMap::showLengthTexts()
{
    for (const LengthButton& length : Tarn::usesImperialUnits() ? imperialButtons : metricButtons) {
        // Buttons are found by their length, so one that is not in the table of the current units
        // keeps its text. The L in %L1 formats the number for the locale: 15000 reads 15,000 in
        // English.
        if (QAbstractButton* button = _viewModeGroup.button(length.millimetres))
            button->setText(tr(length.label).arg(length.number));
    }
}
