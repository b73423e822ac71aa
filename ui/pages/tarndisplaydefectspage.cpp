/*
 * Switches between five views of the same observations and wires only the one being shown.
 * setView() is the centre: it cuts the connections of all views, empties them, then connects and
 * fills the chosen one. The product information panel holds the current product and lock state
 * across switches, so a view that is connected later starts from the panel's state. Clicks on
 * products and defects come back as queued signals and lead to the map or to the application's
 * defect display. The index of the view shown is stored in the client settings between sessions.
 */
#include "ui/pages/tarndisplaydefectspage.h"
#include "ui_tarndisplaydefectspage.h"

#include "gui/application/tarnapplication.h"
#include "gui/application/tarnclientsettings.h"
#include "gui/application/tarnengineinterface.h"

#include <QEvent>

namespace {

const char settingsKey[] = "displayDefectsPage";

// The panel drives a view: the product and the lock go to the view, the operator's
// scrolling comes back to the panel.
template<class View>
void linkPanelView(TarnProductInfoWidget* panel, View* view)
{
    // Naming the full signature picks the overload with product and flag, which a plain
    // &View::setProduct could not do for a view with several setProduct() methods.
    void (View::*setProduct)(TarnProductIterator, bool) = &View::setProduct;
    QObject::connect(panel, &TarnProductInfoWidget::productChanged, view, setProduct, Qt::UniqueConnection);
    QObject::connect(panel, &TarnProductInfoWidget::lockStateChanged, view, &View::setLockState, Qt::UniqueConnection);
    QObject::connect(view, &View::autoScrollStateChanged, panel, &TarnProductInfoWidget::setAutoScrollState,
                     Qt::UniqueConnection);
}

// A view that lists defects also takes the panel's new defects and data changes.
template<class View>
void linkDefectView(TarnProductInfoWidget* panel, View* view)
{
    linkPanelView(panel, view);
    QObject::connect(panel, &TarnProductInfoWidget::defectsAdded, view, &View::addDefects, Qt::UniqueConnection);
    QObject::connect(panel, &TarnProductInfoWidget::dataChanged, view, &View::checkData, Qt::UniqueConnection);
}

// Removes every connection between the two, both ways.
void unlinkAll(QObject* a, QObject* b)
{
    // The null signal and null slot act as wildcards, so this also removes the connections made by
    // linkPanelView(), linkDefectView() and those added by the callers. A lambda is covered too if
    // the other object is its context.
    QObject::disconnect(a, nullptr, b, nullptr);
    QObject::disconnect(b, nullptr, a, nullptr);
}

} // namespace

