#include "ui/widgets/tarncolumnfitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int rowsMeasured = 100;

// A column's width under the cap: its need up to the cap, never less than its title needs.
int cappedWidth(int need, int title, int cap)
{
    return qMax(title, qMin(need, cap));
}

// The largest width no column may exceed for the columns to fit in width, each keeping at
// least its title: the widest columns give way first, down to the next widest, as far as
// the lack asks. A table a little too narrow so cuts the cells of its widest column a
// little instead of every column, and no title is ever cut; where even the titles do not
// fit, the cap is 0 and each column keeps its title's width.
int widthCap(const QList<int>& needs, const QList<int>& titles, int width)
{
    const auto total = [&](int cap) {
        qint64 sum = 0;
        for (qsizetype column = 0; column < needs.size(); ++column)
            sum += cappedWidth(needs[column], titles[column], cap);
        return sum;
    };
    int fits = 0;
    int exceeds = *std::max_element(needs.cbegin(), needs.cend());
    while (exceeds - fits > 1) {
        const int cap = fits + (exceeds - fits) / 2;
        if (total(cap) <= width)
            fits = cap;
        else
            exceeds = cap;
    }
    return fits;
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
    QList<int> titles;
    int total = 0;
    int shown = 0;
    for (int column = 0; column < count; ++column) {
        int title = 0;
        int need = 0;
        if (!header->isSectionHidden(column)) {
            title = header->sectionSizeHint(column);
            need = qMax(title, view->sizeHintForColumn(column));
            ++shown;
        }
        titles.append(title);
        needs.append(need);
        total += need;
    }
    const int width = _pView->viewport()->width();
    if (shown == 0 || total <= 0 || width <= 0)
        return;
    const int spare = width - total;
    const int share = spare > 0 ? spare / shown : 0;
    const int cap = spare < 0 ? widthCap(needs, titles, width) : 0;
    for (int column = 0; column < count; ++column) {
        if (header->isSectionHidden(column))
            continue;
        header->resizeSection(column,
                              spare < 0 ? cappedWidth(needs[column], titles[column], cap) : needs[column] + share);
    }
}
