/*
 * TarnProductTableWidget: the product list of the supervision page: one row per product
 * the observation model holds, oldest at the top (start and end time, length, defect
 * count, product code). The operator sets product codes in place, for one product or for
 * it and every product below it with advancing codes (Tarn::nextProductCode), opens a
 * product by double-clicking its row (productClicked) and chooses an export of the
 * selected products in the save-products dialog, which the table asks its owner to run
 * (exportRequested); the dialog offers the classes of the catalogue handed to the table
 * (setClassCatalogue, held guarded). Every code set is announced once per product by
 * productCodeChanged(id, code), which reaches the model here and the engine through the
 * supervision page.
 *
 * Rows: a TarnProductTableModel shown by a TarnTableView; the model formats the cells of
 * the rows on screen when the view asks for them. Row r always shows the product of row
 * r of the model. New products are appended; rows go when the model drops their products
 * (at its next delete, remove or add signal). The running product's length, count and
 * code are refreshed every second.
 *
 * The code editor is made on demand in the one cell being edited (TarnProductCodeDelegate)
 * in rows that are all as tall as it, so that no row moves under a click that opens or
 * closes it; it belongs to the product it was opened on, not to its row: rows that go while it is
 * open move it with its product, and when its own product goes it is closed without
 * announcing anything. A report from an editor that is not the open one is ignored. A
 * click elsewhere closes an open editor, keeping the typed text in the cell without
 * announcing it.
 *
 * The model is held weakly: when the application deletes it, the table empties itself.
 *
 * Thread: GUI thread only.
 */
#ifndef TARNPRODUCTTABLEWIDGET_H
#define TARNPRODUCTTABLEWIDGET_H

#include "gui/application/tarnclasscatalogue.h"
#include "gui/export/tarnexportsettings.h"
#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/models/tarnproductiterator.h"
#include "ui/widgets/tarnproducttablemodel.h"
#include "ui/widgets/tarntableeditwidget.h"

#include <QFrame>
#include <QPointer>
#include <QTimer>

namespace Ui {
class ProductTableWidget;
}
class TarnTableView;

class TarnProductTableWidget : public QFrame
{
    Q_OBJECT

public:
    enum Column {
        StartTimeColumn = TarnProductTableModel::StartTimeColumn,
        EndTimeColumn = TarnProductTableModel::EndTimeColumn,
        LengthColumn = TarnProductTableModel::LengthColumn,
        DefectCountColumn = TarnProductTableModel::DefectCountColumn,
        ProductCodeColumn = TarnProductTableModel::ProductCodeColumn
    };

    explicit TarnProductTableWidget(QWidget* parent = nullptr);
    ~TarnProductTableWidget() override;

    void setObservationModel(TarnAbstractObservationModel* model);
    TarnAbstractObservationModel* observationModel() const { return _pModel; }
    void setClassCatalogue(const TarnClassCatalogue* catalogue) { _pClassCatalogue = catalogue; }
    TarnTableView* tableView() const;
    TarnProductTableModel* tableModel() const { return _pTableModel; }
    // The open code editor, or null.
    TarnTableEditWidget* editor() const { return _pEditor; }
    int rowCount() const { return _pTableModel->rowCount(); }
    TarnProductIterator product(int row) const { return _pTableModel->product(row); }

signals:
    void productClicked(TarnProductIterator it);
    void productCodeChanged(Tarn::ProductId id, QString code);
    // The operator chose to export these products (at least one) under settings.
    void exportRequested(const QList<TarnProductIterator>& products, const TarnExportSettings& settings);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void checkData(Tarn::ProductId id);
    void startProduct();
    void finishProduct();
    void cellClicked(int row, int column);
    void cellDoubleClicked(int row, int column);
    void editingFinished(int row, int column, QString text, bool updateAll);
    void saveProducts();
    void updateLastProduct();
    void checkOldEditWidget();

private:
    // The texts of the form and those set in code, in the current language.
    void retranslate();
    // The row of the product the editor was opened on, or -1 when it is gone.
    int editedRow() const;
    void closeEditor(int row);

    Ui::ProductTableWidget* _ui;
    TarnProductTableModel* _pTableModel = nullptr;
    QPointer<TarnAbstractObservationModel> _pModel;
    QPointer<const TarnClassCatalogue> _pClassCatalogue;
    QPointer<TarnTableEditWidget> _pEditor;
    Tarn::ProductId _editProductId = Tarn::invalidProductId;
    QTimer _updateTimer;
};

#endif // TARNPRODUCTTABLEWIDGET_H
