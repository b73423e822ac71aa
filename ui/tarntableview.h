/*
 * TarnTableView: the item view of the supervision tables that are fed through a table
 * model (the defect information table). It zooms its font in pixel steps (5 to 30,
 * standard 15, see TarnTableZoom), keeps the newest row in sight while auto scroll is on
 * (its vertical bar is a TarnScrollBar, whose changes it relays as
 * autoScrollStateChanged), and says so when it shows nothing: "No data to display." for
 * an empty model, "No data to display with selected filters." when its owner's last
 * checkRowVisibilities() found every row hidden.
 *
 * Rows: all alike (one line of text, an icon in the class column), so a zoom gives every
 * row, and every row that comes later, the one height such a row needs, measured once
 * (TarnTableZoom::UniformRows) instead of row by row.
 *
 * Auto scroll: on at construction. setAutoScrollState(false) is always announced by the
 * view itself, whatever the bar did, so an owner hears of it even while the bar is hidden.
 *
 * The no-visible-row flag changes only in checkRowVisibilities(); clearing the model
 * leaves it, so an emptied table shows the text of the last check.
 *
 * Thread: GUI thread only.
 */
#ifndef TARNTABLEVIEW_H
#define TARNTABLEVIEW_H

#include <QTableView>

class TarnScrollBar;

class TarnTableView : public QTableView
{
    Q_OBJECT

public:
    explicit TarnTableView(QWidget* parent = nullptr);
    ~TarnTableView() override;

    bool autoScrollState() const;
    int zoomSize() const;
    void setZoomSize(int size);
    void checkRowVisibilities();
    bool hasNoVisibleRow() const { return _bNoVisibleRow; }

public slots:
    void zoomIn();
    void zoomOut();
    void fitToView();
    void setAutoScrollState(bool state);

signals:
    void autoScrollStateChanged(bool state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TarnScrollBar* _pScrollBar;
    bool _bNoVisibleRow = false;
};

#endif // TARNTABLEVIEW_H
