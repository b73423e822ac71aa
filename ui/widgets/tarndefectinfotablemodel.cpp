/*
 * Turns row numbers into defects by stepping iterators, and defects into texts, icons and colours
 * at the moment a view asks. The row count is stored, not derived, so it stays what the views were
 * told until setProduct(), catchUp(), sync() or clear() changes it between a begin and an end
 * call. Rows are counted forward from the first iterator, or back from the last once the first
 * row's defect was released. Every change that can shift row numbers also drops the cursor, which
 * data() shares among all cells.
 */
#include "ui/widgets/tarndefectinfotablemodel.h"

#include "gui/application/tarnclasscatalogue.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "core/tarnunits.h"

#include <QBrush>
#include <QPixmap>
#include <QRegularExpression>

namespace {

// The first entry of a string list role, or an empty text.
QString firstString(const TarnImageObservation* defect, int role)
{
    // The type is checked before the conversion, so a missing or differently typed value reads as
    // an empty text.
    const JivVariant value = defect->data(role);
    if (value.type() != JivVariant::StringList)
        return QString();
    const QStringList list = value.value<QStringList>();
    return list.isEmpty() ? QString() : list.first();
}

double doubleOrZero(const TarnImageObservation* defect, int role)
{
    const JivVariant value = defect->data(role);
    return value.type() == JivVariant::Double ? value.value<double>() : 0.0;
}

// Channel numbers joined by ", " as the class catalogue writes them.
bool isChannelList(const QString& text)
{
    // Static, so the expression is compiled once and not per cell. "1, 12" matches; an empty text,
    // "1,12" without the blank and any wording do not.
    static const QRegularExpression channels(QStringLiteral("\\A[0-9]+(, [0-9]+)*\\z"));
    return channels.match(text).hasMatch();
}

const QBrush notAcknowledgedText(QColor(0xbb, 0x00, 0x00));
const QBrush acknowledgedText(QColor(0x00, 0xbb, 0x00));

} // namespace

TarnDefectInfoTableModel::TarnDefectInfoTableModel(QObject* parent) : QAbstractTableModel(parent) {}

TarnDefectInfoTableModel::~TarnDefectInfoTableModel() = default;

