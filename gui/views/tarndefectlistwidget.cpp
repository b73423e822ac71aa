/*
 * Turns the model's stream of defects into a bounded grid of tiles. New tiles pass through
 * createDefectWidget() or createProductWidget() and then addWidget(), which appends them to _tiles
 * and to the flow layout in the same order, so the front of _tiles is the oldest tile. After
 * defects arrive or leave, updateDataState() tells the content what there is to show and calls
 * checkLayout(), which trims from the front. Defect tiles trimmed there go to _spareTiles, from
 * where createDefectWidget() takes them again. The zoom factor sizes the tiles and so decides how
 * many fit, which is why changes of zoom and of the list's size both end in checkLayout() too.
 */
#include "gui/views/tarndefectlistwidget.h"

#include "gui/application/tarnengineconnection.h"
#include "gui/application/tarnoutputacknowledgement.h"
#include "gui/toolkit/tarnimagecontrolframe.h"
#include "gui/views/tarndefectlistwidgetcontent.h"
#include "gui/views/tarndefectwidget.h"
#include "gui/views/tarnproductchangewidget.h"
#include "platform/core/jivclock.h"
#include "platform/widgets/jivflowlayout.h"

#include "ui_tarndefectlistwidget.h"
#include "gui/application/tarnclientsettings.h"

namespace {

const char* const widthFactorKey = "defectWidthFactor";
constexpr double defaultWidthFactor = 0.14;
// The grid's pitch beyond the tile size, whatever spacing the flow layout uses.
constexpr int tilePitch = 5;
// Hidden tiles are kept up to this many tiles in all.
constexpr int maxHeldTiles = 100;
// Defect tiles put aside for the next defects, at most; a tick takes about a row or two.
constexpr int maxSpareTiles = 50;

} // namespace

TarnDefectListWidget::TarnDefectListWidget(QWidget* parent)
    : QFrame(parent)
    , _ui(new Ui::DefectListWidget)
{
    _ui->setupUi(this);
    _pFlowLayout = new JivFlowLayout(nullptr, 0, 0, 0);
    _ui->_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _ui->_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _ui->_pDefectListContents->setLayout(_pFlowLayout);
    _dWidthFactor = TarnClientSettings().value(QLatin1String(widthFactorKey), defaultWidthFactor).toDouble();
    _updateTimer.setSingleShot(false);
    _updateTimer.setInterval(1000);
    connect(&_updateTimer, &QTimer::timeout, this, &TarnDefectListWidget::updateTimes);
    _updateTimer.start();
    updateDataState();
}

// The generated Ui object holds only pointers, so deleting it leaves the widgets alone. The tiles,
// shown and spare, are children of the content widget and go when the base class deletes its
// children.
TarnDefectListWidget::~TarnDefectListWidget()
{
    _updateTimer.stop();
    TarnClientSettings().setValue(QLatin1String(widthFactorKey), _dWidthFactor);
    delete _ui;
}

TarnDefectListWidgetContent* TarnDefectListWidget::content() const
{
    return _ui->_pDefectListContents;
}

void TarnDefectListWidget::setObservationModel(TarnAbstractObservationModel* model)
{
    // Without this the old model's signals would still add and check tiles here, and setting the
    // same model twice would connect it twice.
    if (_pModel)
        disconnect(_pModel.data(), nullptr, this, nullptr);
    _pModel = model;
    while (!_tiles.isEmpty())
        _tiles.takeFirst()->deleteLater();
    if (model) {
        // Walking back from the newest defect of the whole model, with the product whose
        // defects are being passed: its change tile goes before its first defect.
        TarnProductIterator product = model->lastProduct();
        QList<TarnAbstractDefectWidget*> newestFirst;
        if (product.isValid()) {
            // count is how many defects of the current product are still to be passed. With two
            // defects in the newest product and three in the one before, the walk collects two
            // defect tiles, the newest product's change tile, then the three older defects. A
            // product without defects gives its change tile at once.
            int count = model->defectCount(product->productId());
            TarnDefectIterator defect = model->lastDefect(Tarn::invalidProductId);
            while (newestFirst.size() < initialTileCount && defect.isValid()) {
                if (count <= 0) {
                    newestFirst.append(createProductWidget(product));
                    --product;
                    if (!product.isValid())
                        break;
                    count = model->defectCount(product->productId());
                } else {
                    newestFirst.append(createDefectWidget(defect));
                    --defect;
                    --count;
                }
            }
        }
        // Added in reverse of the walk, because addWidget() appends and both the layout and the
        // trimming expect the oldest tile first.
        for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it)
            addWidget(*it);
        connect(model, &TarnAbstractObservationModel::defectsAdded, this, &TarnDefectListWidget::addDefects);
        connect(model, &TarnAbstractObservationModel::observationsRemoved, this, &TarnDefectListWidget::checkData);
        connect(model, &TarnAbstractObservationModel::productStarted, this, &TarnDefectListWidget::startProduct);
    }
    updateDataState();
}

