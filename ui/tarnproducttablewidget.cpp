/*
 * Lists the products of an observation model in a table, one row each, and lets the operator edit
 * the product code in the last column. _products holds the iterator for each table row at the same
 * index, so rows and list must be changed together. Model signals add, complete and drop rows,
 * while a one-second timer refreshes the last row as long as its product runs. An open editor is
 * tied to a product id instead of a row, since rows can move under it; its result leaves through
 * productCodeChanged(), which is connected to the model.
 */
#include "ui/tarnproducttablewidget.h"
#include "ui_tarnproducttable.h"

#include "ui/tarnsaveproductsdialog.h"
#include "ui/tarntableeditwidget.h"
#include "ui/tarntablewidget.h"
#include "ui/tarntablezoom.h"
#include "ui/tarntablewidgetitem.h"
#include "gui/tarnapplication.h"
#include "core/tarnproductid.h"
#include "core/tarnunits.h"
#include "gui/tarnclientsettings.h"

namespace {

// %L1 formats with the default locale, so 12345 reads "12,345" in an English one.
QString countText(int count)
{
    return QStringLiteral("%L1").arg(count);
}

} // namespace

int TarnProductTableWidget::shownDefectCount(const TarnProductIterator& it) const
{
    // A running product's descriptor learns its count from the engine's summary at the
    // end; until then the defects the model received are the count the operator sees.
    if (it->isFinished() || !_pModel)
        return it->defectCount();
    // The larger figure wins: a descriptor still at 0 with 37 defects received gives 37.
    return qMax(it->defectCount(), _pModel->defectCount(it->productId()));
}

TarnProductTableWidget::TarnProductTableWidget(QWidget* parent) : QFrame(parent), _ui(new Ui::ProductTableWidget)
{
    _ui->setupUi(this);
    TarnImageControlFrame* tools = _ui->_pImageControlFrame;
    for (TarnImageControlFrame::Button button : {TarnImageControlFrame::SaveImage, TarnImageControlFrame::Mask,
                                                 TarnImageControlFrame::ActualSize, TarnImageControlFrame::FitToView,
                                                 TarnImageControlFrame::Grid})
        tools->setButtonVisible(button, false);
    connect(tools, &TarnImageControlFrame::saveSettingsClicked, this, &TarnProductTableWidget::saveProducts);
    connect(tools, &TarnImageControlFrame::zoomInClicked, _ui->_pTableWidget->zoom(), &TarnTableZoom::zoomIn);
    connect(tools, &TarnImageControlFrame::zoomOutClicked, _ui->_pTableWidget->zoom(), &TarnTableZoom::zoomOut);
    connect(_ui->_pTableWidget, &QTableWidget::cellClicked, this, &TarnProductTableWidget::cellClicked);
    connect(_ui->_pTableWidget, &QTableWidget::cellDoubleClicked, this, &TarnProductTableWidget::cellDoubleClicked);
    connect(_ui->_pTableWidget, &QTableWidget::itemSelectionChanged, this, &TarnProductTableWidget::checkOldEditWidget);
    // Only the interval is set here; the timer runs from the moment setObservationModel() gets a
    // model.
    _updateTimer.setInterval(1000);
    connect(&_updateTimer, &QTimer::timeout, this, &TarnProductTableWidget::updateLastProduct);
}

TarnProductTableWidget::~TarnProductTableWidget()
{
    // The timer's slot reaches the table through _ui, so it is stopped before _ui goes.
    _updateTimer.stop();
    delete _ui;
}

TarnTableWidget* TarnProductTableWidget::tableWidget() const
{
    return _ui->_pTableWidget;
}

// Swaps the model and rebuilds the table from it; null empties the table and stops the timer. The
// connections run both ways, from the model to this widget and from productCodeChanged() to the
// model, so both directions are cut first. That also keeps a second call with the same model from
// connecting everything twice.
void TarnProductTableWidget::setObservationModel(TarnAbstractObservationModel* model)
{
    if (_pModel) {
        disconnect(_pModel, nullptr, this, nullptr);
        disconnect(this, nullptr, _pModel, nullptr);
    }
    _pModel = model;
    _products.clear();
    // Clearing deletes the cell widgets: an open editor goes without a report.
    _pEditor = nullptr;
    _editProductId = Tarn::invalidProductId;
    _ui->_pTableWidget->clearContents();
    _ui->_pTableWidget->setRowCount(0);
    if (!model) {
        _updateTimer.stop();
        return;
    }
    for (TarnProductIterator it = model->firstProduct(); it.isValid(); ++it)
        addRow(it);
    connect(model, &TarnAbstractObservationModel::productDeleted, this, &TarnProductTableWidget::checkData);
    connect(model, &TarnAbstractObservationModel::observationsRemoved, this, &TarnProductTableWidget::checkData);
    connect(model, &TarnAbstractObservationModel::observationsAdded, this, &TarnProductTableWidget::checkData);
    connect(model, &TarnAbstractObservationModel::productStarted, this, &TarnProductTableWidget::startProduct);
    connect(model, &TarnAbstractObservationModel::productFinished, this, &TarnProductTableWidget::finishProduct);
    // A model that dies takes the null path above, so no rows or running timer are left behind for
    // it.
    connect(model, &QObject::destroyed, this, [this] { setObservationModel(nullptr); });
    connect(this, &TarnProductTableWidget::productCodeChanged, model, &TarnAbstractObservationModel::setProductCode);
    _updateTimer.start();
}

