#include "gui/toolkit/tarnwindowcounter.h"

#include <algorithm>
#include <cmath>
#include <limits>

void TarnWindowCounter::reset()
{
    _productId = Tarn::invalidProductId;
    _defectCount = -1;
    _newestIndex = -1;
    _entries.clear();
    _first = 0;
    _walked = false;
    _stop = -1;
    _counts.clear();
    _lows.clear();
}

void TarnWindowCounter::startCopy(const TarnAbstractObservationModel* model, Tarn::ProductId id)
{
    reset();
    _productId = id;
    _defectCount = model->defectCount(id);
    const TarnDefectIterator newest = model->lastDefect(id);
    _newestIndex = newest.isValid() ? newest->index() : -1;
    _first = _defectCount;
}

void TarnWindowCounter::add(const Entry& entry)
{
    // A position that is no number is neither counted nor ends a walk.
    if (std::isnan(entry.y))
        return;
    ++_counts[entry.classId];
    _highest = std::max(_highest, entry.y);
    while (!_lows.empty() && at(_lows.back()).y >= entry.y)
        _lows.pop_back();
    _lows.push_back(_first + qint64(_entries.size()) - 1);
}

bool TarnWindowCounter::catchUp(const TarnAbstractObservationModel* model)
{
    const int held = model->defectCount(_productId);
    TarnDefectIterator newest = model->lastDefect(_productId);
    if (held == _defectCount)
        return (newest.isValid() ? newest->index() : -1) == _newestIndex;
    // A copy of no defects has no place to go on from.
    if (held < _defectCount || _defectCount == 0)
        return false;
    // The copy's newest defect must still stand where the copy has it: nothing was removed
    // or inserted before it.
    TarnDefectIterator it = newest - (held - _defectCount);
    if (!it.isValid() || it->index() != _newestIndex)
        return false;
    for (++it; it.isValid(); ++it) {
        _entries.push_back(Entry{it->mmY(), it->classification()});
        ++_defectCount;
        _newestIndex = it->index();
        if (_walked)
            add(_entries.back());
    }
    return _defectCount == held;
}

QHash<int, int> TarnWindowCounter::count(const TarnAbstractObservationModel* model, Tarn::ProductId id, double start,
                                         double end)
{
    if (!model || id == Tarn::invalidProductId) {
        reset();
        return {};
    }
    if (id != _productId || !catchUp(model))
        startCopy(model, id);
    if (!_walked || !(start >= _start) || !(end >= _highest))
        return walk(model, start, end);

    // The later start can only end the walk at a newer defect: the newest one below it,
    // which is the last of the lows below it. What lies up to it leaves the window.
    const auto below = std::partition_point(_lows.begin(), _lows.end(), [&](qint64 p) { return at(p).y < start; });
    if (below != _lows.begin()) {
        const qint64 stop = *(below - 1);
        for (qint64 p = std::max(_stop + 1, _first); p <= stop; ++p) {
            const Entry& entry = at(p);
            if (std::isnan(entry.y))
                continue;
            const auto counted = _counts.find(entry.classId);
            if (--counted.value() == 0)
                _counts.erase(counted);
        }
        _stop = stop;
        while (_first < stop) {
            _entries.pop_front();
            ++_first;
        }
        _lows.erase(_lows.begin(), below - 1);
    }
    _start = start;
    return _counts;
}

QHash<int, int> TarnWindowCounter::walk(const TarnAbstractObservationModel* model, double start, double end)
{
    QHash<int, int> inWindow;
    _counts.clear();
    _highest = -std::numeric_limits<double>::infinity();
    _stop = -1;
    // The model's defect before the copy's oldest, made only when the walk gets there.
    TarnDefectIterator older;
    bool olderPlaced = false;
    for (qint64 p = qint64(_defectCount) - 1;; --p) {
        if (p < _first) {
            if (!olderPlaced) {
                older = model->lastDefect(_productId);
                older -= int(_defectCount - _first);
                olderPlaced = true;
            }
            if (!older.isValid())
                break;
            _entries.push_front(Entry{older->mmY(), older->classification()});
            --_first;
            --older;
        }
        const Entry& entry = at(p);
        if (entry.y < start) {
            _stop = p;
            break;
        }
        if (!std::isnan(entry.y)) {
            ++_counts[entry.classId];
            _highest = std::max(_highest, entry.y);
        }
        if (entry.y <= end)
            ++inWindow[entry.classId];
    }
    // Nothing below the defect that ended the walk is read again unless a start goes back.
    while (_stop >= 0 && _first < _stop) {
        _entries.pop_front();
        ++_first;
    }
    _lows.clear();
    for (qint64 p = _first; p < _defectCount; ++p) {
        const double y = at(p).y;
        if (std::isnan(y))
            continue;
        while (!_lows.empty() && at(_lows.back()).y >= y)
            _lows.pop_back();
        _lows.push_back(p);
    }
    _start = start;
    _walked = true;
    return inWindow;
}
