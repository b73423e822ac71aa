/*
 * Changes a table's font, icon size and row heights together, and links its auto-scroll bar to the
 * outside. zoomIn(), zoomOut() and fitToView() choose a size and pass it to setZoomSize(), which
 * ends in fitRows(). In uniform mode the height is computed from the view's settings and its
 * column delegates, without looking at a row.
 */
#include "ui/widgets/tarntablezoom.h"

#include "gui/toolkit/tarnscrollbar.h"
#include "ui/widgets/tarncolumnfitter.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace {

// The height a row of one line of text beside an icon of the view's icon size takes,
// as the view's delegate measures its cells, and its grid line.
int uniformRowHeight(const QTableView* view)
{
    // Filled by hand because no cell is involved, so the height can be measured while the model is
    // still empty.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.decorationSize = view->iconSize();
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    // Stands for any single line of text; just the resulting height is used.
    option.text = QStringLiteral("0");
    int height = view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).height();
    // A column whose delegate asks for more (the product code's editor) sets the height.
    const int columns = view->model() ? view->model()->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        // Null for a column without a delegate of its own. Those that exist are asked with an
        // invalid index, so their sizeHint() must manage without a cell.
        if (const QAbstractItemDelegate* delegate = view->itemDelegateForColumn(column))
            height = qMax(height, delegate->sizeHint(option, QModelIndex()).height());
    }
    // With a grid, a measured 20 becomes 21; if the header's minimum were 24, the row would get
    // 24.
    return qMax(height + (view->showGrid() ? 1 : 0), view->verticalHeader()->minimumSectionSize());
}

} // namespace

TarnTableZoom::TarnTableZoom(QTableView* table, RowHeights rows)
    : QObject(table), _table(table), _scrollBar(new TarnScrollBar), _rows(rows)
{
    new TarnColumnFitter(table);
    QFont font = table->font();
    font.setPixelSize(standardSize);
    table->setFont(font);
    table->setVerticalScrollBar(_scrollBar);
    // Switched on before the connection is made, so the starting state is not relayed as a change.
    _scrollBar->setAutoScrollState(true);
    connect(_scrollBar, &TarnScrollBar::autoScrollStateChanged, this, &TarnTableZoom::autoScrollStateChanged);
}

bool TarnTableZoom::autoScrollState() const
{
    return _scrollBar->autoScrollState();
}

int TarnTableZoom::zoomSize() const
{
    return QFontInfo(_table->font()).pixelSize();
}

void TarnTableZoom::setZoomSize(int size)
{
    _table->setIconSize(QSize(size, size));
    QFont font = _table->font();
    font.setPixelSize(size);
    _table->setFont(font);
    // Comes last because the row height is measured from the icon size and font set above.
    fitRows();
}

void TarnTableZoom::fitRows()
{
    if (_rows == UniformRows)
        _table->verticalHeader()->setDefaultSectionSize(uniformRowHeight(_table));
    else
        _table->resizeRowsToContents();
}

void TarnTableZoom::zoomIn()
{
    // At 30 the next size would be 31 and nothing happens. After setZoomSize(40), zoomIn() does
    // nothing either, while zoomOut() still goes to 39.
    const int next = zoomSize() + 1;
    if (next <= largestSize)
        setZoomSize(next);
}

void TarnTableZoom::zoomOut()
{
    const int next = zoomSize() - 1;
    if (next >= smallestSize)
        setZoomSize(next);
}

void TarnTableZoom::fitToView()
{
    // Skips measuring the rows again when the size is already the standard one.
    if (zoomSize() != standardSize)
        setZoomSize(standardSize);
}

void TarnTableZoom::setAutoScrollState(bool state)
{
    _scrollBar->setAutoScrollState(state);
    // Switching on is announced by the bar alone. Receivers must bear hearing false twice, once
    // relayed from the bar and once from here.
    if (!state)
        emit autoScrollStateChanged(false);
}

void TarnTableZoom::drawEmptyText(const QString& text) const
{
    // Qt allows painting on a widget just during its paint event, so call this from the table's
    // paintEvent(), after the base class has drawn, or the text would be painted over.
    QPainter painter(_table->viewport());
    painter.setFont(_table->font());
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, _table->width(), _table->height()), Qt::AlignCenter, text);
}
