/*
 * Connects the product table to an observation model: signals add, refresh and remove rows, and a
 * timer keeps the running product in the bottom row current. A click on a code cell opens an
 * editor, of which there is at most one at a time. _pEditor and _editProductId describe it, and
 * the row is looked up from the product id whenever it is needed, since rows can move. A reported
 * code goes to the cell and out through productCodeChanged(); text left in an abandoned editor
 * goes to the cell only.
 */
#include "ui/widgets/tarnproducttablewidget.h"
#include "ui_tarnproducttable.h"

#include "ui/widgets/tarnproductcodedelegate.h"
#include "ui/dialogs/tarnsaveproductsdialog.h"
#include "ui/widgets/tarntableeditwidget.h"
#include "ui/widgets/tarntableview.h"
#include "ui/widgets/tarntablezoom.h"
#include "core/tarnproductid.h"
#include "gui/application/tarnclientsettings.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QEvent>

TarnProductTableWidget::TarnProductTableWidget(QWidget* parent) : QFrame(parent), _ui(new Ui::ProductTableWidget)
{
    _ui->setupUi(this);
    TarnTableView* table = _ui->_pTableWidget;
    _pTableModel = new TarnProductTableModel(this);
    // Needs the table model, which takes the header titles and placeholder, so it runs after the
    // model is made.
    retranslate();
    table->setModel(_pTableModel);
    // The view does not take ownership of a delegate, hence the parent.
    table->setItemDelegateForColumn(ProductCodeColumn, new TarnProductCodeDelegate(this));
    // Every row is as tall as the code editor, open or not, so that opening it moves no row.
    table->zoom()->fitRows();

    TarnImageControlFrame* tools = _ui->_pImageControlFrame;
    for (TarnImageControlFrame::Button button : {TarnImageControlFrame::SaveImage, TarnImageControlFrame::Mask,
                                                 TarnImageControlFrame::ActualSize, TarnImageControlFrame::FitToView,
                                                 TarnImageControlFrame::Grid})
        tools->setButtonVisible(button, false);
    connect(tools, &TarnImageControlFrame::saveSettingsClicked, this, &TarnProductTableWidget::saveProducts);
    connect(tools, &TarnImageControlFrame::zoomInClicked, table->zoom(), &TarnTableZoom::zoomIn);
    connect(tools, &TarnImageControlFrame::zoomOutClicked, table->zoom(), &TarnTableZoom::zoomOut);
    connect(table, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { cellClicked(index.row(), index.column()); });
    connect(table, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { cellDoubleClicked(index.row(), index.column()); });
    // setModel() gives the view a new selection model, so this connection has to follow it. A
    // selection change ends an open edit on the press, before the click can open the next editor.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TarnProductTableWidget::checkOldEditWidget);
    _updateTimer.setInterval(1000);
    connect(&_updateTimer, &QTimer::timeout, this, &TarnProductTableWidget::updateLastProduct);
}

TarnProductTableWidget::~TarnProductTableWidget()
{
    _updateTimer.stop();
    delete _ui;
}

TarnTableView* TarnProductTableWidget::tableView() const
{
    return _ui->_pTableWidget;
}

// Switches to another model, or to none with null. The timer runs only while a model is set.
void TarnProductTableWidget::setObservationModel(TarnAbstractObservationModel* model)
{
    // Both directions are cut, including the destroyed() handler; otherwise setting the same model
    // again would add each new product twice.
    if (_pModel) {
        disconnect(_pModel, nullptr, this, nullptr);
        disconnect(this, nullptr, _pModel, nullptr);
    }
    _pModel = model;
    // The reset closes an open editor without a report.
    _pEditor = nullptr;
    _editProductId = Tarn::invalidProductId;
    _pTableModel->reload(model);
    if (!model) {
        _updateTimer.stop();
        return;
    }
    connect(model, &TarnAbstractObservationModel::productDeleted, this, &TarnProductTableWidget::checkData);
    connect(model, &TarnAbstractObservationModel::observationsRemoved, this, &TarnProductTableWidget::checkData);
    connect(model, &TarnAbstractObservationModel::observationsAdded, this, &TarnProductTableWidget::checkData);
    connect(model, &TarnAbstractObservationModel::productStarted, this, &TarnProductTableWidget::startProduct);
    connect(model, &TarnAbstractObservationModel::productFinished, this, &TarnProductTableWidget::finishProduct);
    // Empties the table and stops the timer when the model goes first.
    connect(model, &QObject::destroyed, this, [this] { setObservationModel(nullptr); });
    connect(this, &TarnProductTableWidget::productCodeChanged, model, &TarnAbstractObservationModel::setProductCode);
    _updateTimer.start();
}

