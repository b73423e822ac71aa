/*
 * Passes product and defect events on to a table model and keeps the view's row visibility and
 * auto scroll state in step with it. Setting a product loads the model first, then refreshes the
 * acknowledgement states and row visibility, and applies the lock last. Later arrivals and data
 * checks work on the product loaded that way. The model must exist before retranslate() and
 * setModel(), which both use it, so init() creates it ahead of them.
 */
#include "ui/widgets/tarndefectinfotablewidget.h"
#include "ui_tarndefectinfotablewidget.h"

#include "ui/widgets/tarntableview.h"
#include "ui/widgets/tarntablezoom.h"

#include <QEvent>

TarnDefectInfoTableWidget::TarnDefectInfoTableWidget(QWidget* parent)
    : QFrame(parent), _ui(new Ui::DefectInfoTableWidget)
{
    _ui->setupUi(this);
    init();
}

TarnDefectInfoTableWidget::~TarnDefectInfoTableWidget()
{
    // clearProduct() uses both the model and the form, so it has to run before either is deleted.
    // Deleting _ui frees only the form's set of pointers; the widgets themselves are children of
    // this frame and go with it.
    clearProduct();
    delete _pTableModel;
    delete _ui;
}

TarnTableView* TarnDefectInfoTableWidget::tableView() const
{
    return _ui->_pTableView;
}

TarnDefectIterator TarnDefectInfoTableWidget::defect(int row) const
{
    return _pTableModel->defect(row);
}

void TarnDefectInfoTableWidget::init()
{
    TarnImageControlFrame* tools = _ui->_pImageControlFrame;
    for (TarnImageControlFrame::Button button :
         {TarnImageControlFrame::ActualSize, TarnImageControlFrame::SaveImage, TarnImageControlFrame::SaveSettings,
          TarnImageControlFrame::Mask, TarnImageControlFrame::Grid, TarnImageControlFrame::FitToView})
        tools->setButtonVisible(button, false);
    connect(tools, &TarnImageControlFrame::zoomInClicked, _ui->_pTableView->zoom(), &TarnTableZoom::zoomIn);
    connect(tools, &TarnImageControlFrame::zoomOutClicked, _ui->_pTableView->zoom(), &TarnTableZoom::zoomOut);
    connect(_ui->_pTableView, &TarnTableView::clicked, this, &TarnDefectInfoTableWidget::rowClicked);
    connect(_ui->_pTableView->zoom(), &TarnTableZoom::autoScrollStateChanged, this,
            &TarnDefectInfoTableWidget::autoScrollStateChanged);
    // The view connects its own row and data slots to the model in setModel():
    // connecting them again would handle every row twice.
    _pTableModel = new TarnDefectInfoTableModel;
    // The header titles are in the model before the view is attached to it.
    retranslate();
    _ui->_pTableView->setModel(_pTableModel);
}

void TarnDefectInfoTableWidget::setOutputAcknowledgement(TarnOutputAcknowledgement* acknowledgement)
{
    // Only connections that end in this widget are cut; other receivers of the old object keep
    // theirs. If the old object was deleted, the guarded pointer is null and Qt has already
    // dropped the connections.
    if (_pAcknowledgement)
        disconnect(_pAcknowledgement, nullptr, this, nullptr);
    _pAcknowledgement = acknowledgement;
    if (acknowledgement)
        connect(acknowledgement, &TarnOutputAcknowledgement::acknowledgementStateChanged, this,
                &TarnDefectInfoTableWidget::checkAcknowledgementStates);
    _pTableModel->setOutputAcknowledgement(acknowledgement);
}

void TarnDefectInfoTableWidget::setProduct(TarnProductIterator product, bool lock)
{
    TarnAbstractObservationModel* model = _pObservationModel;
    // A model that was deleted reads as null here and is handled like an invalid product: the
    // table is emptied and the lock argument is not applied.
    if (!model || !product.isValid()) {
        clearProduct();
        return;
    }
    _pTableModel->setProduct(model, product->productId());
    _currentProduct = product;
    checkStates();
    _ui->_pTableView->zoom()->setAutoScrollState(lock);
}

void TarnDefectInfoTableWidget::setProduct(TarnProductIterator product)
{
    setProduct(product, false);
}

void TarnDefectInfoTableWidget::addDefects(TarnDefectIterator)
{
    // The new defects are those after the last row, of the product shown: the table
    // catches up with the product instead of walking the model from the first new one,
    // which may begin in another product. Defects that arrive while no product is shown
    // have no product to go to.
    if (_pTableModel->catchUp() > 0)
        _ui->_pTableView->checkRowVisibilities();
}

void TarnDefectInfoTableWidget::checkAcknowledgementStates()
{
    // The state is read before the model announces its change and written back afterwards, so
    // whatever the view does to it in between does not last.
    const bool autoScroll = _ui->_pTableView->zoom()->autoScrollState();
    _pTableModel->acknowledgementStatesChanged();
    _ui->_pTableView->zoom()->setAutoScrollState(autoScroll);
}

void TarnDefectInfoTableWidget::checkStates()
{
    _pTableModel->acknowledgementStatesChanged();
    _ui->_pTableView->checkRowVisibilities();
}

void TarnDefectInfoTableWidget::checkData()
{
    // A call that arrives while sync() is still running returns at once, so sync() is not entered
    // a second time from here. The flag covers sync() only and is lowered before the scroll state
    // is put back.
    if (_bBusy)
        return;
    _bBusy = true;
    const bool autoScroll = _ui->_pTableView->zoom()->autoScrollState();
    _pTableModel->sync();
    _bBusy = false;
    _ui->_pTableView->zoom()->setAutoScrollState(autoScroll);
}

void TarnDefectInfoTableWidget::rowClicked(const QModelIndex& index)
{
    const TarnDefectIterator it = _pTableModel->defect(index.row());
    if (it.isValid())
        emit defectClicked(it);
}

void TarnDefectInfoTableWidget::setLockState(bool state)
{
    _ui->_pTableView->zoom()->setAutoScrollState(state);
}

void TarnDefectInfoTableWidget::clearProduct()
{
    // The model is emptied before the view is reset, so the view starts over from a table without
    // rows.
    _pTableModel->clear();
    _ui->_pTableView->reset();
    _currentProduct = TarnProductIterator();
}

void TarnDefectInfoTableWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnDefectInfoTableWidget::retranslate()
{
    _ui->retranslateUi(this);
    // The titles follow the order in which the Column enum lists its columns; a new column needs
    // its title at the matching place.
    _pTableModel->setHeaderTitles({tr("Class"), tr("Time"), tr("X"), tr("Y"), tr("Area"), tr("Diameter"),
                                   tr("Output"), tr("Acknowledgement")});
    _pTableModel->setFallbackTexts(tr("Undefined"), tr("No output"));
}
