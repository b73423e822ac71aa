/*
 * JivSortedList<T, LessThan>: a list kept in ascending order.
 *
 * operator<< (and insert()) put a new element after every element that is not greater
 * than it, so elements with equal keys keep the order in which they were added. The
 * order is LessThan's (std::less<T> by default; pointer lists pass a comparator of the
 * pointees). Lookups are binary searches.
 *
 * The list does not own pointer elements; whoever stores pointers deletes them.
 * Thread safety: like QList.
 */
#ifndef JIVSORTEDLIST_H
#define JIVSORTEDLIST_H

#include <QList>
#include <algorithm>
#include <functional>

template<class T, class LessThan = std::less<T>>
class JivSortedList
{
public:
    using const_iterator = typename QList<T>::const_iterator;
    using value_type = T;

    JivSortedList() = default;
    explicit JivSortedList(LessThan lessThan) : _lessThan(std::move(lessThan)) {}

    // Inserts after every element that is not greater; returns the index used.
    qsizetype insert(const T& value)
    {
        const auto at = std::upper_bound(_items.begin(), _items.end(), value, _lessThan);
        const qsizetype index = at - _items.begin();
        _items.insert(index, value);
        return index;
    }
    JivSortedList& operator<<(const T& value)
    {
        insert(value);
        return *this;
    }

    // First index whose element is not less than value (size() when none).
    qsizetype lowerBound(const T& value) const
    {
        return std::lower_bound(_items.begin(), _items.end(), value, _lessThan) - _items.begin();
    }
    // First index whose element is greater than value (size() when none).
    qsizetype upperBound(const T& value) const
    {
        return std::upper_bound(_items.begin(), _items.end(), value, _lessThan) - _items.begin();
    }
    // Index of the first element equivalent to value (neither is less), or -1.
    qsizetype indexOf(const T& value) const
    {
        const qsizetype i = lowerBound(value);
        if (i < _items.size() && !_lessThan(value, _items.at(i)))
            return i;
        return -1;
    }
    bool contains(const T& value) const { return indexOf(value) >= 0; }

    const T& at(qsizetype i) const { return _items.at(i); }
    const T& operator[](qsizetype i) const { return _items.at(i); }
    const T& first() const { return _items.first(); }
    const T& last() const { return _items.last(); }
    qsizetype size() const { return _items.size(); }
    qsizetype count() const { return _items.size(); }
    bool isEmpty() const { return _items.isEmpty(); }

    void removeAt(qsizetype i) { _items.removeAt(i); }
    T takeAt(qsizetype i) { return _items.takeAt(i); }
    T takeFirst() { return _items.takeFirst(); }
    T takeLast() { return _items.takeLast(); }
    void clear() { _items.clear(); }

    const_iterator begin() const { return _items.cbegin(); }
    const_iterator end() const { return _items.cend(); }
    const_iterator cbegin() const { return _items.cbegin(); }
    const_iterator cend() const { return _items.cend(); }
    const QList<T>& toList() const { return _items; }

private:
    QList<T> _items;
    LessThan _lessThan;
};

#endif // JIVSORTEDLIST_H
