/*
 * Offers five views of the inspection results in one stacked area, one shown at a time, and stores
 * the chosen one in the client settings for the next start. setView() is the centre: it
 * disconnects and empties the views, then connects and feeds the chosen one. The information list,
 * the map and the trend display work with the product information panel, which holds the current
 * product and the lock state, while the product list and the defect list take the observation
 * model directly. Clicks on products and defects arrive queued; a product click sets the panel's
 * product and then switches to the map.
 */
#include "ui/tarndisplaydefectspage.h"
#include "ui_tarndisplaydefectspage.h"

#include "gui/tarnapplication.h"
#include "gui/tarnclientsettings.h"

namespace {

const char settingsKey[] = "displayDefectsPage";

// Connects or disconnects by signature, as the page reaches its views and the engine by
// name: an object that lacks the signal or the slot (an engine without product codes) is
// left unconnected without a warning.
void link(QObject* sender, const char* signal, QObject* receiver, const char* slot, bool on)
{
    if (!sender || !receiver)
        return;
    // The meta-object finds only normalized signatures, without spare spaces or const references:
    // "f( const QString& )" becomes "f(QString)".
    const QByteArray signalName = QMetaObject::normalizedSignature(signal);
    const QByteArray slotName = QMetaObject::normalizedSignature(slot);
    if (sender->metaObject()->indexOfSignal(signalName.constData()) < 0 ||
        receiver->metaObject()->indexOfMethod(slotName.constData()) < 0)
        return;
    // The same prefixes the SIGNAL and SLOT macros add, which the string-based connect() expects:
    // "dataChanged()" becomes "2dataChanged()" and "checkData()" becomes "1checkData()".
    const QByteArray signalText = QByteArray::number(QSIGNAL_CODE) + signalName;
    const QByteArray slotText = QByteArray::number(QSLOT_CODE) + slotName;
    // Unique, so that linking twice does not deliver a signal twice.
    if (on)
        QObject::connect(sender, signalText.constData(), receiver, slotText.constData(), Qt::UniqueConnection);
    else
        QObject::disconnect(sender, signalText.constData(), receiver, slotText.constData());
}

// Removes every connection between the two, both ways.
void unlinkAll(QObject* a, QObject* b)
{
    QObject::disconnect(a, nullptr, b, nullptr);
    QObject::disconnect(b, nullptr, a, nullptr);
}

} // namespace

TarnDisplayDefectsPage::TarnDisplayDefectsPage(QWidget* parent) : QFrame(parent), _ui(new Ui::DisplayDefectsPage)
{
    _ui->setupUi(this);
    if (TarnApplication* app = TarnApplication::instance())
        _pObservationModel = app->observationModel();
    _ui->_pProductInfoWidget->setObservationModel(_pObservationModel);
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Plain);

    // The place in this table becomes the button's id, and that number also serves as the view
    // given to setView() and as the index of the stacked page. A change of order has to be made in
    // all of them.
    const struct
    {
        QToolButton* button;
        const char* icon;
    } buttons[] = {{_ui->_pbtnShowProducts, ":/icons/productlist"}, {_ui->_pbtnShowDefectInfoList, ":/icons/defectlist"},
                   {_ui->_pbtnShowDefectMap, ":/icons/defectmap"}, {_ui->_pbtnShowTrendDisplay, ":/icons/trenddisplay"},
                   {_ui->_pbtnShowDefectList, ":/icons/imagelist"}};
    int id = 0;
    for (const auto& entry : buttons) {
        entry.button->setIcon(QIcon(QString::fromLatin1(entry.icon)));
        _buttonGroup.addButton(entry.button, id++);
    }
    connect(&_buttonGroup, &QButtonGroup::idClicked, this, &TarnDisplayDefectsPage::setView);

    TarnImageControlFrame* tools = _ui->_pImageControlFrame;
    for (TarnImageControlFrame::Button button :
         {TarnImageControlFrame::ActualSize, TarnImageControlFrame::SaveImage, TarnImageControlFrame::SaveSettings,
          TarnImageControlFrame::Grid, TarnImageControlFrame::FitToView})
        tools->setButtonVisible(button, false);
    connect(tools, &TarnImageControlFrame::maskClicked, this, &TarnDisplayDefectsPage::setShowDefectMask);
    connect(tools, &TarnImageControlFrame::zoomInClicked, _ui->_pDefectList, &TarnDefectListWidget::zoomIn);
    connect(tools, &TarnImageControlFrame::zoomOutClicked, _ui->_pDefectList, &TarnDefectListWidget::zoomOut);

    // Queued, because productClicked() switches the view and takes the model from the product
    // list, which should not happen while the list is still handling its click.
    connect(_ui->_pProductList, SIGNAL(productClicked(TarnProductIterator)), this,
            SLOT(productClicked(TarnProductIterator)), Qt::QueuedConnection);
    for (QObject* view : {static_cast<QObject*>(_ui->_pDefectList), static_cast<QObject*>(_ui->_pDefectInfoList),
                          static_cast<QObject*>(_ui->_pDefectMap)})
        connect(view, SIGNAL(defectClicked(TarnDefectIterator)), this, SLOT(defectClicked(TarnDefectIterator)),
                Qt::QueuedConnection);

    const int stored = TarnClientSettings().value(settingsKey, 0).toInt();
    // A stored number outside the known views falls back to the product list, so that button(view)
    // below finds a button.
    const int view = stored >= DefectInfoList && stored <= DefectList ? stored : ProductList;
    _buttonGroup.button(view)->setChecked(true);
    // Checking a button in code emits no idClicked(), so the view has to be set by an explicit
    // call.
    setView(view);
    checkVisibility();
}

