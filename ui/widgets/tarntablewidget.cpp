/*
 * Fills an item table with cells that know a placeholder and an acknowledgement colour, and draws
 * a text over the table while it has no rows.
 */
#include "ui/widgets/tarntablewidget.h"

#include "ui/widgets/tarntablewidgetitem.h"
#include "ui/widgets/tarntablezoom.h"

#include <QPixmap>

TarnTableWidget::TarnTableWidget(QWidget* parent) : QTableWidget(parent), _zoom(new TarnTableZoom(this)) {}

TarnTableWidget::~TarnTableWidget() = default;

void TarnTableWidget::setItem(int row, int column, const QString& text, const QString& emptyText,
                              const QString& colorName)
{
    auto* item = new TarnTableWidgetItem(text);
    // The text goes in before the placeholder: with text "" and placeholder "-", this call changes
    // nothing, and setEmptyText() then finds the cell empty and shows "-" in grey.
    item->setItemText(text);
    item->setEmptyText(emptyText);
    if (!colorName.isEmpty()) {
        QPixmap square(15, 15);
        square.fill(QColor::fromString(colorName));
        item->setData(Qt::DecorationRole, QIcon(square));
    }
    // The table takes ownership of the item and deletes the one that was in the cell.
    QTableWidget::setItem(row, column, item);
}

void TarnTableWidget::setRowAcknowledgementState(int row, Tarn::AcknowledgementState state)
{
    // item() is null for a cell that was never filled; the cast then gives null too and the cell
    // is skipped.
    for (int column = 0; column < columnCount(); ++column)
        if (auto* cell = dynamic_cast<TarnTableWidgetItem*>(item(row, column)))
            cell->setAcknowledgementState(state);
}

void TarnTableWidget::paintEvent(QPaintEvent* event)
{
    QTableWidget::paintEvent(event);
    if (rowCount() > 0)
        return;
    _zoom->drawEmptyText(tr("No data to display."));
}