void TarnDefectListWidget::setOutputAcknowledgement(TarnOutputAcknowledgement* acknowledgement)
{
    if (_pAcknowledgement)
        disconnect(_pAcknowledgement.data(), nullptr, this, nullptr);
    _pAcknowledgement = acknowledgement;
    if (acknowledgement)
        connect(acknowledgement, &TarnOutputAcknowledgement::acknowledgementStateChanged, this,
                &TarnDefectListWidget::checkAcknowledgementStates);
    checkAcknowledgementStates();
}

void TarnDefectListWidget::setEngineConnection(TarnEngineConnection* connection)
{
    _pConnection = connection;
    updateTimes();
}

void TarnDefectListWidget::setDrawDefectMask(bool on)
{
    if (on == _bDrawDefectMask)
        return;
    // Kept as well as passed on: createDefectWidget() gives it to tiles built or reused later, so
    // the spare tiles need no update here.
    _bDrawDefectMask = on;
    for (TarnAbstractDefectWidget* tile : std::as_const(_tiles))
        if (tile->type() == TarnAbstractDefectWidget::DefectTile)
            static_cast<TarnDefectWidget*>(tile)->setDrawMask(on);
}

// The tile size follows from the list's width alone. A list 1000 pixels wide at the default factor
// 0.14 has tiles of 140 by 210.
QSize TarnDefectListWidget::defectFixedSize() const
{
    const int width = int(contentsRect().width() * _dWidthFactor);
    return QSize(width, int(width * 1.5));
}

int TarnDefectListWidget::tilesTrimmedAhead(int held, int n) const
{
    // A list without usable width gives an empty tile size; nothing is then left out, and
    // checkLayout() alone decides.
    const QSize tile = defectFixedSize();
    if (tile.isEmpty())
        return 0;
    const int columns = qMax(1, contentsRect().width() / (tile.width() + tilePitch));
    const int rows = qMax(1, contentsRect().height() / (tile.height() + tilePitch));
    const int excess = held + n - columns * rows;
    if (excess <= 0)
        return 0;
    // With a single row checkLayout() removes tiles one by one, so the new tiles to leave out are
    // just the excess the held ones can't cover.
    if (rows == 1)
        return qMax(0, excess - held);
    // The trimming takes whole rows from the oldest until the rest fits: the held tiles go
    // first, then as many new ones as the rows need. Only a multiple of the columns may be
    // left out without changing which tiles remain.
    const int trimmed = (excess + columns - 1) / columns * columns;
    // With 7 columns, 4 rows, 20 held tiles and 30 new ones, the excess is 22, trimmed in rows as
    // 28. Of the 8 new tiles among those, 7 are left out; 43 tiles are then trimmed to 22, the
    // same newest 22 that building all 50 would leave.
    return qMax(0, (trimmed - held) / columns * columns);
}

void TarnDefectListWidget::addDefects(const TarnDefectIterator& first)
{
    if (_pModel) {
        // A burst larger than the grid would be built only to be trimmed at once: the
        // oldest of it that the trimming takes anyway are left out.
        bool allShown = true;
        // tilesTrimmedAhead() counts every held tile as shown, while checkLayout() trims shown
        // tiles only. With a hidden tile in the list the two would disagree, so nothing is skipped
        // then.
        for (const TarnAbstractDefectWidget* tile : std::as_const(_tiles))
            allShown = allShown && tile->visibleState();
        int skip = 0;
        if (allShown) {
            int count = 0;
            for (TarnDefectIterator it = first; it.isValid(); ++it)
                ++count;
            skip = tilesTrimmedAhead(int(_tiles.size()), count);
        }
        TarnDefectIterator it = first;
        if (skip > 0)
            it += skip;
        for (; it.isValid(); ++it)
            addWidget(createDefectWidget(it));
    }
    updateDataState();
}

void TarnDefectListWidget::startProduct()
{
    if (_pModel)
        addWidget(createProductWidget(_pModel->lastProduct()));
}