void TarnProductTableWidget::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // The style the table is shown in may measure the editor otherwise than at construction.
    _ui->_pTableWidget->zoom()->fitRows();
}

// Takes the model's newest product, so the model must already hold it when it emits
// productStarted().
void TarnProductTableWidget::startProduct()
{
    if (_pModel)
        _pTableModel->appendProduct(_pModel->lastProduct());
}

void TarnProductTableWidget::finishProduct()
{
    const int row = rowCount() - 1;
    if (!_pModel || row < 0)
        return;
    const TarnProductIterator last = _pModel->lastProduct();
    // Refreshes only if the bottom row shows the product that finished last; the two differ when
    // the model's newest product has no row here.
    if (!last.isValid() || last != _pTableModel->product(row))
        return;
    _pTableModel->refresh(row);
}

// Runs every second. An empty table gives row -1 and so an invalid product, which ends the call,
// as does a finished one.
void TarnProductTableWidget::updateLastProduct()
{
    const int row = rowCount() - 1;
    const TarnProductIterator last = _pTableModel->product(row);
    if (!last.isValid() || last->isFinished())
        return;
    _pTableModel->refresh(row);
    // An empty code is not copied, so a code set in the cell is not wiped before the product has
    // one.
    const QString code = last->productCode();
    // The code cell under an open editor is the editor's until it reports.
    if (!code.isEmpty() && !(_pEditor && editedRow() == row))
        _pTableModel->setCode(row, code);
}

void TarnProductTableWidget::checkData(Tarn::ProductId)
{
    // Removing rows closes an editor in them: the editor of a product that went goes
    // without a report.
    _pTableModel->removeReleased();
    // No row for the edited product after the removal means the product went; its editor is
    // forgotten so that nothing is written for it later.
    if (_pEditor && editedRow() < 0) {
        _pEditor = nullptr;
        _editProductId = Tarn::invalidProductId;
    }
}

// Finds the row by product id, not by a stored number: an editor opened in row 3 is in row 2 once
// row 0 is removed. Returns -1 if nothing is edited or the product is gone.
int TarnProductTableWidget::editedRow() const
{
    if (_editProductId == Tarn::invalidProductId)
        return -1;
    for (int row = 0; row < rowCount(); ++row) {
        const TarnProductIterator it = _pTableModel->product(row);
        if (it.isValid() && it->productId() == _editProductId)
            return row;
    }
    return -1;
}

void TarnProductTableWidget::closeEditor(int row)
{
    _ui->_pTableWidget->closePersistentEditor(_pTableModel->index(row, ProductCodeColumn));
}

void TarnProductTableWidget::cellClicked(int row, int column)
{
    // Ends an edit left open elsewhere before _editProductId is overwritten below, since that
    // edit's row is found through it.
    checkOldEditWidget();
    if (column != ProductCodeColumn || !_pTableModel->product(row).isValid())
        return;
    TarnTableView* table = _ui->_pTableWidget;
    _editProductId = _pTableModel->product(row)->productId();
    const QModelIndex cell = _pTableModel->index(row, column);
    table->openPersistentEditor(cell);
    // openPersistentEditor() returns nothing, so the editor is fetched from the cell. Without one
    // the id is reset, as no edit has begun.
    auto* editor = qobject_cast<TarnTableEditWidget*>(table->indexWidget(cell));
    if (!editor) {
        _editProductId = Tarn::invalidProductId;
        return;
    }
    connect(editor, &TarnTableEditWidget::ready, this, &TarnProductTableWidget::editingFinished);
    _pEditor = editor;
}

