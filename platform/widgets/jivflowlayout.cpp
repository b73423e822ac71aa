/*
 * Arranges items in wrapping rows, with one routine both measuring and placing them so that the
 * height promised for a width is the height later used. The item list holds the order, and the
 * methods that change the list or the spacing call invalidate(), which makes Qt ask for the sizes
 * again.
 */
#include "platform/widgets/jivflowlayout.h"
#include <QWidget>

// The constructor reads 0 as a request for the default spacing, while the setters take 0 literally
// and raise negative values to 0.
JivFlowLayout::JivFlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), _hSpacing(hSpacing > 0 ? hSpacing : defaultSpacing()),
      _vSpacing(vSpacing > 0 ? vSpacing : defaultSpacing())
{
    if (margin >= 0)
        setContentsMargins(margin, margin, margin, margin);
}

// takeAt(0) shortens the list on each turn and returns null once it is empty, which ends the loop.
// Deleting a layout item leaves the widget it wraps alive.
JivFlowLayout::~JivFlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void JivFlowLayout::setHorizontalSpacing(int spacing)
{
    _hSpacing = qMax(0, spacing);
    invalidate();
}

void JivFlowLayout::setVerticalSpacing(int spacing)
{
    _vSpacing = qMax(0, spacing);
    invalidate();
}

int JivFlowLayout::spacing() const
{
    return _hSpacing;
}

void JivFlowLayout::setSpacing(int spacing)
{
    _hSpacing = _vSpacing = qMax(0, spacing);
    invalidate();
}

void JivFlowLayout::move(int from, int to)
{
    if (from < 0 || from >= _items.size() || to < 0 || to >= _items.size() || from == to)
        return;
    _items.move(from, to);
    invalidate();
}

void JivFlowLayout::addItem(QLayoutItem* item)
{
    _items.append(item);
    invalidate();
}

int JivFlowLayout::count() const
{
    return int(_items.size());
}

QLayoutItem* JivFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < _items.size() ? _items[index] : nullptr;
}

QLayoutItem* JivFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= _items.size())
        return nullptr;
    QLayoutItem* item = _items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations JivFlowLayout::expandingDirections() const
{
    return {};
}

bool JivFlowLayout::hasHeightForWidth() const
{
    return true;
}

int JivFlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

// The widest and the tallest minimum are taken separately, since in the narrowest layout each item
// stands in a row of its own; greater heights come from heightForWidth().
QSize JivFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : _items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize JivFlowLayout::sizeHint() const
{
    return minimumSize();
}

void JivFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int JivFlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : _items) {
        // Hidden widgets report themselves empty and take no place.
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // QRect::right() is x + width - 1, hence the + 1. In an area 100 wide with items of 40 and
        // spacing 5, the third would start at 90 and end at 130, so it wraps. The first test keeps
        // an item wider than the area from wrapping away from an empty row.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + _vSpacing;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + _hSpacing;
        rowHeight = qMax(rowHeight, size.height());
    }
    const QMargins m = contentsMargins();
    // y started below the top margin, so subtracting rect.y() already counts that margin and only
    // the bottom one is added.
    return y + rowHeight - rect.y() + m.bottom();
}
