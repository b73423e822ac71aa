/*
 * TarnTableZoom: what the plug-in's two table classes (TarnTableView on a table model,
 * TarnTableWidget with its own items) share, as an object each table owns: the font zoom
 * in fixed pixel steps, the auto-scroll bar it installs on the table, the table's columns
 * fitted to it (TarnColumnFitter), and the text drawn over an empty table. Its owners
 * hand it out (zoom()), so that tool bars and panels connect to one set of slots and one
 * signal whichever table it is.
 *
 * Zoom works on pixel sizes. A default font on Linux is sized in points (its pixelSize()
 * is -1), so the constructor gives the table a 15 pixel font first, and the current size
 * is read through QFontInfo, which always reports pixels. Every applied size m sets the
 * icon size to m x m (class icons grow with the text), the font, and the row heights.
 *
 * Row heights: a small item table measures every row by its contents. A table whose
 * rows are all alike, one line of text and perhaps an icon (the defect table), or a cell
 * editor whose column delegate answers its height (the product table's code editor),
 * gets one height for every row, the tallest of those, measured once from the font and
 * the icon size and kept as the height of the rows that come later: measuring 100,000
 * rows one by one would hold the GUI thread for seconds, and rows that changed height
 * when an editor opens would move the row under a click between press and release.
 *
 * Auto scroll: on at construction; the bar's changes are relayed as
 * autoScrollStateChanged. setAutoScrollState(false) is always announced by the object
 * itself, whatever the bar did, so an owner hears of it even while the bar is hidden.
 *
 * Life cycle: made by its table in the table's constructor, a child of it. Thread: GUI
 * thread only.
 */
#ifndef TARNTABLEZOOM_H
#define TARNTABLEZOOM_H

#include <QObject>
#include <QString>

class QTableView;
class TarnScrollBar;

class TarnTableZoom : public QObject
{
    Q_OBJECT

public:
    // The size a fresh table starts with and fitToView() returns to.
    static constexpr int standardSize = 15;
    static constexpr int largestSize = 30;
    static constexpr int smallestSize = 5;

    enum RowHeights { RowsToContents, UniformRows };

    // Fits the table's columns to it (TarnColumnFitter), gives it the standard pixel font and
    // installs a new auto-scroll bar (owned by the table, auto scroll on).
    explicit TarnTableZoom(QTableView* table, RowHeights rows = RowsToContents);

    RowHeights rowHeights() const { return _rows; }
    // How the next zoom steps size the rows.
    void setRowHeights(RowHeights rows) { _rows = rows; }

    bool autoScrollState() const;
    int zoomSize() const;
    // Applies size as it stands, without bounds.
    void setZoomSize(int size);
    // Gives the rows their height at the current font (after a model or delegate is set).
    void fitRows();

    // Draws text centred over the table's viewport, in the table's font and black.
    void drawEmptyText(const QString& text) const;

public slots:
    // One step up or down, or back to the standard size; nothing beyond the bounds.
    void zoomIn();
    void zoomOut();
    void fitToView();
    void setAutoScrollState(bool state);

signals:
    void autoScrollStateChanged(bool state);

private:
    QTableView* _table;
    TarnScrollBar* _scrollBar;
    RowHeights _rows;
};

#endif // TARNTABLEZOOM_H
