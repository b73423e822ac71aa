/*
 * Serves the product table's cells from a list of rows, each a product iterator with its own code
 * text. Structural changes go through the begin/end calls, so views keep their selection and open
 * editors in step with the list. Cell texts are formatted on request in displayText(), which
 * checks that the product still exists before reading it. setCode() and refresh() only store row
 * state and tell the views what to read again.
 */
#include "ui/widgets/tarnproducttablemodel.h"

#include "core/tarnproductid.h"
#include "core/tarnunits.h"

#include <QBrush>

namespace {

const QBrush placeholderForeground(QColor(0x88, 0x88, 0x88));

} // namespace

TarnProductTableModel::TarnProductTableModel(QObject* parent) : QAbstractTableModel(parent) {}

TarnProductTableModel::~TarnProductTableModel() = default;

void TarnProductTableModel::setHeaderTitles(const QStringList& titles)
{
    _titles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void TarnProductTableModel::setPlaceholderText(const QString& text)
{
    _placeholder = text;
}

void TarnProductTableModel::reload(TarnAbstractObservationModel* source)
{
    beginResetModel();
    _source = source;
    _rows.clear();
    // Codes are copied here, so a reload replaces the codes typed into the old rows.
    if (source)
        for (TarnProductIterator it = source->firstProduct(); it.isValid(); ++it)
            _rows.append({it, it->productCode(), false});
    endResetModel();
}

void TarnProductTableModel::appendProduct(const TarnProductIterator& it)
{
    const int row = int(_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    // An invalid iterator still gets a row, with an empty code; the next removeReleased() takes it
    // out.
    _rows.append({it, it.isValid() ? it->productCode() : QString(), false});
    endInsertRows();
}

bool TarnProductTableModel::removeReleased()
{
    bool removed = false;
    // Works from the bottom up, so a removal never shifts rows still to be checked. With rows 1, 2
    // and 4 of 0 to 5 gone, it removes 4 to 4, then 1 to 2, and ends at row 0.
    int last = int(_rows.size()) - 1;
    while (last >= 0) {
        if (_rows.at(last).product.isValid()) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !_rows.at(first - 1).product.isValid())
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        _rows.remove(first, last - first + 1);
        endRemoveRows();
        removed = true;
        last = first - 1;
    }
    return removed;
}

TarnProductIterator TarnProductTableModel::product(int row) const
{
    // Rows out of range are allowed: callers pass rowCount() - 1, which is -1 for an empty table,
    // and get an invalid iterator.
    return row >= 0 && row < _rows.size() ? _rows.at(row).product : TarnProductIterator();
}

QString TarnProductTableModel::code(int row) const
{
    return row >= 0 && row < _rows.size() ? _rows.at(row).code : QString();
}

void TarnProductTableModel::setCode(int row, const QString& code)
{
    if (row < 0 || row >= _rows.size())
        return;
    _rows[row].code = code;
    const QModelIndex cell = index(row, ProductCodeColumn);
    // The foreground role is included because a change between empty and set also switches between
    // the grey and the normal colour.
    emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole, Qt::ForegroundRole});
}

void TarnProductTableModel::refresh(int row)
{
    if (row < 0 || row >= _rows.size())
        return;
    _rows[row].lengthShown = true;
    // One range covers columns 1 to 3, end time to defect count; it relies on their being
    // neighbours in Column.
    emit dataChanged(index(row, EndTimeColumn), index(row, DefectCountColumn), {Qt::DisplayRole});
}

int TarnProductTableModel::shownDefectCount(const TarnProductIterator& it) const
{
    // A finished product's own count is final. Without a source there is nothing to compare with,
    // so the descriptor's count is used as well.
    if (it->isFinished() || !_source)
        return it->defectCount();
    return qMax(it->defectCount(), _source->defectCount(it->productId()));
}

int TarnProductTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

int TarnProductTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TarnProductTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size() || index.column() >= ColumnCount)
        return QVariant();
    const Row& row = _rows.at(index.row());
    const bool code = index.column() == ProductCodeColumn;
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, index.column());
    case Qt::EditRole:
        // The editor starts from this role, so the placeholder never becomes text to edit.
        return code ? QVariant(row.code) : QVariant();
    case Qt::ForegroundRole:
        // The placeholder is grey; every text of the row's own in the view's colour.
        return code && row.code.isEmpty() && !_placeholder.isEmpty() ? QVariant(placeholderForeground) : QVariant();
    default:
        return QVariant();
    }
}

QVariant TarnProductTableModel::displayText(const Row& row, int column) const
{
    // The code is answered before the product is checked, so it stays readable even when the
    // product has gone.
    if (column == ProductCodeColumn)
        return row.code.isEmpty() ? _placeholder : row.code;
    // A row whose product went reads empty until the owner removes it.
    const TarnProductIterator& it = row.product;
    if (!it.isValid())
        return QString();
    switch (column) {
    case StartTimeColumn:
        return Tarn::dateTimeToString(it->time());
    case EndTimeColumn:
        return Tarn::dateTimeToString(it->endTime());
    case LengthColumn:
        return row.lengthShown || it->isFinished() ? Tarn::lengthToString(it->length(), -1) : QString();
    case DefectCountColumn:
        // The L groups digits by the default locale: 12345 reads "12,345" in US English.
        return QStringLiteral("%L1").arg(shownDefectCount(it));
    default:
        return QVariant();
    }
}

QVariant TarnProductTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < _titles.size())
        return _titles.at(section);
    // Sections without a title fall back to the base class, which numbers them from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TarnProductTableModel::flags(const QModelIndex& index) const
{
    // Without ItemIsEditable the view's edit triggers open nothing; the table widget opens the
    // code editor itself.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
