/*
 * Sets up a table view for zooming and changes its size, with the view's own font as the only
 * record of the current size. prepare() comes first, since it gives the font its pixel size; the
 * step functions then read that size, check the bound they move towards and leave the work to
 * apply().
 */
#include "ui/tarntablezoom.h"

#include "gui/tarnscrollbar.h"
#include "ui/tarncolumnfitter.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace TarnTableZoom {

namespace {

// The height a row of one line of text beside an icon of the view's icon size takes,
// as the view's delegate measures its cells, and its grid line.
int uniformRowHeight(const QTableView* view)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.decorationSize = view->iconSize();
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.text = QStringLiteral("0");
    const int height = view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).height();
    // One pixel is added for the grid line if it is drawn, and the header's minimum section size
    // is the floor, so small fonts do not give rows below it.
    return qMax(height + (view->showGrid() ? 1 : 0), view->verticalHeader()->minimumSectionSize());
}

} // namespace

TarnScrollBar* prepare(QTableView* view)
{
    new TarnColumnFitter(view);
    QFont font = view->font();
    font.setPixelSize(standardSize);
    view->setFont(font);
    auto* bar = new TarnScrollBar;
    // The view takes ownership of the bar, so the returned pointer is valid only as long as the
    // view keeps this bar.
    view->setVerticalScrollBar(bar);
    bar->setAutoScrollState(true);
    return bar;
}

int size(const QTableView* view)
{
    return QFontInfo(view->font()).pixelSize();
}

void apply(QTableView* view, int size, RowHeights rows)
{
    // Icon size and font are both set before the row heights, because uniformRowHeight() reads
    // them back from the view.
    view->setIconSize(QSize(size, size));
    QFont font = view->font();
    font.setPixelSize(size);
    view->setFont(font);
    if (rows == UniformRows)
        view->verticalHeader()->setDefaultSectionSize(uniformRowHeight(view));
    else
        view->resizeRowsToContents();
}

void zoomIn(QTableView* view, RowHeights rows)
{
    const int next = size(view) + 1;
    // Only the upper bound is checked: at 30 nothing happens, while a size of 3 set through
    // apply() steps to 4.
    if (next <= largestSize)
        apply(view, next, rows);
}

void zoomOut(QTableView* view, RowHeights rows)
{
    const int next = size(view) - 1;
    if (next >= smallestSize)
        apply(view, next, rows);
}

void fitToView(QTableView* view, RowHeights rows)
{
    if (size(view) != standardSize)
        apply(view, standardSize, rows);
}

void drawEmptyText(QTableView* view, const QString& text)
{
    // Painting on the viewport is allowed only while it handles a paint event, so this has to be
    // called from the view's paintEvent().
    QPainter painter(view->viewport());
    painter.setFont(view->font());
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, view->width(), view->height()), Qt::AlignCenter, text);
}

} // namespace TarnTableZoom
