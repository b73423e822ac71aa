/*
 * Holds rows of owned item pointers and brackets each structural change with Qt's begin and end
 * calls, so that attached views keep in step. New rows go through appendRows(), either at once or,
 * during a bulk insertion, from _pending when endInsertRows() runs. Columns grow through
 * insertColumns(), which pads the existing rows with null, so each row in _rows has exactly
 * _columns entries and item() needs just one bounds check.
 */
#include "platform/widgets/jivtablemodel.h"
#include "platform/widgets/jivmodelitem.h"
#include <QAbstractItemView>

JivTableModel::JivTableModel(QAbstractItemView* view) : QAbstractTableModel(view)
{
    if (view)
        view->setModel(this);
}

JivTableModel::~JivTableModel()
{
    // Rows collected but not yet announced are owned too, so a bulk insertion left open is freed
    // as well.
    for (const QList<JivModelItem*>& row : _rows + _pending)
        qDeleteAll(row);
}

void JivTableModel::setHeaderTitles(const QStringList& titles)
{
    _titles = titles;
    // Titles can add columns but not remove them: with 3 columns, 5 titles insert columns 3 and 4,
    // while 2 titles leave column 2 without one.
    widen(int(titles.size()));
    if (_columns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, _columns - 1);
}

void JivTableModel::insertRow(const QList<JivModelItem*>& items)
{
    QList<QList<JivModelItem*>> rows{items};
    if (_inserting)
        _pending.append(items);
    else
        appendRows(rows);
}

void JivTableModel::beginInsertRows(int, int)
{
    _inserting = true;
}

void JivTableModel::endInsertRows()
{
    _inserting = false;
    appendRows(_pending);
}

void JivTableModel::appendRows(QList<QList<JivModelItem*>>& rows)
{
    if (rows.isEmpty())
        return;
    int widest = 0;
    for (const QList<JivModelItem*>& row : rows)
        widest = qMax(widest, int(row.size()));
    // Columns are announced before the row insertion begins, so the two changes do not nest and
    // the new rows can be padded to the final width.
    widen(widest);
    // The qualified call reaches Qt's method, which the two-argument one here hides. With 2 rows
    // present and 3 to add, it announces rows 2 to 4.
    QAbstractTableModel::beginInsertRows(QModelIndex(), int(_rows.size()), int(_rows.size() + rows.size()) - 1);
    for (QList<JivModelItem*>& row : rows) {
        row.resize(_columns, nullptr);
        _rows.append(row);
    }
    // The list may be _pending, whose rows would otherwise be added again by the next bulk
    // insertion.
    rows.clear();
    QAbstractTableModel::endInsertRows();
}

void JivTableModel::widen(int columns)
{
    if (columns > _columns)
        insertColumns(_columns, columns - _columns);
}

JivModelItem* JivTableModel::item(int row, int column) const
{
    if (row < 0 || row >= _rows.size() || column < 0 || column >= _columns)
        return nullptr;
    return _rows[row][column];
}

bool JivTableModel::setData(int row, int column, const QVariant& value, int role)
{
    if (row < 0 || row >= _rows.size() || column < 0 || column >= _columns)
        return false;
    // A reference into the row, so an item created for an empty cell is stored in the table, which
    // then owns it.
    JivModelItem*& cell = _rows[row][column];
    if (!cell)
        cell = new JivModelItem();
    cell->setData(value, role);
    const QModelIndex changed = this->index(row, column);
    emit dataChanged(changed, changed, {role});
    return true;
}

void JivTableModel::clear()
{
    beginResetModel();
    for (const QList<JivModelItem*>& row : _rows)
        qDeleteAll(row);
    _rows.clear();
    endResetModel();
}

int JivTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

int JivTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : _columns;
}

QVariant JivTableModel::data(const QModelIndex& index, int role) const
{
    const JivModelItem* cell = item(index.row(), index.column());
    return cell ? cell->data(role) : QVariant();
}

bool JivTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    return index.isValid() && setData(index.row(), index.column(), value, role);
}

QVariant JivTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < _titles.size())
        return _titles[section];
    // Columns beyond the titles fall back to Qt's default header, the section number counted from
    // 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags JivTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool JivTableModel::insertColumns(int column, int count, const QModelIndex& parent)
{
    if (parent.isValid() || column < 0 || column > _columns || count <= 0)
        return false;
    beginInsertColumns(QModelIndex(), column, column + count - 1);
    for (QList<JivModelItem*>& row : _rows)
        row.insert(column, count, nullptr);
    _columns += count;
    endInsertColumns();
    return true;
}

bool JivTableModel::removeColumns(int column, int count, const QModelIndex& parent)
{
    if (parent.isValid() || column < 0 || count <= 0 || column + count > _columns)
        return false;
    beginRemoveColumns(QModelIndex(), column, column + count - 1);
    for (QList<JivModelItem*>& row : _rows) {
        // Empty cells need no check, as deleting null does nothing.
        qDeleteAll(row.mid(column, count));
        row.remove(column, count);
    }
    _columns -= count;
    endRemoveColumns();
    return true;
}

bool JivTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > _rows.size())
        return false;
    QAbstractTableModel::beginRemoveRows(QModelIndex(), row, row + count - 1);
    // Items are freed while their rows are still in the list, since remove() drops just the
    // pointers.
    for (int i = row; i < row + count; ++i)
        qDeleteAll(_rows[i]);
    _rows.remove(row, count);
    QAbstractTableModel::endRemoveRows();
    return true;
}
