/*
 * Plots, for each defect class, how many defects lie in the measurement window that ends at each
 * place along the products, which are laid end to end on one length axis from 0 to _totalLength.
 * start() lists the products; model signals and a timer keep the list current. Each move goes
 * through scrollTo(double), which sets _startPosition, sees that the count cache covers the
 * visible stretch and has updateGraphs() sum it into _graphMatrix for paintEvent(). Row r of cache
 * and matrix belongs to entry r of _classList, so the classes may change just while the view is
 * stopped.
 */
#include "gui/trenddisplay/tarntrenddisplayview.h"

#include "core/classification/tarnclassinfo.h"
#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/application/tarnclasscatalogue.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Both < and >= are false for NaN, so scrollTo() starts no filling while the limits are unset.
constexpr double unset = std::numeric_limits<double>::quiet_NaN();
// Infinity as _cacheEnd is never less than the right edge, so a cache filled to its last bin is
// not filled further.
constexpr double full = std::numeric_limits<double>::infinity();
} // namespace

TarnTrendDisplayView::TarnTrendDisplayView(QWidget* parent)
    : QFrame(parent), _cacheStart(unset), _cacheEnd(unset)
{
    setAttribute(Qt::WA_MouseTracking, true);
    _graphPen.setStyle(Qt::SolidLine);
    _graphPen.setWidthF(2.0);
    _graphPen.setJoinStyle(Qt::RoundJoin);
    _gridPen = QPen(QColor(140, 140, 140, 255), 0, Qt::DotLine);
    _productPen = QPen(QColor(140, 140, 140, 255), 0, Qt::DashLine);
    _updateTimer.setInterval(2000);
    connect(&_updateTimer, &QTimer::timeout, this, &TarnTrendDisplayView::increaseLength);
    setClassCatalogue(nullptr);
}

TarnTrendDisplayView::~TarnTrendDisplayView() = default;

void TarnTrendDisplayView::setObservationModel(TarnAbstractObservationModel* model)
{
    if (model == _givenModel)
        return;
    _givenModel = model;
    // A running view is stopped first so that it lets go of the old _model; start() then takes up
    // _givenModel, or stays idle when that is null.
    if (isStarted()) {
        stop();
        start();
    }
}

void TarnTrendDisplayView::setClassCatalogue(TarnClassCatalogue* catalogue)
{
    const bool started = isStarted();
    // While browsing, new classes are counted where the operator looks; the view stays there.
    const bool keepPlace = started && !_autoScroll;
    // Saved now because stop() empties the lists and start() scrolls to the newest end and changes
    // the current product.
    const double position = _startPosition;
    const Tarn::ProductId current = _currentProduct;
    if (started)
        stop();
    QList<TarnClassInfo> infos = catalogue ? catalogue->classInfos(QStringLiteral("defect")) : QList<TarnClassInfo>();
    // The last row holds the defects without a class.
    infos.append(TarnClassInfo());
    // A graph hidden by the operator stays hidden.
    QList<DefectClass> classes;
    for (const TarnClassInfo& info : std::as_const(infos)) {
        bool visible = true;
        for (const DefectClass& old : std::as_const(_classList))
            visible = old.classId == info.classId() ? old.visible : visible;
        classes.append(DefectClass{info.classId(), info.color(), visible});
    }
    _classList = classes;
    if (!started)
        return;
    start();
    if (keepPlace) {
        _currentProduct = current;
        scrollTo(position);
        setScrollValue(qRound(_startPosition / binLength));
        update();
    }
}

void TarnTrendDisplayView::start()
{
    if (_updateTimer.isActive())
        return;
    _model = _givenModel;
    // Without a connection there is nothing to follow; the view stays idle.
    if (!_model)
        return;
    // Started before anything is counted: initCache() does nothing while the timer is inactive.
    _updateTimer.start();
    connect(_model, &TarnAbstractObservationModel::productStarted, this, &TarnTrendDisplayView::addLastProduct);
    connect(_model, &TarnAbstractObservationModel::productDeleted, this, &TarnTrendDisplayView::removeProduct);
    initProductList();
    // scrollToEnd() takes its target from the scroll bar's maximum, so the range comes first.
    updateScrollbarRange();
    scrollToEnd();
}

void TarnTrendDisplayView::stop()
{
    _updateTimer.stop();
    if (_model)
        disconnect(_model, nullptr, this, nullptr);
    _countCache = JivMatrix<int>();
    _graphMatrix = JivMatrix<int>();
    _productList.clear();
    _cacheStart = _cacheEnd = unset;
    _lastCountedDefect = TarnDefectIterator();
}

