/*
 * TarnDefectInfoTableModel: the rows of the defect information table, a lazy item model
 * over one product's defects in the observation model.
 *
 * Concept: a row is a position in the product, not a copy of its defect. Row 0 is the
 * defect the table was loaded from, and row r the defect r places after it; every cell
 * (class name and colour icon, time, position, size, outputs, acknowledgement text and
 * colour) is formatted in data() when a view asks for it. So loading a product of
 * 100,000 defects costs the model two iterators, not 100,000 rows of items, and the
 * acknowledgement column always tells the current state of the output acknowledgement.
 *
 * The model holds three iterators of the observation model: the first and the last row's
 * defect, which the observation model moves along when it deletes or inserts defects
 * before them, and a cursor that data() steps from row to row. Rows change only through
 * the calls below, each announced as one range:
 * - setProduct() loads the product's defects from its first held one (a reset);
 * - catchUp() appends every defect that followed the last row (rows inserted);
 * - sync() removes the leading rows whose defects were released (rows removed) and
 *   resets the model when defects were fetched back between its rows;
 * - clear() empties it (a reset).
 * Between a release and the next sync() a row whose defect went shows empty cells, and
 * defect() gives an invalid iterator for it.
 *
 * The observation model is held guarded: when it is deleted every row reads empty, and
 * the next sync() removes them. The output acknowledgement (setOutputAcknowledgement) is
 * held guarded too; without one no defect's outputs need an acknowledgement.
 *
 * Texts: the owner hands over the header titles and the two fallback texts ("Undefined",
 * "No output") translated in its own context, again after a language change (the cells
 * are announced changed). A defect without outputs holds "No output" in the language it
 * arrived in, and one without classes "Undefined": the cells show the fallback texts
 * instead, in the current language.
 *
 * Life cycle: owned by its parent (the table widget). Thread: GUI thread only.
 */
#ifndef TARNDEFECTINFOTABLEMODEL_H
#define TARNDEFECTINFOTABLEMODEL_H

#include "gui/application/tarnoutputacknowledgement.h"
#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/models/tarndefectiterator.h"
#include "core/tarnproductid.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QStringList>

class TarnDefectInfoTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ClassColumn = 0, TimeColumn, XColumn, YColumn, AreaColumn, DiameterColumn, OutputColumn,
                  AcknowledgementColumn, ColumnCount };

    explicit TarnDefectInfoTableModel(QObject* parent = nullptr);
    ~TarnDefectInfoTableModel() override;

    void setHeaderTitles(const QStringList& titles);
    void setFallbackTexts(const QString& undefinedClass, const QString& noOutput);
    // Where the acknowledgement column reads each defect's state.
    void setOutputAcknowledgement(TarnOutputAcknowledgement* acknowledgement);

    // Shows the defects of product id that source holds, from its first held one.
    void setProduct(TarnAbstractObservationModel* source, Tarn::ProductId id);
    // Appends the defects of the product that came after the last row; with no row yet,
    // all it holds. Returns the number of rows appended.
    int catchUp();
    // Removes the leading rows whose defects the observation model released; returns
    // whether rows changed.
    bool sync();
    void clear();

    Tarn::ProductId productId() const { return _productId; }
    // The iterator of a row's defect; invalid outside the rows or once the defect went.
    TarnDefectIterator defect(int row) const;
    // Tells the views that the acknowledgement column of every row may read otherwise.
    void acknowledgementStatesChanged();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // The number of defects from first to last, both valid and of one product.
    static int span(const TarnDefectIterator& first, const TarnDefectIterator& last);
    // Places the cursor on a row and returns it; an invalid cursor when the row's defect went.
    const TarnDefectIterator& seekRow(int row) const;
    QVariant displayText(const TarnImageObservation* defect, int column) const;
    QIcon classIcon(const TarnImageObservation* defect) const;
    Tarn::AcknowledgementState acknowledgementState(const TarnDefectIterator& it) const;

    QPointer<TarnAbstractObservationModel> _source;
    QPointer<TarnOutputAcknowledgement> _acknowledgement;
    Tarn::ProductId _productId = Tarn::invalidProductId;
    TarnDefectIterator _first;
    TarnDefectIterator _last;
    int _rows = 0;
    mutable TarnDefectIterator _cursor;
    mutable int _cursorRow = -1;
    QStringList _titles;
    QString _undefinedClass;
    QString _noOutput;
    // One icon per class colour: every row of a class shares it.
    mutable QHash<QString, QIcon> _icons;
};

#endif // TARNDEFECTINFOTABLEMODEL_H
