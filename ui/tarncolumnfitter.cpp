#include "ui/tarncolumnfitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

TarnColumnFitter::TarnColumnFitter(QTableView* view) : QObject(view), _pView(view), _pViewport(view->viewport())
{
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->installEventFilter(this);
    // The viewport's width is what the columns share: it also changes when the vertical
    // scroll bar comes or goes.
    view->viewport()->installEventFilter(this);
    watchModel();
}

void TarnColumnFitter::fit()
{
    if (_bPending)
        return;
    _bPending = true;
    QTimer::singleShot(0, this, &TarnColumnFitter::fitNow);
}

bool TarnColumnFitter::eventFilter(QObject* watched, QEvent* event)
{
    // Events also come while the view is being destroyed: the view is only compared here,
    // never called, until an event says it is shown and sized.
    if (watched == _pView || watched == _pViewport) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::Show:
            watchModel();
            fit();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TarnColumnFitter::watchModel()
{
    QAbstractItemModel* model = _pView->model();
    if (model == _pModel)
        return;
    if (_pModel)
        disconnect(_pModel, nullptr, this, nullptr);
    _pModel = model;
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, &TarnColumnFitter::fit);
    connect(model, &QAbstractItemModel::columnsInserted, this, &TarnColumnFitter::fit);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &TarnColumnFitter::fit);
    // The first rows tell how wide the cells are; later rows are written alike.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int) {
        if (first == 0)
            fit();
    });
}

void TarnColumnFitter::fitNow()
{
    _bPending = false;
    watchModel();
    QHeaderView* header = _pView->horizontalHeader();
    // QTableView keeps its override protected; the base's is public and dispatches to it.
    const QAbstractItemView* view = _pView;
    const int count = header->count();
    QList<int> needs;
    int total = 0;
    int shown = 0;
    for (int column = 0; column < count; ++column) {
        int need = 0;
        if (!header->isSectionHidden(column)) {
            need = qMax(header->sectionSizeHint(column), view->sizeHintForColumn(column));
            ++shown;
        }
        needs.append(need);
        total += need;
    }
    const int width = _pView->viewport()->width();
    if (shown == 0 || total <= 0 || width <= 0)
        return;
    const int spare = width - total;
    const int share = spare > 0 ? spare / shown : 0;
    // Too narrow for the needs: every column keeps the header's minimum, and what is left
    // goes out in proportion to what each needs beyond it.
    const int minimum = header->minimumSectionSize();
    const int rest = qMax(0, width - shown * minimum);
    qint64 beyond = 0;
    for (int column = 0; column < count; ++column) {
        if (!header->isSectionHidden(column))
            beyond += qMax(0, needs[column] - minimum);
    }
    for (int column = 0; column < count; ++column) {
        if (header->isSectionHidden(column))
            continue;
        int size = needs[column] + share;
        if (spare < 0)
            size = minimum + (beyond > 0 ? int(qMax(0, needs[column] - minimum) * rest / beyond) : 0);
        header->resizeSection(column, size);
    }
}