void TarnTrendDisplayView::setScrollBar(QScrollBar* scrollBar)
{
    if (_scrollBar)
        disconnect(_scrollBar, nullptr, this, nullptr);
    _scrollBar = scrollBar;
    if (!_scrollBar)
        return;
    connect(_scrollBar, &QScrollBar::valueChanged, this, qOverload<int>(&TarnTrendDisplayView::scrollTo));
    updateScrollbarRange();
    _scrollBar->setPageStep(_xAxisLength / int(binLength));
}

void TarnTrendDisplayView::setXAxisLength(int length)
{
    if (length <= 0)
        return;
    _xAxisLength = length;
    if (_scrollBar)
        _scrollBar->setPageStep(length / int(binLength));
    updateXScale();
    updateScrollbarRange();
    if (_autoScroll)
        scrollToEnd();
    else
        scrollTo(_startPosition);
    update();
}

void TarnTrendDisplayView::setYAxisLength(int count)
{
    if (count <= 0)
        return;
    _yAxisLength = count;
    updateYScale();
    emit verticalStartPosChanged(-double(count));
    update();
}

void TarnTrendDisplayView::setMeasurementWindow(int length)
{
    if (length < int(binLength))
        return;
    // Whole bins only: with bins of 1000, a length of 2500 would give 2. The counts do not depend
    // on the window, so scrolling to the same place is enough to have them summed anew.
    _windowBins = length / int(binLength);
    if (_autoScroll)
        scrollToEnd();
    else
        scrollTo(_startPosition);
    update();
}

double TarnTrendDisplayView::verticalStartPos() const
{
    return -double(_yAxisLength);
}

double TarnTrendDisplayView::horizontalStartPos() const
{
    // Lengths count back from the newest end: with a total of 250000 and a start of 150000 the
    // left edge is at -100000.
    return _startPosition - _totalLength;
}

void TarnTrendDisplayView::setGraphVisible(int classId, bool visible)
{
    const int index = int(std::find_if(_classList.cbegin(), _classList.cend(),
                                       [classId](const DefectClass& entry) { return entry.classId == classId; })
                          - _classList.cbegin());
    // Hidden classes are counted and summed all the same, so showing one again takes a repaint and
    // no recount. An unknown id changes nothing.
    if (index < _classList.size())
        _classList[index].visible = visible;
    update();
}

// Sends no autoScrollStateChanged, unlike disableAutoScroll(), so a caller setting the state gets
// no echo.
void TarnTrendDisplayView::setAutoScrollState(bool lock)
{
    if (lock == _autoScroll)
        return;
    _autoScroll = lock;
    if (lock)
        scrollToEnd();
}

void TarnTrendDisplayView::scrollTo(TarnProductIterator product)
{
    if (!product.isValid())
        return;
    const Tarn::ProductId id = product->productId();
    if (indexOf(id) < 0)
        return;
    const double length = product->length();
    const double start = startLengthOf(id);
    double target;
    // A product that fits is centred: 40000 long at 200000 on an axis of 100000 gives 170000. A
    // longer one is shown from its start when coming from an older product, otherwise at its end:
    // 300000 long at 200000 gives 200000 or 400000.
    if (length <= _xAxisLength)
        target = start - (_xAxisLength - length) * 0.5;
    else if (_currentProduct < id)
        target = start;
    else
        target = start + length - _xAxisLength;
    scrollTo(target);
    setScrollValue(qRound(_startPosition / binLength));
    _currentProduct = id;
    update();
}

// Slot for moves of the scroll bar by the operator, so it ends auto scrolling and reports the
// product at the centre; moves made in code set the bar through setScrollValue(), which keeps this
// slot from running.
void TarnTrendDisplayView::scrollTo(int value)
{
    scrollTo(double(value) * binLength);
    disableAutoScroll();
    activateProductAtCenter();
    update();
}

// Reads the running product's length at each timer tick, since the model signals connected in
// start() tell of starts and deletions alone.
void TarnTrendDisplayView::increaseLength()
{
    if (!_model || _productList.isEmpty())
        return;
    const TarnProductIterator last = _model->lastProduct();
    if (!last.isValid() || last->productId() != _productList.last().id)
        return;
    const double growth = last->length() - _productList.last().length;
    // Less than a bin is left for a later tick: nothing new could be drawn.
    if (growth < binLength)
        return;
    _totalLength += growth;
    _productList.last().length = last->length();
    updateScrollbarRange();
    if (_autoScroll)
        scrollToEnd();
    else
        updateStartPos();
}