TarnDisplayDefectsPage::TarnDisplayDefectsPage(const TarnPageServices& services, QWidget* parent)
    : QFrame(parent), _ui(new Ui::DisplayDefectsPage), _services(services)
{
    _ui->setupUi(this);
    // Held in a QPointer, so a model deleted later reads as null and setView() then hands null to
    // the views.
    _pObservationModel = services.observationModel();
    _ui->_pProductList->setClassCatalogue(services.classCatalogue());
    if (TarnApplication* app = services.application())
        connect(_ui->_pProductList, &TarnProductTableWidget::exportRequested, app, &TarnApplication::exportProducts);
    _ui->_pDefectInfoList->setOutputAcknowledgement(services.outputAcknowledgement());
    TarnProductInfoWidget* panel = _ui->_pProductInfoWidget;
    panel->setClassCatalogue(services.classCatalogue());
    panel->setEngineConnection(services.engineConnection());
    if (TarnApplication* app = services.application())
        connect(panel, &TarnProductInfoWidget::textMessage, app, &TarnApplication::sendTextMessage);
    _ui->_pDefectMap->setEngineConnection(services.engineConnection());
    _ui->_pDefectMap->setOutputAcknowledgement(services.outputAcknowledgement());
    if (TarnApplication* app = services.application())
        connect(_ui->_pDefectMap, &TarnDefectMap::textMessage, app, &TarnApplication::sendTextMessage);
    _ui->_pTrendDisplay->setClassCatalogue(services.classCatalogue());
    _ui->_pDefectList->setEngineConnection(services.engineConnection());
    _ui->_pDefectList->setOutputAcknowledgement(services.outputAcknowledgement());
    panel->setObservationModel(_pObservationModel);
    _ui->_pDefectInfoList->setObservationModel(_pObservationModel);
    _ui->_pDefectMap->setObservationModel(_pObservationModel);
    _ui->_pTrendDisplay->setObservationModel(_pObservationModel);
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Plain);

    // The order of this table fixes the button ids: entry 0 is the product table and entry 4 the
    // defect images. It must match the View enumeration and the page order of the stacked widget,
    // as the same number serves for all three.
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
    // idClicked comes only from a click, so the setChecked() calls in the constructor and in
    // setView() do not call setView() again.
    connect(&_buttonGroup, &QButtonGroup::idClicked, this, &TarnDisplayDefectsPage::setView);

    _ui->_pDefectList->setImageControls(_ui->_pImageControlFrame);
    connect(_ui->_pImageControlFrame, &TarnImageControlFrame::maskClicked, this,
            &TarnDisplayDefectsPage::setShowDefectMask);

    // Queued because productClicked() ends in setView(), which takes the model away from the very
    // table that sent the signal.
    connect(_ui->_pProductList, &TarnProductTableWidget::productClicked, this, &TarnDisplayDefectsPage::productClicked,
            Qt::QueuedConnection);
    connect(_ui->_pDefectList, &TarnDefectListWidget::defectClicked, this, &TarnDisplayDefectsPage::defectClicked,
            Qt::QueuedConnection);
    connect(_ui->_pDefectInfoList, &TarnDefectInfoTableWidget::defectClicked, this,
            &TarnDisplayDefectsPage::defectClicked, Qt::QueuedConnection);
    connect(_ui->_pDefectMap, &TarnDefectMap::defectClicked, this, &TarnDisplayDefectsPage::defectClicked,
            Qt::QueuedConnection);

    // A missing or non-numeric setting gives 0, and a value outside 1 to 4 falls back to the
    // product table: a stored 3 opens the trend display, a stored 7 opens view 0.
    const int stored = TarnClientSettings().value(settingsKey, 0).toInt();
    const int view = stored >= DefectInfoList && stored <= DefectList ? stored : ProductList;
    _buttonGroup.button(view)->setChecked(true);
    // Called explicitly, since checking the button alone does not wire or fill the view.
    setView(view);
    checkVisibility();
}