// Ends an edit that was not reported: the text stays in the cell, but productCodeChanged() is not
// emitted. _editProductId keeps its value, which does no harm because callers of editedRow() test
// _pEditor first.
void TarnProductTableWidget::checkOldEditWidget()
{
    if (_pEditor) {
        const int row = editedRow();
        if (row >= 0) {
            _pTableModel->setCode(row, _pEditor->text());
            closeEditor(row);
        }
        _pEditor = nullptr;
    }
}

void TarnProductTableWidget::editingFinished(int, int, QString text, bool updateAll)
{
    // Only the open editor speaks for its product; its row may have moved since.
    if (!_pEditor || sender() != _pEditor)
        return;
    // Has to come before the id is cleared, because editedRow() searches by it.
    const int row = editedRow();
    // Forgotten before closing, so a later checkOldEditWidget() cannot put the editor's text over
    // the reported code.
    _pEditor = nullptr;
    _editProductId = Tarn::invalidProductId;
    if (row < 0)
        return;
    closeEditor(row);
    _pTableModel->setCode(row, text);
    emit productCodeChanged(_pTableModel->product(row)->productId(), text);
    if (updateAll) {
        // Each code follows from the one before it: with five rows and an edit in row 2, row 3
        // gets the successor of the text and row 4 the successor of that. A row whose product went
        // still uses up a code but is not announced.
        QString code = text;
        for (int next = row + 1; next < rowCount(); ++next) {
            code = Tarn::nextProductCode(code);
            _pTableModel->setCode(next, code);
            const TarnProductIterator it = _pTableModel->product(next);
            if (it.isValid())
                emit productCodeChanged(it->productId(), code);
        }
    }
}

void TarnProductTableWidget::cellDoubleClicked(int row, int column)
{
    // The code column is the last, so this accepts every other column; clicks in the code column
    // belong to the editor.
    if (column < ProductCodeColumn && row >= 0 && row < rowCount())
        emit productClicked(_pTableModel->product(row));
}

void TarnProductTableWidget::saveProducts()
{
    QList<TarnProductIterator> chosen;
    for (const QItemSelectionRange& range : _ui->_pTableWidget->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (row >= 0 && row < rowCount())
                chosen.append(_pTableModel->product(row));
    // Also opens with nothing selected: the button then reads "Save", and accepting stores the
    // chosen export setting without requesting an export.
    TarnSaveProductsDialog dialog(_pClassCatalogue, QPoint(0, 0), TarnDialog::TopLeft);
    dialog.setTitle(chosen.size() <= 1 ? tr("Export product") : tr("Export products"));
    dialog.setButtonText(TarnDialog::Ok, chosen.isEmpty() ? tr("Save") : tr("Export"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Stored on every accepted dialog, with or without products to export.
    TarnClientSettings()
        .setValue(QStringLiteral("selectedExportSettingsId"), dialog.selectedExportId());
    if (!chosen.isEmpty())
        emit exportRequested(chosen, dialog.data());
}

void TarnProductTableWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnProductTableWidget::retranslate()
{
    _ui->retranslateUi(this);
    // The header titles belong to the form's context, where the translations have them.
    _pTableModel->setHeaderTitles({QCoreApplication::translate("ProductTableWidget", "Start time"),
                                   QCoreApplication::translate("ProductTableWidget", "End time"),
                                   QCoreApplication::translate("ProductTableWidget", "Length"),
                                   QCoreApplication::translate("ProductTableWidget", "Defect count"),
                                   QCoreApplication::translate("ProductTableWidget", "Product code")});
    // Stays in this class's own translation context, unlike the header titles.
    _pTableModel->setPlaceholderText(tr("Click to set"));
    // Setting the placeholder emits no model signal, so the visible cells are repainted here.
    _ui->_pTableWidget->viewport()->update();
}