void TarnTrendDisplayView::addLastProduct()
{
    if (!_model)
        return;
    TarnProductIterator it = _model->lastProduct();
    if (!it.isValid())
        return;
    const Tarn::ProductId id = it->productId();
    if (!_productList.isEmpty() && _productList.last().id == id)
        return;
    --it;
    // Growth since the last tick is added before the new start is taken: a product counted as 1000
    // that ended at 1800 moves the new one's start by 800.
    if (it.isValid() && !_productList.isEmpty() && it->productId() == _productList.last().id) {
        // The product before the new one is finished: its final length counts now.
        _totalLength += it->length() - _productList.last().length;
        _productList.last().length = it->length();
    }
    _productList.append(Product{_totalLength, 0.0, id});
}

void TarnTrendDisplayView::removeProduct(Tarn::ProductId id)
{
    const int i = indexOf(id);
    if (i < 0)
        return;
    const double s = _productList.at(i).startLength;
    const double l = _productList.at(i).length;
    _totalLength -= l;
    _productList.removeAt(i);
    for (int j = i; j < _productList.size(); ++j)
        _productList[j].startLength -= l;
    if (!std::isnan(_cacheStart)) {
        if (s + l < _cacheStart) {
            // The counted defects keep their places relative to their products.
            _cacheStart -= l;
            _cacheEnd -= l;
        } else if (s <= _cacheStart + cacheLength) {
            // An empty cache makes scrollTo() count afresh; a product that begins beyond the cache
            // changes nothing in it.
            _countCache = JivMatrix<int>();
        }
    }
    updateScrollbarRange();
    if (_autoScroll) {
        scrollToEnd();
        return;
    }
    // Past the removed product the same content stays in view: a start of 120000 becomes 100000
    // when 20000 are removed. A start inside it moves to s, where the next product now begins.
    if (_startPosition > s + l)
        scrollTo(_startPosition - l);
    else
        scrollTo(std::min(_startPosition, s));
    setScrollValue(qRound(_startPosition / binLength));
    update();
}

// Binary search, so _productList must stay sorted by rising id.
int TarnTrendDisplayView::indexOf(Tarn::ProductId id) const
{
    const auto it = std::lower_bound(_productList.cbegin(), _productList.cend(), id,
                                     [](const Product& entry, Tarn::ProductId value) { return entry.id < value; });
    return it != _productList.cend() && it->id == id ? int(it - _productList.cbegin()) : -1;
}

double TarnTrendDisplayView::startLengthOf(Tarn::ProductId id) const
{
    const int i = indexOf(id);
    return i < 0 ? 0.0 : _productList.at(i).startLength;
}

int TarnTrendDisplayView::indexOfProductAt(double coordinate) const
{
    // A coordinate exactly at a product's start belongs to the product before it.
    const auto it = std::lower_bound(_productList.cbegin(), _productList.cend(), coordinate,
                                     [](const Product& entry, double value) { return entry.startLength < value; });
    // With starts at 0, 1000 and 2500, a coordinate of 1200 gives 1, 1000 gives 0, and 0 or less
    // gives -1, which callers have to handle.
    return int(it - _productList.cbegin()) - 1;
}

// Unknown ids end up in the row kept under -1. The search calls itself once at the most, as -1 is
// not looked up again.
int TarnTrendDisplayView::defectClassListIndex(int classId) const
{
    for (int i = 0; i < _classList.size(); ++i) {
        if (_classList.at(i).classId == classId)
            return i;
    }
    // A class made after construction has no row of its own.
    return classId == -1 ? -1 : defectClassListIndex(-1);
}

void TarnTrendDisplayView::updateXScale()
{
    _xScale = width() / double(_xAxisLength);
    emit xScaleChanged(_xScale);
}

void TarnTrendDisplayView::updateYScale()
{
    _yScale = height() / double(_yAxisLength);
    emit yScaleChanged(_yScale);
}

void TarnTrendDisplayView::updateScrollbarRange()
{
    if (!_scrollBar)
        return;
    // A smaller maximum can pull the value down; unblocked, that would reach scrollTo(int) and end
    // auto scrolling.
    const QSignalBlocker blocker(_scrollBar);
    _scrollBar->setMaximum(std::max(0, qRound((_totalLength - _xAxisLength) / binLength)));
}

