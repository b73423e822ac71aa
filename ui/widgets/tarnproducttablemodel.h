/*
 * TarnProductTableModel: the rows of the product table, a lazy item model over the
 * products of an observation model.
 *
 * Concept: a row is a product iterator and the code the row shows; every other cell
 * (start and end time, length, defect count) is formatted in data() from the product
 * when a view asks for it. A running product has no end time yet, and its count is the
 * larger of its descriptor's and the defects the observation model received (the
 * descriptor learns the count from the engine's summary at the end). Its length cell is
 * empty when its row is added and shows the length from the owner's first refresh() of
 * the row on: the length grows with the product and is shown as the owner refreshes it.
 *
 * The code is the row's own: it is taken from the product when the row is added and
 * changes only through setCode(), so text the operator typed and left unannounced stays
 * in the cell, as does a code set for a product the observation model has not heard of.
 * An empty code reads as the placeholder text, in grey, for display; the edit role gives
 * the code itself (empty then).
 *
 * Rows change only through the calls below, each announced as one range or a reset:
 * reload() reads every product of a model (a reset), appendProduct() adds one row at the
 * bottom, removeReleased() removes the rows whose products the observation model dropped
 * (one range per run of such rows). Rows are never sorted: row r shows entry r.
 *
 * Changes of a product's state are not watched: the owner tells the views with
 * refresh() which row to read again.
 *
 * Texts: the owner hands over the header titles and the placeholder, translated in its
 * own context.
 *
 * Life cycle: owned by its parent (the product table widget). The observation model is
 * held guarded. Thread: GUI thread only.
 */
#ifndef TARNPRODUCTTABLEMODEL_H
#define TARNPRODUCTTABLEMODEL_H

#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/models/tarnproductiterator.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QStringList>

class TarnProductTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { StartTimeColumn = 0, EndTimeColumn, LengthColumn, DefectCountColumn, ProductCodeColumn, ColumnCount };

    explicit TarnProductTableModel(QObject* parent = nullptr);
    ~TarnProductTableModel() override;

    void setHeaderTitles(const QStringList& titles);
    void setPlaceholderText(const QString& text);

    // A row for every product source holds, oldest first; a null source empties the table.
    void reload(TarnAbstractObservationModel* source);
    void appendProduct(const TarnProductIterator& it);
    // Removes the rows whose products went; returns whether any went.
    bool removeReleased();

    TarnProductIterator product(int row) const;
    // The row's code; empty while the placeholder shows.
    QString code(int row) const;
    void setCode(int row, const QString& code);
    // The row's product changed: the views read its end time, length and count again,
    // and a running product's length shows from now on.
    void refresh(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row
    {
        TarnProductIterator product;
        QString code;
        bool lengthShown = false;
    };

    QVariant displayText(const Row& row, int column) const;
    int shownDefectCount(const TarnProductIterator& it) const;

    QPointer<TarnAbstractObservationModel> _source;
    QList<Row> _rows;
    QStringList _titles;
    QString _placeholder;
};

#endif // TARNPRODUCTTABLEMODEL_H
