/*
 * JivTableModel: a table of JivModelItems that becomes the model of the view it is made
 * for.
 *
 * Rows are kept in one list, each a list of items of the model's column count (a cell
 * without an item is empty). insertRow() appends a row and takes its items; a row with
 * more items than columns adds columns. setHeaderTitles() names the columns in order.
 *
 * Bulk insertion: between beginInsertRows(first, last) and endInsertRows() the rows given
 * to insertRow() are collected and announced once, at endInsertRows(), as the range they
 * really take at the end of the table. The announced first and last are not trusted: a
 * view told of rows that do not exist (or not told of rows that do) shows stale data or
 * worse, and callers count them differently.
 *
 * Life cycle: a child of its view (deleted with it unless deleted before); owns its
 * items. Thread: GUI thread only.
 */
#ifndef JIVTABLEMODEL_H
#define JIVTABLEMODEL_H

#include "platform/widgets/jivwidgetsglobal.h"
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class JivModelItem;
class QAbstractItemView;

class JIVWIDGETS_EXPORT JivTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit JivTableModel(QAbstractItemView* view);
    ~JivTableModel() override;

    QStringList headerTitles() const { return _titles; }
    void setHeaderTitles(const QStringList& titles);

    void insertRow(const QList<JivModelItem*>& items);
    void beginInsertRows(int first, int last);
    void endInsertRows();
    // The item of a cell, or null.
    JivModelItem* item(int row, int column) const;
    bool setData(int row, int column, const QVariant& value, int role);
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    void appendRows(QList<QList<JivModelItem*>>& rows);
    void widen(int columns);

    QList<QList<JivModelItem*>> _rows;
    QList<QList<JivModelItem*>> _pending;
    QStringList _titles;
    int _columns = 0;
    bool _inserting = false;
};

#endif // JIVTABLEMODEL_H