void TarnProductTableWidget::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    _ui->_pTableWidget->resizeRowsToContents();
}

// Appends the table row and its iterator together, which keeps the two indexes equal. A running
// product gets an empty length; updateLastProduct() fills it at the next tick.
void TarnProductTableWidget::addRow(const TarnProductIterator& it)
{
    TarnTableWidget* table = _ui->_pTableWidget;
    const int row = table->rowCount();
    table->insertRow(row);
    const bool finished = it->isFinished();
    table->setItem(row, StartTimeColumn, Tarn::dateTimeToString(it->time()), QString(), QString());
    table->setItem(row, EndTimeColumn, Tarn::dateTimeToString(it->endTime()), QString(), QString());
    table->setItem(row, LengthColumn, finished ? Tarn::lengthToString(it->length(), -1) : QString(), QString(),
                   QString());
    table->setItem(row, DefectCountColumn, countText(shownDefectCount(it)), QString(), QString());
    table->setItem(row, ProductCodeColumn, it->productCode(), tr("Click to set"), QString());
    _products.append(it);
}

void TarnProductTableWidget::setCellText(int row, int column, const QString& text)
{
    if (QTableWidgetItem* cell = _ui->_pTableWidget->item(row, column))
        cell->setText(text);
}

// The cast gives null for a missing cell or an item of another type, and the code is then not
// written.
void TarnProductTableWidget::setCode(int row, const QString& code)
{
    if (auto* cell = dynamic_cast<TarnTableWidgetItem*>(_ui->_pTableWidget->item(row, ProductCodeColumn)))
        cell->setItemText(code);
}

void TarnProductTableWidget::startProduct()
{
    if (_pModel)
        addRow(_pModel->lastProduct());
}

void TarnProductTableWidget::finishProduct()
{
    if (!_pModel || _products.isEmpty())
        return;
    // The signal's arguments are not used, so the finished product is taken to be the model's last
    // one. If that is not the product in the last row, nothing is written, as the figures would
    // land in the wrong row.
    const TarnProductIterator last = _pModel->lastProduct();
    if (!last.isValid() || last != _products.last())
        return;
    const int row = int(_products.size()) - 1;
    setCellText(row, EndTimeColumn, Tarn::dateTimeToString(last->endTime()));
    setCellText(row, LengthColumn, Tarn::lengthToString(last->length(), -1));
    setCellText(row, DefectCountColumn, countText(last->defectCount()));
}

// Looks at the last row alone and does nothing once its product has finished, so the timer can
// keep running between products.
void TarnProductTableWidget::updateLastProduct()
{
    if (_products.isEmpty())
        return;
    const TarnProductIterator& last = _products.last();
    if (!last.isValid() || last->isFinished())
        return;
    const int row = int(_products.size()) - 1;
    setCellText(row, LengthColumn, Tarn::lengthToString(last->length(), -1));
    setCellText(row, DefectCountColumn, countText(shownDefectCount(last)));
    // An empty code does not overwrite what the cell shows.
    const QString code = last->productCode();
    // The code cell under an open editor is the editor's until it reports.
    if (!code.isEmpty() && !(_pEditor && editedRow() == row))
        setCode(row, code);
}

// Serves additions as well as removals: whichever product the signal names, each row is tested for
// an iterator that has become invalid. It goes from the bottom up so that a removal does not shift
// rows still to be visited: with rows 1 and 3 gone, removing 3 first leaves 1 where it was.
void TarnProductTableWidget::checkData(Tarn::ProductId)
{
    for (int row = int(_products.size()) - 1; row >= 0; --row) {
        if (_products.at(row).isValid())
            continue;
        // Removing the row deletes a cell widget in it: the editor of a product that went
        // goes without a report.
        _products.removeAt(row);
        _ui->_pTableWidget->removeRow(row);
    }
    if (_pEditor && editedRow() < 0) {
        _pEditor = nullptr;
        _editProductId = Tarn::invalidProductId;
    }
}

