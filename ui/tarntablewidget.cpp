/*
 * Hands zooming to the TarnTableZoom functions and auto scrolling to the bar that prepare()
 * installs, so neither the size nor the scroll state is kept here. The zoom calls leave the row
 * mode at its default, RowsToContents, so each applied size measures the rows by their contents.
 * Cells are filled through setItem() first; setRowAcknowledgementState() then colours the ones it
 * finds.
 */
#include "ui/tarntablewidget.h"

#include "ui/tarntablewidgetitem.h"
#include "ui/tarntablezoom.h"
#include "gui/tarnscrollbar.h"

#include <QPixmap>

TarnTableWidget::TarnTableWidget(QWidget* parent) : QTableWidget(parent), _pScrollBar(TarnTableZoom::prepare(this))
{
    connect(_pScrollBar, &TarnScrollBar::autoScrollStateChanged, this, &TarnTableWidget::autoScrollStateChanged);
}

TarnTableWidget::~TarnTableWidget() = default;

bool TarnTableWidget::autoScrollState() const
{
    return _pScrollBar->autoScrollState();
}

int TarnTableWidget::zoomSize() const
{
    return TarnTableZoom::size(this);
}

void TarnTableWidget::setZoomSize(int size)
{
    TarnTableZoom::apply(this, size);
}

void TarnTableWidget::zoomIn()
{
    TarnTableZoom::zoomIn(this);
}

void TarnTableWidget::zoomOut()
{
    TarnTableZoom::zoomOut(this);
}

void TarnTableWidget::fitToView()
{
    TarnTableZoom::fitToView(this);
}

void TarnTableWidget::setAutoScrollState(bool state)
{
    _pScrollBar->setAutoScrollState(state);
    // Emitted here as well as relayed from the bar, so a listener has to bear hearing false twice
    // for one call.
    if (!state)
        emit autoScrollStateChanged(false);
}

void TarnTableWidget::setItem(int row, int column, const QString& text, const QString& emptyText,
                              const QString& colorName)
{
    auto* item = new TarnTableWidgetItem(text);
    item->setItemText(text);
    item->setEmptyText(emptyText);
    if (!colorName.isEmpty()) {
        QPixmap square(15, 15);
        square.fill(QColor::fromString(colorName));
        item->setData(Qt::DecorationRole, QIcon(square));
    }
    // The base class takes ownership of the item and deletes the one it replaces in that cell.
    QTableWidget::setItem(row, column, item);
}

void TarnTableWidget::setRowAcknowledgementState(int row, Tarn::AcknowledgementState state)
{
    // A cell that was never filled gives a null item, which the cast passes on as null, so it is
    // skipped.
    for (int column = 0; column < columnCount(); ++column)
        if (auto* cell = dynamic_cast<TarnTableWidgetItem*>(item(row, column)))
            cell->setAcknowledgementState(state);
}

void TarnTableWidget::paintEvent(QPaintEvent* event)
{
    QTableWidget::paintEvent(event);
    if (rowCount() > 0)
        return;
    TarnTableZoom::drawEmptyText(this, tr("No data to display."));
}