TarnDefectWidget* TarnDefectListWidget::createDefectWidget(const TarnDefectIterator& defect)
{
    // A tile the trimming put aside takes the defect: building a tile and deleting another
    // each time one arrives is most of what a live tick costs the GUI thread.
    if (!_spareTiles.isEmpty()) {
        // The object name and the clicked connection from the first build still hold. Connecting
        // again here would report each click twice.
        TarnDefectWidget* tile = _spareTiles.takeLast();
        tile->setDrawMask(_bDrawDefectMask);
        tile->setFixedSize(defectFixedSize());
        tile->setDefect(defect);
        // Hidden when it was put aside, which the layout would keep to.
        tile->setVisibleState(true);
        return tile;
    }
    // Made without a parent; addWidget() hands the tile to the flow layout, which places it in the
    // content widget.
    auto* tile = new TarnDefectWidget(defect, nullptr);
    tile->setDrawMask(_bDrawDefectMask);
    tile->setFixedSize(defectFixedSize());
    tile->setObjectName(QStringLiteral("defectWidget"));
    connect(tile, &TarnDefectWidget::clicked, this, &TarnDefectListWidget::defectClicked, Qt::QueuedConnection);
    return tile;
}

TarnAbstractDefectWidget* TarnDefectListWidget::createProductWidget(const TarnProductIterator& product)
{
    if (!product.isValid())
        return nullptr;
    auto* tile = new TarnProductChangeWidget(nullptr);
    tile->setTime(product->time());
    tile->setFixedSize(defectFixedSize());
    return tile;
}

void TarnDefectListWidget::addWidget(TarnAbstractDefectWidget* tile)
{
    if (!tile)
        return;
    _tiles.append(tile);
    _pFlowLayout->addWidget(tile);
    // Done for reused tiles as well, so that a tile doesn't carry the state of its former defect
    // over to the new one.
    if (tile->type() == TarnAbstractDefectWidget::DefectTile)
        checkAcknowledgement(static_cast<TarnDefectWidget*>(tile));
}

void TarnDefectListWidget::checkAcknowledgement(TarnDefectWidget* tile)
{
    if (tile)
        tile->setAcknowledgementState(_pAcknowledgement ? _pAcknowledgement->state(tile->defect())
                                                        : Tarn::AcknowledgementNotRequired);
}

void TarnDefectListWidget::checkAcknowledgementStates()
{
    for (TarnAbstractDefectWidget* tile : std::as_const(_tiles))
        if (tile->type() == TarnAbstractDefectWidget::DefectTile)
            checkAcknowledgement(static_cast<TarnDefectWidget*>(tile));
}

void TarnDefectListWidget::updateTimes()
{
    // Read once for the whole pass, so that all tiles count their ages to the same moment.
    const QDateTime now = _pConnection ? _pConnection->currentDateTimeUtc() : Jiv::currentDateTimeUtc();
    for (auto it = _tiles.crbegin(); it != _tiles.crend(); ++it)
        if ((*it)->type() == TarnAbstractDefectWidget::DefectTile)
            static_cast<TarnDefectWidget*>(*it)->updateTime(now);
}

void TarnDefectListWidget::removeTile(TarnAbstractDefectWidget* tile)
{
    // Product-change tiles are never reused, and defect tiles only while there is room among the
    // spares; the others are deleted. The caller must not touch the tile afterwards in either
    // case.
    _tiles.removeOne(tile);
    if (tile->type() != TarnAbstractDefectWidget::DefectTile || _spareTiles.size() >= maxSpareTiles) {
        delete tile;
        return;
    }
    // Put aside, still a child of the content so that a language change reaches it; it
    // keeps its defect until it takes the next one.
    auto* spare = static_cast<TarnDefectWidget*>(tile);
    _pFlowLayout->removeWidget(spare);
    spare->hide();
    spare->stopFollowing();
    _spareTiles.append(spare);
}

void TarnDefectListWidget::checkData()
{
    // Backwards, so that removing an entry doesn't shift the ones still to be visited. These tiles
    // are deleted rather than put aside.
    for (qsizetype i = _tiles.size() - 1; i >= 0; --i) {
        TarnAbstractDefectWidget* tile = _tiles.at(i);
        if (tile->type() == TarnAbstractDefectWidget::DefectTile
            && !static_cast<TarnDefectWidget*>(tile)->defect().isValid()) {
            _tiles.removeAt(i);
            delete tile;
        }
    }
    updateDataState();
}