// Finds the row by product id on each call. An editor opened in row 5 is found in row 4 after row
// 2 has been removed; -1 means that no product is being edited or that it is no longer listed.
int TarnProductTableWidget::editedRow() const
{
    if (_editProductId == Tarn::invalidProductId)
        return -1;
    for (int row = 0; row < _products.size(); ++row) {
        const TarnProductIterator& it = _products.at(row);
        if (it.isValid() && it->productId() == _editProductId)
            return row;
    }
    return -1;
}

void TarnProductTableWidget::cellClicked(int row, int column)
{
    // Settles an editor still open elsewhere before _editProductId is overwritten below;
    // afterwards its row could no longer be found.
    checkOldEditWidget();
    TarnTableWidget* table = _ui->_pTableWidget;
    if (column != table->columnCount() - 1 || row < 0 || row >= _products.size() || !_products.at(row).isValid())
        return;
    _iEditRow = row;
    _iEditColumn = column;
    _editProductId = _products.at(row)->productId();
    auto* cell = dynamic_cast<TarnTableWidgetItem*>(table->item(row, column));
    // The code is read from the item before the cell text is blanked, which keeps the old text
    // from being drawn beneath the editor.
    auto* editor = new TarnTableEditWidget(row, column, cell ? cell->itemText() : QString());
    connect(editor, &TarnTableEditWidget::ready, this, &TarnProductTableWidget::editingFinished);
    if (cell)
        cell->setText(QString());
    // The table takes ownership of the editor, so taking it out of the cell or removing the row
    // also disposes of it.
    table->setCellWidget(row, column, editor);
    _pEditor = editor;
    table->resizeRowsToContents();
}

// Closes the open editor and keeps its text in the cell. The text is read before setCellWidget()
// takes the editor away. With no editor open, only the row heights are fitted again.
void TarnProductTableWidget::checkOldEditWidget()
{
    TarnTableWidget* table = _ui->_pTableWidget;
    if (_pEditor) {
        const int row = editedRow();
        if (row >= 0) {
            setCode(row, _pEditor->text());
            table->setCellWidget(row, _iEditColumn, nullptr);
        }
        _pEditor = nullptr;
    }
    table->resizeRowsToContents();
}

void TarnProductTableWidget::editingFinished(int, int column, QString text, bool updateAll)
{
    // Only the open editor speaks for its product; its row may have moved since.
    if (!_pEditor || sender() != _pEditor)
        return;
    TarnTableWidget* table = _ui->_pTableWidget;
    // editedRow() depends on _editProductId, so the row is looked up before the id is reset.
    const int row = editedRow();
    _pEditor = nullptr;
    _editProductId = Tarn::invalidProductId;
    if (row < 0)
        return;
    table->setCellWidget(row, column, nullptr);
    setCode(row, text);
    emit productCodeChanged(_products.at(row)->productId(), text);
    // Numbers the rows below onwards, each code derived from the one before it. With five rows and
    // an edit in row 2, row 3 gets the successor of the text and row 4 the successor of that. A
    // row with an invalid iterator still uses up a code but is not reported.
    if (updateAll) {
        QString code = text;
        for (int next = row + 1; next < _products.size(); ++next) {
            code = Tarn::nextProductCode(code);
            setCode(next, code);
            if (_products.at(next).isValid())
                emit productCodeChanged(_products.at(next)->productId(), code);
        }
    }
    table->resizeRowsToContents();
}

// The last column is left out because a click there opens the code editor.
void TarnProductTableWidget::cellDoubleClicked(int row, int column)
{
    if (column < _ui->_pTableWidget->columnCount() - 1 && row >= 0 && row < _products.size())
        emit productClicked(_products.at(row));
}

void TarnProductTableWidget::saveProducts()
{
    // Collects the products of the selected rows. With none selected the dialog still opens, but
    // accepting it just stores the chosen export setting, hence "Save" instead of "Export" on the
    // button.
    QList<TarnProductIterator> chosen;
    for (const QTableWidgetSelectionRange& range : _ui->_pTableWidget->selectedRanges())
        for (int row = range.topRow(); row <= range.bottomRow(); ++row)
            if (row >= 0 && row < _products.size())
                chosen.append(_products.at(row));
    TarnSaveProductsDialog dialog(QPoint(0, 0), TarnDialog::TopLeft);
    dialog.setTitle(chosen.size() <= 1 ? tr("Export product") : tr("Export products"));
    dialog.setButtonText(TarnDialog::Ok, chosen.isEmpty() ? tr("Save") : tr("Export"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Stored before the export and regardless of whether products were chosen.
    TarnClientSettings()
        .setValue(QStringLiteral("selectedExportSettingsId"), dialog.selectedExportId());
    if (!chosen.isEmpty())
        if (TarnApplication* app = TarnApplication::instance())
            app->exportProducts(chosen, dialog.data());
}
