/*
 * TarnTableZoom: what the plug-in's two table classes (TarnTableView on a table model,
 * TarnTableWidget with its own items) share: the columns fitted to the view, the font
 * zoom in fixed pixel steps, the auto-scroll bar they install, and the text drawn over an
 * empty table.
 *
 * Zoom works on pixel sizes. A default font on Linux is sized in points (its pixelSize()
 * is -1), so prepare() gives the view a 15 pixel font first, and the current size is
 * read through QFontInfo, which always reports pixels. Every applied size m sets the
 * icon size to m x m (class icons grow with the text), the font, and the row heights.
 *
 * Row heights: a table whose rows may hold cell widgets (the product table's code
 * editor) measures every row by its contents. A table whose rows are all alike, one
 * line of text and perhaps an icon (the defect table), gets one height for every row,
 * measured once from the font and the icon size and kept as the height of the rows that
 * come later: measuring 100,000 rows one by one would hold the GUI thread for seconds.
 *
 * Thread: GUI thread only; the functions keep no state of their own.
 */
#ifndef TARNTABLEZOOM_H
#define TARNTABLEZOOM_H

#include <QString>

class QTableView;
class TarnScrollBar;

namespace TarnTableZoom {

// The size a fresh table starts with and fitToView() returns to.
constexpr int standardSize = 15;
constexpr int largestSize = 30;
constexpr int smallestSize = 5;

enum RowHeights { RowsToContents, UniformRows };

// Fits the columns to the view (TarnColumnFitter), gives the view its standard pixel font
// and installs a new auto-scroll bar (owned by the view, auto scroll on), which it returns.
TarnScrollBar* prepare(QTableView* view);

int size(const QTableView* view);
// Applies size as it stands, without bounds.
void apply(QTableView* view, int size, RowHeights rows = RowsToContents);
// One step up or down, or back to the standard size; nothing beyond the bounds.
void zoomIn(QTableView* view, RowHeights rows = RowsToContents);
void zoomOut(QTableView* view, RowHeights rows = RowsToContents);
void fitToView(QTableView* view, RowHeights rows = RowsToContents);

// Draws text centred over the view's viewport, in the view's font and black.
void drawEmptyText(QTableView* view, const QString& text);

} // namespace TarnTableZoom

#endif // TARNTABLEZOOM_H
