/*
 * Equips a table view with the zoom object and the row number header, and paints a text when no
 * row can be seen. Painting just reads the flag that checkRowVisibilities() leaves, so an owner
 * has to call it after hiding or showing rows.
 */
#include "ui/widgets/tarntableview.h"

#include "ui/widgets/tarnrownumberheader.h"
#include "ui/widgets/tarntablezoom.h"

TarnTableView::TarnTableView(QWidget* parent)
    : QTableView(parent), _zoom(new TarnTableZoom(this, TarnTableZoom::UniformRows))
{
    // The zoom object already exists here, but it looks the vertical header up at each fitting and
    // so works on this one.
    setVerticalHeader(new TarnRowNumberHeader(this));
}

TarnTableView::~TarnTableView() = default;

void TarnTableView::checkRowVisibilities()
{
    if (!model())
        return;
    const int rows = model()->rowCount();
    int row = 0;
    // Stops at the first visible row; the scan is long just when many leading rows are hidden.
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
    QTableView::paintEvent(event);
    if (model() && model()->rowCount() > 0 && !_bNoVisibleRow)
        return;
    _zoom->drawEmptyText(_bNoVisibleRow ? tr("No data to display with selected filters.") : tr("No data to display."));
}
