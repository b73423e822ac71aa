/*
 * TarnColumnFitter: gives the columns of a table the width their header and the rows on
 * screen need and shares the rest of the view's width out among them, so that a short
 * column does not take the room a long one lacks (a header of equal stretched sections
 * cuts the long titles and times).
 *
 * Fitting: each column needs the larger of its header section's size hint and the view's
 * size hint for the column (which looks at the rows on screen only, so a long or lazy
 * model costs what a screen of rows costs). When the needs fit the viewport, each column
 * gets its need and an equal share of the rest; when they do not, the widest columns give
 * way first: every column is capped at the one width that makes the needs fit, so the
 * columns below the cap keep their needs, and no column gets less than its header title
 * needs, whatever rows are on screen (where even the titles do not fit, the view scrolls).
 * A stretched last section takes what rounding leaves.
 *
 * The view is fitted when it or its viewport is resized or its font changes, when its model is reset or
 * its first rows arrive, and when fit() is called; the fit runs once per turn of the
 * event loop however many of these come together. The operator's dragging of a section
 * lasts until the next fit.
 *
 * Life cycle: a child of its view, made by TarnTableZoom::prepare(). Thread: GUI thread.
 */
#ifndef TARNCOLUMNFITTER_H
#define TARNCOLUMNFITTER_H

#include <QObject>
#include <QPointer>

class QAbstractItemModel;
class QTableView;

class TarnColumnFitter : public QObject
{
    Q_OBJECT

public:
    explicit TarnColumnFitter(QTableView* view);

public slots:
    // Fits the columns on the next turn of the event loop.
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchModel();
    void fitNow();

    QTableView* _pView;
    QObject* _pViewport;
    QPointer<QAbstractItemModel> _pModel;
    bool _bPending = false;
};

#endif // TARNCOLUMNFITTER_H