TarnDisplayDefectsPage::~TarnDisplayDefectsPage()
{
    // Must precede the delete: currentView() reads the stacked widget through _ui.
    TarnClientSettings().setValue(settingsKey, currentView());
    delete _ui;
}

int TarnDisplayDefectsPage::currentView() const
{
    return _ui->_pStackedWidget->currentIndex();
}

void TarnDisplayDefectsPage::setView(int view)
{
    TarnProductInfoWidget* panel = _ui->_pProductInfoWidget;
    const bool locked = panel->isLocked();

    // The connections are cut before the views are emptied, so that a signal a view sends while
    // being emptied, such as a change of auto scroll, cannot alter the panel's product or lock.
    connectDefectMap(false);
    connectDefectInfoList(false);
    connectProductList(false);
    connectTrendDisplay(false);
    _ui->_pProductList->setObservationModel(nullptr);
    _ui->_pDefectInfoList->setProduct(TarnProductIterator(), false);
    _ui->_pDefectMap->setProduct(TarnProductIterator(), false);
    _ui->_pTrendDisplay->clear();
    _ui->_pDefectList->setObservationModel(nullptr);

    panel->setVisible(view == DefectInfoList || view == DefectMap || view == TrendDisplay);

    switch (view) {
    case ProductList:
        connectProductList(true);
        _ui->_pProductList->setObservationModel(_pObservationModel);
        break;
    case DefectInfoList:
        connectDefectInfoList(true);
        _ui->_pDefectInfoList->setProduct(panel->currentProduct(), locked);
        break;
    case DefectMap:
        connectDefectMap(true);
        _ui->_pDefectMap->setProduct(panel->currentProduct(), locked);
        break;
    case TrendDisplay:
        connectTrendDisplay(true);
        _ui->_pTrendDisplay->start(locked);
        break;
    case DefectList:
        _ui->_pDefectList->setObservationModel(_pObservationModel);
        break;
    default:
        break;
    }
    // Keeps the buttons right when the view changes without a click on them, as in
    // productClicked().
    if (QAbstractButton* button = _buttonGroup.button(view))
        button->setChecked(true);
    if (view >= 0 && view < _ui->_pStackedWidget->count())
        _ui->_pStackedWidget->setCurrentIndex(view);
}