void TarnDefectInfoTableModel::setHeaderTitles(const QStringList& titles)
{
    _titles = titles;
    // Besides repainting the header, this signal makes a TarnColumnFitter that watches the model
    // fit the columns to the new titles.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void TarnDefectInfoTableModel::setFallbackTexts(const QString& undefinedClass, const QString& noOutput)
{
    _undefinedClass = undefinedClass;
    _noOutput = noOutput;
    // A language change: the cells that show them, and the acknowledgement texts.
    if (_rows > 0)
        emit dataChanged(index(0, 0), index(_rows - 1, ColumnCount - 1), {Qt::DisplayRole});
}

void TarnDefectInfoTableModel::setOutputAcknowledgement(TarnOutputAcknowledgement* acknowledgement)
{
    _acknowledgement = acknowledgement;
    // All states may differ under another source, so the whole column is announced.
    acknowledgementStatesChanged();
}

Tarn::AcknowledgementState TarnDefectInfoTableModel::acknowledgementState(const TarnDefectIterator& it) const
{
    return _acknowledgement ? _acknowledgement->state(it) : Tarn::AcknowledgementNotRequired;
}

int TarnDefectInfoTableModel::span(const TarnDefectIterator& first, const TarnDefectIterator& last)
{
    if (!first.isValid() || !last.isValid())
        return 0;
    // Both ends count: the same defect twice gives 0 + 1 = 1, and a last one three places after
    // the first gives 4. A last one before the first gives 0, never a negative count.
    return qMax(0, last.impl()->diff(first.impl()) + 1);
}

void TarnDefectInfoTableModel::setProduct(TarnAbstractObservationModel* source, Tarn::ProductId id)
{
    beginResetModel();
    _source = source;
    _productId = id;
    // The cursor belongs to the old product; kept, it would make seekRow() step through the wrong
    // defects.
    _cursor = TarnDefectIterator();
    _cursorRow = -1;
    _first = source ? source->firstDefect(id) : TarnDefectIterator();
    _last = _first.isValid() ? source->lastDefect(id) : TarnDefectIterator();
    _rows = span(_first, _last);
    // No half-set pair of iterators stays behind when there is nothing to show.
    if (_rows == 0) {
        _first = TarnDefectIterator();
        _last = TarnDefectIterator();
    }
    endResetModel();
}

int TarnDefectInfoTableModel::catchUp()
{
    if (!_source || _productId == Tarn::invalidProductId)
        return 0;
    // With rows 0 to 9 and three newer defects, the span from the last row to the end is 4; less
    // the last row itself, which is already shown, 3 are added as rows 10 to 12.
    const TarnDefectIterator end = _source->lastDefect(_productId);
    // With no row, or once every row's defect was released, whatever the product holds
    // comes after the rows.
    const bool after = _rows > 0 && _last.isValid();
    const TarnDefectIterator start = after ? _last : _source->firstDefect(_productId);
    const int added = span(start, end) - (after ? 1 : 0);
    if (added <= 0)
        return 0;
    beginInsertRows(QModelIndex(), _rows, _rows + added - 1);
    // Set only for an empty table. If released rows still stand in front, the first iterator stays
    // invalid, which tells defect() to count from the end and sync() to remove them. Five released
    // rows plus three new ones make 8 rows; row 5 is then the last defect less 2, the first new
    // one.
    if (_rows == 0)
        _first = start;
    _last = end;
    _rows += added;
    endInsertRows();
    return added;
}

bool TarnDefectInfoTableModel::sync()
{
    if (_rows == 0)
        return false;
    if (_first.isValid()) {
        // The first row's defect is there, so are those after it (the observation model
        // releases from the front); fetched defects between them change the count.
        const int rows = span(_first, _last);
        // An invalid last iterator would give a span of 0, so the rows are left alone in that
        // case.
        if (rows == _rows || !_last.isValid())
            return false;
        beginResetModel();
        _rows = rows;
        _cursor = TarnDefectIterator();
        _cursorRow = -1;
        endResetModel();
        return true;
    }
    // If the source was deleted or the last row's defect went too, the head stays invalid, the
    // span is 0 and all rows are removed below.
    const TarnDefectIterator head =
        _source && _last.isValid() ? _source->firstDefect(_productId) : TarnDefectIterator();
    const int kept = span(head, _last);
    if (kept >= _rows) {
        // Released and fetched back in one go: the rows are read afresh.
        beginResetModel();
        _first = head;
        _rows = kept;
        _cursor = TarnDefectIterator();
        _cursorRow = -1;
        endResetModel();
        return true;
    }
    // The released rows are the leading ones: of 10 rows with 7 kept, rows 0 to 2 go. The range is
    // announced before the count changes, as Qt requires.
    beginRemoveRows(QModelIndex(), 0, _rows - kept - 1);
    _rows = kept;
    _first = kept > 0 ? head : TarnDefectIterator();
    if (kept == 0)
        _last = TarnDefectIterator();
    // The remaining rows have moved up, so the cursor's row number no longer fits its defect: what
    // was row 5 is row 2 after three rows went.
    _cursor = TarnDefectIterator();
    _cursorRow = -1;
    endRemoveRows();
    return true;
}

void TarnDefectInfoTableModel::clear()
{
    // Titles, fallback texts, acknowledgement source and cached icons are kept for the next
    // product.
    beginResetModel();
    _source = nullptr;
    _productId = Tarn::invalidProductId;
    _first = TarnDefectIterator();
    _last = TarnDefectIterator();
    _cursor = TarnDefectIterator();
    _cursorRow = -1;
    _rows = 0;
    endResetModel();
}

TarnDefectIterator TarnDefectInfoTableModel::defect(int row) const
{
    if (row < 0 || row >= _rows)
        return TarnDefectIterator();
    // Counting from the first row is preferred; without it the last row serves as the anchor. With
    // 10 rows, row 7 is the last defect less 2.
    if (_first.isValid())
        return _first + row;
    if (_last.isValid())
        return _last - (_rows - 1 - row);
    return TarnDefectIterator();
}

// The returned reference is the shared cursor itself: the next call moves it, so copy it to keep a
// position. The row is not checked against the count when the cursor steps; data() does that
// beforehand.
const TarnDefectIterator& TarnDefectInfoTableModel::seekRow(int row) const
{
    // A view asks for the cells of neighbouring rows in turn: the cursor steps there in
    // place instead of a new iterator being made per cell. A cursor whose defect was
    // released stands before the product and would step from its start: it starts again.
    if (_cursorRow >= 0 && _cursor.isValid())
        _cursor += row - _cursorRow;
    else
        _cursor = defect(row);
    // An invalid cursor gets row -1, so the next call starts again from defect(). From row 4, a
    // request for row 6 steps by 2 and one for row 3 by -1.
    _cursorRow = _cursor.isValid() ? row : -1;
    return _cursor;
}

void TarnDefectInfoTableModel::acknowledgementStatesChanged()
{
    // These are the two roles data() answers for this column.
    if (_rows > 0)
        emit dataChanged(index(0, AcknowledgementColumn), index(_rows - 1, AcknowledgementColumn),
                         {Qt::DisplayRole, Qt::ForegroundRole});
}

int TarnDefectInfoTableModel::rowCount(const QModelIndex& parent) const
{
    // Table cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : _rows;
}

int TarnDefectInfoTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TarnDefectInfoTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _rows || index.column() >= ColumnCount)
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        const TarnDefectIterator& it = seekRow(index.row());
        if (column == AcknowledgementColumn)
            return TarnGui::acknowledgementText(acknowledgementState(it));
        const TarnImageObservation* defect = it.operator->();
        // A null defect means the row's defect was released and sync() has not yet removed the
        // row; the cell stays blank.
        return defect ? displayText(defect, column) : QVariant();
    }
    case Qt::DecorationRole: {
        if (column != ClassColumn)
            return QVariant();
        const TarnImageObservation* defect = seekRow(index.row()).operator->();
        return defect ? QVariant(classIcon(defect)) : QVariant();
    }
    case Qt::ForegroundRole:
        if (column == AcknowledgementColumn) {
            switch (acknowledgementState(seekRow(index.row()))) {
            case Tarn::NotAcknowledged:
                return notAcknowledgedText;
            case Tarn::Acknowledged:
                return acknowledgedText;
            // Leaves the switch for the empty value below, so the view uses its normal text
            // colour.
            case Tarn::AcknowledgementNotRequired:
                break;
            }
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TarnDefectInfoTableModel::displayText(const TarnImageObservation* defect, int column) const
{
    switch (column) {
    case ClassColumn: {
        // A defect without classes holds "Undefined" in the language of its arrival; the
        // fallback text says it in the current one.
        if (TarnClassCatalogue::isDecoratedUnclassified(*defect))
            return _undefinedClass;
        // Only the first class name is shown, and classIcon() likewise takes the first colour.
        const QString name = firstString(defect, Tarn::DefectClassNamesRole);
        return name.isEmpty() ? _undefinedClass : name;
    }
    case TimeColumn:
        return Tarn::dateTimeToString(defect->time());
    case XColumn:
        return Tarn::lengthToString(defect->mmX(), -1);
    case YColumn:
        return Tarn::lengthToString(defect->mmY(), -1);
    case AreaColumn:
        // A missing or non-double area is shown as zero, as is the diameter below.
        return Tarn::areaToString(doubleOrZero(defect, Tarn::DefectAreaRole));
    case DiameterColumn:
        return Tarn::lengthToString(doubleOrZero(defect, Tarn::DefectDiameterRole), -1);
    case OutputColumn: {
        // The channels are stored as numbers; without any the defect holds "No output" in
        // the language of its arrival, which is shown in the current one instead.
        const JivVariant outputs = defect->data(Tarn::DefectOutputsTextRole);
        const QString text = outputs.type() == JivVariant::String ? outputs.value<QString>() : QString();
        // Anything that is not a channel list, a missing value included, shows the fallback text.
        return isChannelList(text) ? text : _noOutput;
    }
    default:
        return QVariant();
    }
}

QIcon TarnDefectInfoTableModel::classIcon(const TarnImageObservation* defect) const
{
    QString color = firstString(defect, Tarn::DefectClassColorsRole);
    // Defects without a colour share one grey icon, cached under this key like any other colour.
    if (color.isEmpty())
        color = QStringLiteral("#777");
    auto found = _icons.constFind(color);
    if (found != _icons.constEnd())
        return *found;
    QPixmap square(15, 15);
    square.fill(QColor::fromString(color));
    return *_icons.insert(color, QIcon(square));
}

QVariant TarnDefectInfoTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections without a title fall through to the base class, which numbers them from 1.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < _titles.size())
        return _titles.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TarnDefectInfoTableModel::flags(const QModelIndex& index) const
{
    // Cells can be selected but not edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