void TarnTrendDisplayView::updateStartPos()
{
    emit horizontalStartPosChanged(_startPosition - _totalLength);
}

void TarnTrendDisplayView::setScrollValue(int value)
{
    if (!_scrollBar)
        return;
    const QSignalBlocker blocker(_scrollBar);
    _scrollBar->setValue(value);
}

void TarnTrendDisplayView::disableAutoScroll()
{
    if (!_autoScroll)
        return;
    _autoScroll = false;
    emit autoScrollStateChanged(false);
}

void TarnTrendDisplayView::scrollTo(double position)
{
    // Kept within the stretch of the products; when they are shorter than the axis the start is
    // negative: a total of 30000 on an axis of 100000 gives -70000.
    if (_xAxisLength <= _totalLength)
        _startPosition = std::max(0.0, std::min(position, _totalLength - _xAxisLength));
    else
        _startPosition = _totalLength - _xAxisLength; // the newest end at the right edge
    const double right = _startPosition + _xAxisLength;
    // Moving on past the cache's end starts a new cache cacheLead before the view, leaving the
    // rest for what follows. The lead is there so that windows reaching back from the first
    // columns find their defects.
    if (_countCache.rows() == 0 || right >= _cacheStart + cacheLength)
        initCache(_startPosition - cacheLead);
    // Moving back places the new cache so that it reaches left from the right edge, ready for more
    // steps back.
    if (_startPosition < _cacheStart + cacheLead)
        initCache(right - cacheLength);
    if (_cacheEnd < right)
        fillCache(_cacheEnd);
    updateGraphs();
    emit horizontalStartPosChanged(_startPosition - _totalLength);
}

void TarnTrendDisplayView::scrollToEnd()
{
    _currentProduct = _productList.isEmpty() ? Tarn::invalidProductId : _productList.last().id;
    const int maximum = _scrollBar ? _scrollBar->maximum() : 0;
    scrollTo(binLength * maximum);
    setScrollValue(maximum);
    update();
}

void TarnTrendDisplayView::activateProductAtCenter()
{
    const int i = indexOfProductAt(_startPosition + _xAxisLength / 2);
    if (i < 0 || _productList.at(i).id == _currentProduct)
        return;
    _currentProduct = _productList.at(i).id;
    emit productChanged(_model ? _model->product(_currentProduct) : TarnProductIterator());
}

void TarnTrendDisplayView::initProductList()
{
    _totalLength = 0.0;
    _productList.clear();
    // Each start is the sum of the lengths before it: 1000, 1500 and 800 give starts of 0, 1000
    // and 2500 and a total of 3300.
    for (TarnProductIterator it = _model->firstProduct(); it.isValid(); ++it) {
        _productList.append(Product{_totalLength, it->length(), it->productId()});
        _totalLength += it->length();
    }
}

void TarnTrendDisplayView::initCache(double coordinate)
{
    // No cache exists while the view is stopped.
    if (!_updateTimer.isActive())
        return;
    _countCache = JivMatrix<int>(int(_classList.size()), cacheBins);
    // Rounded down to a bin boundary, below zero as well: with bins of 1000, -70500 would become
    // -71000.
    _cacheStart = _cacheEnd = binLength * std::floor(coordinate / binLength);
    // Forgotten so that the filling finds its first defect by coordinate; otherwise it would go on
    // after the last counted one and miss those before.
    _lastCountedDefect = TarnDefectIterator();
    fillCache(_cacheStart);
}

// Counts from the given coordinate on and leaves in _cacheEnd how far it came. The defects of a
// product have to come in order of rising mmY().
void TarnTrendDisplayView::fillCache(double coordinate)
{
    if (_productList.isEmpty() || !_model)
        return;
    int first = std::max(0, indexOfProductAt(coordinate));
    // Resume in the product of the last counted defect, whatever its coordinate: a defect
    // at the very start of a product lies on the coordinate of the product before it,
    // and resuming there would count the newer product again on every pass.
    if (_lastCountedDefect.isValid()) {
        const int counted = indexOf(_lastCountedDefect->productId());
        if (counted >= 0)
            first = counted;
    }
    for (int i = first; i < _productList.size(); ++i) {
        const Product& entry = _productList.at(i);
        if (entry.startLength - _cacheStart >= cacheLength) {
            _cacheEnd = full;
            return;
        }
        _cacheEnd = std::max(_cacheEnd, entry.startLength);
        TarnDefectIterator it = i == first ? firstDefectAfter(entry.id, coordinate - entry.startLength)
                                           : _model->firstDefect(entry.id);
        for (; it.isValid(); ++it) {
            const double y = it->mmY() + entry.startLength;
            const double bin = std::floor((y - _cacheStart) / binLength);
            if (bin < 0)
                continue;
            if (bin >= cacheBins) {
                _cacheEnd = full;
                return;
            }
            _cacheEnd = y;
            const int row = defectClassListIndex(it->classification());
            if (row >= 0)
                ++_countCache(row, int(bin));
        }
    }
    // Reached when the newest product has been read to its end; an invalid iterator here makes the
    // next pass search by coordinate.
    _lastCountedDefect = _model->lastDefect(_productList.last().id);
}