void TarnDisplayDefectsPage::connectProductList(bool on)
{
    QObject* table = _ui->_pProductList;
    if (!on) {
        // With a null receiver disconnect() would cut everything connected to the table's signals,
        // the product click included; hence the test.
        if (_pEngine)
            disconnect(table, nullptr, _pEngine, nullptr);
        _pEngine = nullptr;
        return;
    }
    // No engine now: codes edited meanwhile reach only the model, through the table.
    TarnApplication* app = TarnApplication::instance();
    _pEngine = app ? app->qualon() : nullptr;
    link(table, "productCodeChanged(Tarn::ProductId,QString)", _pEngine, "setProductCode(Tarn::ProductId,QString)", true);
}

void TarnDisplayDefectsPage::connectPanelView(QObject* view, bool on)
{
    QObject* panel = _ui->_pProductInfoWidget;
    if (!on) {
        unlinkAll(panel, view);
        return;
    }
    // The traffic goes both ways: the panel sends product, new defects, data changes and lock
    // state to the view, and the view reports when its auto scroll changes.
    link(panel, "productChanged(TarnProductIterator,bool)", view, "setProduct(TarnProductIterator,bool)", true);
    link(panel, "defectsAdded(TarnDefectIterator)", view, "addDefects(TarnDefectIterator)", true);
    link(panel, "dataChanged()", view, "checkData()", true);
    link(panel, "lockStateChanged(bool)", view, "setLockState(bool)", true);
    link(view, "autoScrollStateChanged(bool)", panel, "setAutoScrollState(bool)", true);
}

void TarnDisplayDefectsPage::connectDefectInfoList(bool on)
{
    connectPanelView(_ui->_pDefectInfoList, on);
}

void TarnDisplayDefectsPage::connectDefectMap(bool on)
{
    connectPanelView(_ui->_pDefectMap, on);
    // No branch for off: connectPanelView() has already removed every connection between panel and
    // map, this one included.
    if (on)
        link(_ui->_pProductInfoWidget, "sideEdgesAdded(TarnSideEdgeIterator)", _ui->_pDefectMap,
             "addSideEdges(TarnSideEdgeIterator)", true);
}

void TarnDisplayDefectsPage::connectTrendDisplay(bool on)
{
    QObject* panel = _ui->_pProductInfoWidget;
    QObject* trend = _ui->_pTrendDisplay;
    if (!on) {
        unlinkAll(panel, trend);
        return;
    }
    link(panel, "productChanged(TarnProductIterator,bool)", trend, "setProduct(TarnProductIterator,bool)", true);
    link(panel, "lockStateChanged(bool)", trend, "setLockState(bool)", true);
    link(trend, "autoScrollStateChanged(bool)", panel, "setAutoScrollState(bool)", true);
    // Unlike the information list and the map, the trend display also hands a product back to the
    // panel.
    link(trend, "productChanged(TarnProductIterator)", panel, "setProduct(TarnProductIterator)", true);
}

void TarnDisplayDefectsPage::productClicked(TarnProductIterator product)
{
    // The panel needs the product first, since setView() takes the product for the map from
    // panel->currentProduct().
    _ui->_pProductInfoWidget->setProduct(product, false, true);
    setView(DefectMap);
}

void TarnDisplayDefectsPage::defectClicked(TarnDefectIterator defect)
{
    // Queued: the defect may have been released since it was clicked.
    if (!defect.isValid())
        return;
    if (TarnApplication* app = TarnApplication::instance())
        app->showDefectDisplay(defect);
}

void TarnDisplayDefectsPage::setShowDefectMask(bool state)
{
    _ui->_pDefectList->setDrawDefectMask(state);
}

void TarnDisplayDefectsPage::checkVisibility()
{
    TarnApplication* app = TarnApplication::instance();
    if (!app)
        return;
    // Four of the five view buttons follow a visibility key; the trend display button has none
    // here and is left as it is.
    _ui->_pbtnShowProducts->setVisible(app->checkVisibility(QStringLiteral("displayDefects.products")));
    _ui->_pbtnShowDefectInfoList->setVisible(app->checkVisibility(QStringLiteral("displayDefects.defectInfoList")));
    _ui->_pbtnShowDefectList->setVisible(app->checkVisibility(QStringLiteral("displayDefects.defectList")));
    _ui->_pbtnShowDefectMap->setVisible(app->checkVisibility(QStringLiteral("displayDefects.defectMap")));
}