void TarnDefectListWidget::updateDataState()
{
    TarnDefectListWidgetContent::DataState state = TarnDefectListWidgetContent::NoData;
    if (!_tiles.isEmpty()) {
        // Tiles exist but may all be hidden; one visible tile is enough to change the state.
        state = TarnDefectListWidgetContent::DataFiltered;
        for (const TarnAbstractDefectWidget* tile : std::as_const(_tiles))
            if (tile->visibleState()) {
                state = TarnDefectListWidgetContent::DataVisible;
                break;
            }
    }
    // The state is set before the trimming and still holds after it: checkLayout() removes shown
    // tiles only while there are more than fit, and always leaves at least one.
    _ui->_pDefectListContents->setDataState(state);
    checkLayout();
}

void TarnDefectListWidget::checkLayout()
{
    // A copy, so that removeTile() can change _tiles while this list keeps its indices; entries
    // before oldest are gone and must not be read again.
    QList<TarnAbstractDefectWidget*> shown;
    for (TarnAbstractDefectWidget* tile : std::as_const(_tiles))
        if (tile->visibleState())
            shown.append(tile);
    if (shown.isEmpty())
        return;
    const TarnAbstractDefectWidget* first = shown.first();
    const int columns = qMax(1, contentsRect().width() / (first->width() + tilePitch));
    const int rows = qMax(1, contentsRect().height() / (first->height() + tilePitch));
    qsizetype oldest = 0;
    while (qsizetype(columns) * rows < shown.size() - oldest) {
        // Whole rows go so that the remaining tiles keep their columns: in a grid of 6 by 3, a
        // 19th tile makes the oldest 6 leave and 13 stay. With a single row that would clear the
        // whole grid, so one tile goes at a time.
        const qsizetype pass = qMin<qsizetype>(rows > 1 ? columns : 1, shown.size() - oldest);
        for (qsizetype i = 0; i < pass; ++i)
            removeTile(shown.at(oldest + i));
        oldest += pass;
    }
    const qsizetype stillShown = shown.size() - oldest;
    // Hidden tiles take no room in the grid and escape the trimming above, so their number is
    // bounded here. With 90 shown and 25 hidden, the 15 oldest hidden ones are deleted.
    if (_tiles.size() > maxHeldTiles && stillShown < maxHeldTiles) {
        for (qsizetype i = 0; i < _tiles.size() && _tiles.size() > maxHeldTiles;) {
            TarnAbstractDefectWidget* tile = _tiles.at(i);
            if (tile->visibleState()) {
                ++i;
                continue;
            }
            // The index stays, since the next tile has moved into this place.
            _tiles.removeAt(i);
            delete tile;
        }
    }
}

void TarnDefectListWidget::setImageControls(TarnImageControlFrame* controls)
{
    for (TarnImageControlFrame::Button button :
         {TarnImageControlFrame::ActualSize, TarnImageControlFrame::FitToView, TarnImageControlFrame::SaveImage,
          TarnImageControlFrame::SaveSettings, TarnImageControlFrame::Grid})
        controls->setButtonVisible(button, false);
    connect(controls, &TarnImageControlFrame::zoomInClicked, this, &TarnDefectListWidget::zoomIn);
    connect(controls, &TarnImageControlFrame::zoomOutClicked, this, &TarnDefectListWidget::zoomOut);
}

void TarnDefectListWidget::zoomIn()
{
    // The limit is tested before the step, so a factor just below it may end up to one step above.
    // In a list 1000 pixels wide a step changes the tile width by 5 pixels.
    if (_dWidthFactor < 0.2) {
        _dWidthFactor += 0.005;
        updateDefectSizes();
    }
}

void TarnDefectListWidget::zoomOut()
{
    if (_dWidthFactor > 0.05) {
        _dWidthFactor -= 0.005;
        updateDefectSizes();
    }
}

void TarnDefectListWidget::fitToView()
{
    if (_dWidthFactor != defaultWidthFactor) {
        _dWidthFactor = defaultWidthFactor;
        updateDefectSizes();
    }
}

void TarnDefectListWidget::updateDefectSizes()
{
    TarnClientSettings().setValue(QLatin1String(widthFactorKey), _dWidthFactor);
    const QSize size = defectFixedSize();
    // Must come before checkLayout(), which measures the first shown tile to work out columns and
    // rows. Larger tiles may push out the oldest; smaller ones don't bring trimmed tiles back.
    // Spare tiles get their size when they are reused.
    for (TarnAbstractDefectWidget* tile : std::as_const(_tiles))
        tile->setFixedSize(size);
    checkLayout();
}

void TarnDefectListWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Tile height grows with the list's width, so widening alone can cost rows and trim tiles: at
    // factor 0.14 and 800 pixels of height, going from 1000 to 2000 pixels wide turns 3 rows into
    // 1.
    updateDefectSizes();
}
