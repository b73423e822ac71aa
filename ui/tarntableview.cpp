/*
 * A table view that leaves zooming, its scroll bar and the text for an empty table to
 * TarnTableZoom, with each zoom change asking for uniform rows. The scroll bar from prepare()
 * holds the auto-scroll state, and its changes are passed on as this view's own signal.
 */
#include "ui/tarntableview.h"

#include "ui/tarntablezoom.h"
#include "gui/tarnscrollbar.h"

TarnTableView::TarnTableView(QWidget* parent) : QTableView(parent), _pScrollBar(TarnTableZoom::prepare(this))
{
    connect(_pScrollBar, &TarnScrollBar::autoScrollStateChanged, this, &TarnTableView::autoScrollStateChanged);
}

TarnTableView::~TarnTableView() = default;

bool TarnTableView::autoScrollState() const
{
    return _pScrollBar->autoScrollState();
}

int TarnTableView::zoomSize() const
{
    return TarnTableZoom::size(this);
}

void TarnTableView::setZoomSize(int size)
{
    TarnTableZoom::apply(this, size, TarnTableZoom::UniformRows);
}

void TarnTableView::zoomIn()
{
    TarnTableZoom::zoomIn(this, TarnTableZoom::UniformRows);
}

void TarnTableView::zoomOut()
{
    TarnTableZoom::zoomOut(this, TarnTableZoom::UniformRows);
}

void TarnTableView::fitToView()
{
    TarnTableZoom::fitToView(this, TarnTableZoom::UniformRows);
}

void TarnTableView::setAutoScrollState(bool state)
{
    _pScrollBar->setAutoScrollState(state);
    if (!state)
        emit autoScrollStateChanged(false);
}

// Must be called after rows are hidden or shown, since paintEvent() relies on the stored result.
// The scan stops at the first visible row, and a repaint is requested only when the answer has
// changed.
void TarnTableView::checkRowVisibilities()
{
    if (!model())
        return;
    const int rows = model()->rowCount();
    int row = 0;
    while (row < rows && isRowHidden(row))
        ++row;
    const bool noVisibleRow = row == rows;
    if (noVisibleRow != _bNoVisibleRow) {
        _bNoVisibleRow = noVisibleRow;
        viewport()->update();
    }
}

void TarnTableView::paintEvent(QPaintEvent* event)
{
    // The table is painted first so that the message lies on top.
    QTableView::paintEvent(event);
    if (model() && model()->rowCount() > 0 && !_bNoVisibleRow)
        return;
    TarnTableZoom::drawEmptyText(this, _bNoVisibleRow ? tr("No data to display with selected filters.")
                                                      : tr("No data to display."));
}