TarnDefectIterator TarnTrendDisplayView::firstDefectAfter(Tarn::ProductId id, double y) const
{
    if (_lastCountedDefect.isValid() && _lastCountedDefect->productId() == id)
        return _lastCountedDefect + 1;
    TarnDefectIterator it = _model->firstDefect(id);
    while (it.isValid() && it->mmY() <= y)
        ++it;
    return it;
}

int TarnTrendDisplayView::sumWindow(int row, int column) const
{
    int sum = 0;
    // The window ends with column: 3 bins at column 10 sum 8, 9 and 10, at column 1 just 0 and 1.
    // Columns outside the cache count as empty.
    const int last = std::min(column, _countCache.columns() - 1);
    for (int j = std::max(0, column - _windowBins + 1); j <= last; ++j)
        sum += _countCache.at(row, j);
    return sum;
}

void TarnTrendDisplayView::updateGraphs()
{
    if (_countCache.rows() == 0) {
        _graphMatrix = JivMatrix<int>();
        return;
    }
    const int firstBin = int(std::floor((_startPosition - _cacheStart) / binLength));
    _graphMatrix = JivMatrix<int>(_countCache.rows(), _xAxisLength / int(binLength));
    for (int r = 0; r < _graphMatrix.rows(); ++r) {
        for (int c = 0; c < _graphMatrix.columns(); ++c)
            _graphMatrix(r, c) = sumWindow(r, firstBin + c);
    }
}

void TarnTrendDisplayView::mouseMoveEvent(QMouseEvent* event)
{
    QFrame::mouseMoveEvent(event);
    emit mouseLocationChanged(event->position().toPoint());
}

void TarnTrendDisplayView::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    emit mouseOnView(true);
}

void TarnTrendDisplayView::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    emit mouseOnView(false);
}

void TarnTrendDisplayView::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    updateYScale();
    updateXScale();
}

void TarnTrendDisplayView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (_graphMatrix.rows() == 0 || _graphMatrix.columns() == 0)
        return;
    const double w = width();
    const double h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    for (const Product& entry : std::as_const(_productList)) {
        const double x = (entry.startLength - _startPosition) * _xScale;
        if (0.0 < x && x < w) {
            painter.setPen(_productPen);
            painter.setBrush(Qt::NoBrush);
            painter.drawLine(QLine(int(x), 0, int(x), int(h)));
        }
        if (entry.id == _currentProduct) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QBrush(QColor(140, 140, 140, 50)));
            painter.drawRect(QRectF(x, 0.0, entry.length * _xScale, h));
            painter.setBrush(Qt::NoBrush);
        }
    }
    painter.setPen(_gridPen);
    const double step = _yAxisLength / 10.0;
    // With a height of 0 the step would be 0 and the loop would never end.
    if (step * _yScale > 0.0) {
        for (double y = h; y >= 0.0; y -= step * _yScale)
            painter.drawLine(QLineF(0.0, y, w, y));
    }
    const int n = _graphMatrix.columns();
    // A single column has no line to draw and would make the divisor n - 1 zero below.
    if (n <= 1)
        return;
    for (int r = 0; r < _graphMatrix.rows(); ++r) {
        if (!_classList.at(r).visible)
            continue;
        _graphPen.setColor(_classList.at(r).color);
        painter.setPen(_graphPen);
        // Points are spread over the full width, 100 columns on 990 pixels being 10 apart, and
        // rise from the bottom edge.
        for (int c = 0; c + 1 < n; ++c)
            painter.drawLine(QLineF(c * w / (n - 1), h - _graphMatrix.at(r, c) * _yScale, (c + 1) * w / (n - 1),
                                    h - _graphMatrix.at(r, c + 1) * _yScale));
    }
}
