/*
 * TarnDefectInfoTableWidget: the defects of one product as table rows, oldest at the
 * top, each new defect appended at the bottom: class (name and colour), time, position
 * across and along, area, diameter, outputs and the acknowledgement state of those
 * outputs. The supervision page feeds it from the product information panel, which
 * decides the product and whether the view follows the newest data (lock = auto scroll).
 *
 * Rows: a TarnDefectInfoTableModel shown by a TarnTableView, which formats the cells of
 * the rows on screen from the observation model's defects when the view asks for them.
 * A product is loaded at once; addDefects appends the defects that followed the last row
 * as one range, only of the product shown, so a defect that already has its row never
 * gets a second one.
 *
 * Released defects: the model moves or invalidates the table's iterators when it
 * releases; checkData() removes the rows whose defects went, as one range, and clicks
 * skip such rows, so no invalid iterator reaches the application. The acknowledgement
 * column reads the output acknowledgement (setOutputAcknowledgement) whenever it is
 * shown; a change of whether outputs wait repaints it.
 *
 * Services: its owner hands it the observation model (setObservationModel) and the output
 * acknowledgement; both are held guarded (the application deletes its model with the
 * connection). Without a model no product is shown; without the acknowledgement no
 * defect's outputs need one.
 *
 * Thread: GUI thread only.
 */
#ifndef TARNDEFECTINFOTABLEWIDGET_H
#define TARNDEFECTINFOTABLEWIDGET_H

#include "gui/application/tarnoutputacknowledgement.h"
#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/models/tarndefectiterator.h"
#include "gui/views/tarnpanelview.h"
#include "gui/models/tarnproductiterator.h"

#include "ui/widgets/tarndefectinfotablemodel.h"

#include <QFrame>
#include <QModelIndex>
#include <QPointer>

namespace Ui {
class DefectInfoTableWidget;
}
class TarnTableView;

class TarnDefectInfoTableWidget : public QFrame, public TarnDefectView
{
    Q_OBJECT

public:
    enum Column {
        ClassColumn = TarnDefectInfoTableModel::ClassColumn,
        TimeColumn = TarnDefectInfoTableModel::TimeColumn,
        XColumn = TarnDefectInfoTableModel::XColumn,
        YColumn = TarnDefectInfoTableModel::YColumn,
        AreaColumn = TarnDefectInfoTableModel::AreaColumn,
        DiameterColumn = TarnDefectInfoTableModel::DiameterColumn,
        OutputColumn = TarnDefectInfoTableModel::OutputColumn,
        AcknowledgementColumn = TarnDefectInfoTableModel::AcknowledgementColumn,
        ColumnCount = TarnDefectInfoTableModel::ColumnCount
    };

    explicit TarnDefectInfoTableWidget(QWidget* parent = nullptr);
    ~TarnDefectInfoTableWidget() override;

    TarnProductIterator currentProduct() const { return _currentProduct; }
    int rowCount() const { return _pTableModel->rowCount(); }
    TarnDefectIterator defect(int row) const;
    TarnTableView* tableView() const;
    TarnDefectInfoTableModel* tableModel() const { return _pTableModel; }

    // The model a product set later is read from; the product shown stays.
    void setObservationModel(TarnAbstractObservationModel* model) { _pObservationModel = model; }
    TarnAbstractObservationModel* observationModel() const { return _pObservationModel; }
    void setOutputAcknowledgement(TarnOutputAcknowledgement* acknowledgement);

signals:
    void defectClicked(TarnDefectIterator defect);
    void autoScrollStateChanged(bool state);

public slots:
    void setProduct(TarnProductIterator product, bool lock) override;
    void setProduct(TarnProductIterator product);
    void addDefects(TarnDefectIterator first) override;
    void checkData() override;
    void setLockState(bool state) override;

private slots:
    void rowClicked(const QModelIndex& index);
    void checkStates();
    void checkAcknowledgementStates();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts of the form and those set in code, in the current language.
    void retranslate();
    void init();
    void clearProduct();

    Ui::DefectInfoTableWidget* _ui;
    TarnProductIterator _currentProduct;
    TarnDefectInfoTableModel* _pTableModel = nullptr;
    QPointer<TarnAbstractObservationModel> _pObservationModel;
    QPointer<TarnOutputAcknowledgement> _pAcknowledgement;
    bool _bBusy = false;
};

#endif // TARNDEFECTINFOTABLEWIDGET_H
