/*
 * TarnTableView: the item view of the supervision tables that are fed through a table
 * model (the defect information table, the product table). Its zoom() zooms its font in pixel steps (5 to
 * 30, standard 15) and keeps the newest row in sight while auto scroll is on (see
 * TarnTableZoom); the view says so when it shows nothing: "No data to display." for an
 * empty model, "No data to display with selected filters." when its owner's last
 * checkRowVisibilities() found every row hidden.
 *
 * Rows: by default all alike (one line of text, an icon in the class column), so a zoom
 * gives every row, and every row that comes later, the one height such a row needs,
 * measured once (TarnTableZoom::UniformRows) instead of row by row; the product table's
 * rows are as tall as its code editor, which its column delegate answers.
 *
 * The rows' numbers are shown by a TarnRowNumberHeader, which measures its width only
 * when the row count gains or loses a digit, not at every appended row.
 *
 * The no-visible-row flag changes only in checkRowVisibilities(); clearing the model
 * leaves it, so an emptied table shows the text of the last check.
 *
 * Thread: GUI thread only.
 */
#ifndef TARNTABLEVIEW_H
#define TARNTABLEVIEW_H

#include <QTableView>

class TarnTableZoom;

class TarnTableView : public QTableView
{
    Q_OBJECT

public:
    explicit TarnTableView(QWidget* parent = nullptr);
    ~TarnTableView() override;

    TarnTableZoom* zoom() const { return _zoom; }
    void checkRowVisibilities();
    bool hasNoVisibleRow() const { return _bNoVisibleRow; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TarnTableZoom* _zoom;
    bool _bNoVisibleRow = false;
};

#endif // TARNTABLEVIEW_H
