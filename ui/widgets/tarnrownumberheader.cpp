/*
 * Keeps the header's size hint between calls and lets sizeHint() refill it when needed. setModel()
 * and changeEvent() just drop the kept value, so the measuring cost falls on the next request for
 * the hint.
 */
#include "ui/widgets/tarnrownumberheader.h"

#include <QEvent>

namespace {

// The digits of the last row's number; none without rows, which measure nothing.
int digitsOf(int count)
{
    if (count <= 0)
        return 0;
    // 1000 is divided to 100, 10 and 1, three steps, which gives 4 digits.
    int digits = 1;
    for (; count >= 10; count /= 10)
        ++digits;
    return digits;
}

} // namespace

TarnRowNumberHeader::TarnRowNumberHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
}

TarnRowNumberHeader::~TarnRowNumberHeader() = default;

QSize TarnRowNumberHeader::sizeHint() const
{
    const int digits = digitsOf(count());
    // Going from 99 to 100 rows turns 2 digits into 3 and measures again; from 100 to 999 the kept
    // hint is returned.
    if (!_hint.isValid() || digits != _digits) {
        _hint = QHeaderView::sizeHint();
        _digits = digits;
    }
    return _hint;
}

void TarnRowNumberHeader::setModel(QAbstractItemModel* model)
{
    // Dropped before the base call, so that a hint asked for while the models are switched is not
    // the old one.
    _hint = QSize();
    QHeaderView::setModel(model);
}

void TarnRowNumberHeader::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        _hint = QSize();
    QHeaderView::changeEvent(event);
}
