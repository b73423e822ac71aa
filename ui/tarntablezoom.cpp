#include "ui/tarntablezoom.h"

#include "gui/tarnscrollbar.h"
#include "ui/tarncolumnfitter.h"

#include <QFontInfo>
#include <QPainter>
#include <QTableView>

namespace TarnTableZoom {

TarnScrollBar* prepare(QTableView* view)
{
    new TarnColumnFitter(view);
    QFont font = view->font();
    font.setPixelSize(standardSize);
    view->setFont(font);
    auto* bar = new TarnScrollBar;
    view->setVerticalScrollBar(bar);
    bar->setAutoScrollState(true);
    return bar;
}

int size(const QTableView* view)
{
    return QFontInfo(view->font()).pixelSize();
}

void apply(QTableView* view, int size)
{
    view->setIconSize(QSize(size, size));
    QFont font = view->font();
    font.setPixelSize(size);
    view->setFont(font);
    view->resizeRowsToContents();
}

void zoomIn(QTableView* view)
{
    const int next = size(view) + 1;
    if (next <= largestSize)
        apply(view, next);
}

void zoomOut(QTableView* view)
{
    const int next = size(view) - 1;
    if (next >= smallestSize)
        apply(view, next);
}

void fitToView(QTableView* view)
{
    if (size(view) != standardSize)
        apply(view, standardSize);
}

void drawEmptyText(QTableView* view, const QString& text)
{
    QPainter painter(view->viewport());
    painter.setFont(view->font());
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, view->width(), view->height()), Qt::AlignCenter, text);
}

} // namespace TarnTableZoom