TarnDisplayDefectsPage::~TarnDisplayDefectsPage()
{
    // Must come before the form is deleted, because currentView() reads the stacked widget through
    // _ui.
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
    // Taken before anything is released, so that the new view starts with the lock state the
    // operator left.
    const bool locked = panel->isLocked();

    // The connections are cut before the views are emptied. Otherwise a scroll state signalled by
    // a view while it is being cleared could reach the panel and change its lock.
    connectDefectMap(false);
    connectDefectInfoList(false);
    connectProductList(false);
    connectTrendDisplay(false);
    // An empty iterator or a null model makes the hidden views let go of their data, so they do no
    // work for new observations.
    _ui->_pProductList->setObservationModel(nullptr);
    _ui->_pDefectInfoList->setProduct(TarnProductIterator(), false);
    _ui->_pDefectMap->setProduct(TarnProductIterator(), false);
    _ui->_pTrendDisplay->clear();
    _ui->_pDefectList->setObservationModel(nullptr);

    // The product table and the defect images take their data straight from the model, so the
    // panel is hidden for them.
    panel->setVisible(view == DefectInfoList || view == DefectMap || view == TrendDisplay);

    switch (view) {
    case ProductList:
        connectProductList(true);
        _ui->_pProductList->setObservationModel(_pObservationModel);
        break;
    // Here and for the map, the connections come first and the panel's current product is then
    // passed by hand, because the panel signals only later changes.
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
    // Keeps the buttons right when the view is changed by code, as productClicked() does. An
    // unknown id has no button and gives null.
    if (QAbstractButton* button = _buttonGroup.button(view))
        button->setChecked(true);
    // A number outside the stack leaves the page shown as it was, though all views have been
    // released by then.
    if (view >= 0 && view < _ui->_pStackedWidget->count())
        _ui->_pStackedWidget->setCurrentIndex(view);
}

void TarnDisplayDefectsPage::connectProductList(bool on)
{
    QObject* table = _ui->_pProductList;
    if (!on) {
        // Uses the engine remembered when the table was connected, not the current one, which may
        // be another object after a reconnection. If the old engine is gone, Qt has already
        // removed the connection and the pointer is null.
        if (_pEngine)
            disconnect(table, nullptr, _pEngine, nullptr);
        _pEngine = nullptr;
        return;
    }
    // No engine now: codes edited meanwhile reach only the model, through the table.
    _pEngine = _services.engine();
    // The engine is reached by name; one without product codes stays unconnected.
    if (_pEngine && _pEngine->metaObject()->indexOfMethod(TarnEngine::Slots::setProductCode.signature) >= 0)
        connect(table, SIGNAL(productCodeChanged(Tarn::ProductId,QString)), _pEngine,
                TarnEngine::Slots::setProductCode.code, Qt::UniqueConnection);
}

void TarnDisplayDefectsPage::connectDefectInfoList(bool on)
{
    if (on)
        linkDefectView(_ui->_pProductInfoWidget, _ui->_pDefectInfoList);
    else
        unlinkAll(_ui->_pProductInfoWidget, _ui->_pDefectInfoList);
}

void TarnDisplayDefectsPage::connectDefectMap(bool on)
{
    // The map needs one signal more than the defect table, the side edges, hence the extra
    // connection after the common ones.
    TarnProductInfoWidget* panel = _ui->_pProductInfoWidget;
    if (!on) {
        unlinkAll(panel, _ui->_pDefectMap);
        return;
    }
    linkDefectView(panel, _ui->_pDefectMap);
    connect(panel, &TarnProductInfoWidget::sideEdgesAdded, _ui->_pDefectMap, &TarnDefectMap::addSideEdges,
            Qt::UniqueConnection);
}

void TarnDisplayDefectsPage::connectTrendDisplay(bool on)
{
    TarnProductInfoWidget* panel = _ui->_pProductInfoWidget;
    TarnTrendDisplay* trend = _ui->_pTrendDisplay;
    if (!on) {
        // This also removes the lambda below, whose context is the panel. Qt::UniqueConnection
        // does not work for lambdas, so without this step each visit to the trend would add
        // another copy.
        unlinkAll(panel, trend);
        return;
    }
    linkPanelView(panel, trend);
    // A product picked on the trend's axis becomes the panel's.
    connect(trend, &TarnTrendDisplay::productChanged, panel,
            [panel](TarnProductIterator product) { panel->setProduct(product); });
}

void TarnDisplayDefectsPage::productClicked(TarnProductIterator product)
{
    // The panel gets the product first, because setView() hands the panel's current product to the
    // map. In the opposite order the map would open with the previous one.
    _ui->_pProductInfoWidget->setProduct(product, false, true);
    setView(DefectMap);
}

void TarnDisplayDefectsPage::defectClicked(TarnDefectIterator defect)
{
    // Queued: the defect may have been released since it was clicked.
    if (!defect.isValid())
        return;
    if (TarnApplication* app = _services.application())
        app->showDefectDisplay(defect);
}

void TarnDisplayDefectsPage::setShowDefectMask(bool state)
{
    // The mask setting affects only the defect images, the view that the image control frame
    // serves.
    _ui->_pDefectList->setDrawDefectMask(state);
}

void TarnDisplayDefectsPage::checkVisibility()
{
    _ui->_pbtnShowProducts->setVisible(_services.checkVisibility(QStringLiteral("displayDefects.products")));
    _ui->_pbtnShowDefectInfoList->setVisible(
        _services.checkVisibility(QStringLiteral("displayDefects.defectInfoList")));
    _ui->_pbtnShowDefectList->setVisible(_services.checkVisibility(QStringLiteral("displayDefects.defectList")));
    _ui->_pbtnShowDefectMap->setVisible(_services.checkVisibility(QStringLiteral("displayDefects.defectMap")));
}

void TarnDisplayDefectsPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnDisplayDefectsPage::retranslate()
{
    _ui->retranslateUi(this);
}
