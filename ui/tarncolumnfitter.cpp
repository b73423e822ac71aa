#include "ui/tarncolumnfitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <functional>
#include <numeric>

namespace {

constexpr int rowsMeasured = 100;

// The width no column may exceed for the needs to fit in width.
int widthCap(QList<int> needs, int width, int minimum)
{
    // The widest columns give way first, each down to the next widest, as far as the
    // lack asks: a table a little too narrow cuts its widest column a little instead of
    // every column, and the short ones keep their whole texts.
    needs.removeAll(0);
    std::sort(needs.begin(), needs.end(), std::greater<int>());
    qint64 narrower = std::accumulate(needs.cbegin(), needs.cend(), qint64(0));
    for (qsizetype widest = 0; widest < needs.size(); ++widest) {
        narrower -= needs[widest];
        // The share of each of the widest columns when the narrower ones keep their needs.
        const qint64 level = (width - narrower) / (widest + 1);
        const int next = widest + 1 < needs.size() ? needs[widest + 1] : 0;
        if (level >= next)
            return int(qMax<qint64>(level, minimum));
    }
    return minimum;
}

} // namespace

TarnColumnFitter::TarnColumnFitter(QTableView* view) : QObject(view), _pView(view), _pViewport(view->viewport())
{
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A column's need is measured on a screen's worth of rows: by default the view looks
    // at up to 1000 rows per column (all of them while it is hidden), which a lazy model
    // formats one by one.
    view->horizontalHeader()->setResizeContentsPrecision(rowsMeasured);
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
    const int cap = spare < 0 ? widthCap(needs, width, header->minimumSectionSize()) : INT_MAX;
    for (int column = 0; column < count; ++column) {
        if (!header->isSectionHidden(column))
            header->resizeSection(column, spare < 0 ? qMin(needs[column], cap) : needs[column] + share);
    }
}
