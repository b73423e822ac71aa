/*
 * Moves the dialog back to its anchor after each resize, by subtracting the whole or half size
 * from the fixed point as the alignment asks.
 */
#include "gui/toolkit/tarnframelessdialog.h"

#include <QResizeEvent>

struct TarnFramelessDialog::Data
{
    explicit Data(const QPoint& anchor) : point(anchor) {}
    QPoint point;
    Qt::Alignment alignment = Qt::AlignCenter;
};

TarnFramelessDialog::TarnFramelessDialog(const QPoint& point, QWidget* parent)
    : QDialog(parent)
    , d(new Data(point))
{
    setWindowFlags(Qt::FramelessWindowHint);
}

TarnFramelessDialog::~TarnFramelessDialog()
{
    delete d;
}

void TarnFramelessDialog::setAlignment(const Qt::Alignment& alignment)
{
    d->alignment = alignment;
}

Qt::Alignment TarnFramelessDialog::alignment() const
{
    return d->alignment;
}

void TarnFramelessDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    int x = d->point.x();
    int y = d->point.y();
    // Without a matching flag the coordinate stays the anchor's. A 300 x 200 dialog anchored at
    // (500, 400) moves to (350, 300) when centred and to (200, 200) for right and bottom.
    if (d->alignment & Qt::AlignRight)
        x -= w;
    else if (d->alignment & Qt::AlignHCenter)
        x -= w / 2;
    if (d->alignment & Qt::AlignBottom)
        y -= h;
    else if (d->alignment & Qt::AlignVCenter)
        y -= h / 2;
    move(x, y);
}
