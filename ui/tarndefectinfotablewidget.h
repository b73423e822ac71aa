/*
 * TarnDefectInfoTableWidget: the defects of one product as table rows, oldest at the
 * top, each new defect appended at the bottom: class (name and colour), time, position
 * across and along, area, diameter, outputs and the acknowledgement state of those
 * outputs. The supervision page feeds it from the product information panel, which
 * decides the product and whether the view follows the newest data (lock = auto scroll).
 *
 * Rows: one heap record per row holding the row's defect iterator (TarnDummyDefect), so
 * the iterators stay put while the list grows; the cells live in a JivTableModel shown by
 * a TarnTableView. A product is loaded in one bulk insertion; new defects arrive one row
 * at a time (addDefects from the first new one to the product's last).
 *
 * Released defects: the model invalidates the iterators of what it releases; checkData()
 * removes every row whose defect went, and refreshes and clicks skip such rows, so no
 * invalid iterator reaches the application.
 *
 * The observation model is read from the application when a product is set, never kept:
 * the application deletes its model with the connection.
 *
 * Thread: GUI thread only.
 */
#ifndef TARNDEFECTINFOTABLEWIDGET_H
#define TARNDEFECTINFOTABLEWIDGET_H

#include "gui/tarndefectiterator.h"
#include "gui/tarnproductiterator.h"

#include <QDateTime>
#include <QFrame>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QModelIndex>

namespace Ui {
class DefectInfoTableWidget;
}
class JivModelItem;
class JivTableModel;
class TarnTableView;

class TarnDefectInfoTableWidget : public QFrame
{
    Q_OBJECT

public:
    enum Column { ClassColumn = 0, TimeColumn, XColumn, YColumn, AreaColumn, DiameterColumn, OutputColumn,
                  AcknowledgementColumn, ColumnCount };

    explicit TarnDefectInfoTableWidget(QWidget* parent = nullptr);
    ~TarnDefectInfoTableWidget() override;

    TarnProductIterator currentProduct() const { return _currentProduct; }
    int rowCount() const { return int(_defects.size()); }
    TarnDefectIterator defect(int row) const;
    TarnTableView* tableView() const;
    JivTableModel* tableModel() const { return _pTableModel; }

signals:
    void defectClicked(TarnDefectIterator defect);
    void autoScrollStateChanged(bool state);

public slots:
    void setProduct(TarnProductIterator product, bool lock);
    void setProduct(TarnProductIterator product);
    void addDefects(TarnDefectIterator first);
    void checkData();
    void setLockState(bool state);

private slots:
    void rowClicked(const QModelIndex& index);
    void checkStates();
    void checkAcknowledgementStates();

private:
    struct TarnDummyDefect
    {
        TarnDefectIterator it;
    };

    void init();
    QList<JivModelItem*> createRow(const TarnDefectIterator& it);
    QIcon createIcon(const QString& colorName);
    QString timeText(const QDateTime& time);
    void addDefect(const TarnDefectIterator& it);
    void checkAcknowledgement(int row);
    void clearDefects();
    void clearProduct();

    Ui::DefectInfoTableWidget* _ui;
    TarnProductIterator _currentProduct;
    JivTableModel* _pTableModel = nullptr;
    QList<TarnDummyDefect*> _defects;
    bool _bBusy = false;
    // One icon per class colour: every row of a class shares it.
    QHash<QString, QIcon> _icons;
    // The last time text and its whole second since the epoch.
    qint64 _iTextSecond = 0;
    QString _strTimeText;
};

#endif // TARNDEFECTINFOTABLEWIDGET_H
