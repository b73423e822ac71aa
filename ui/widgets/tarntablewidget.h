/*
 * TarnTableWidget: the item table of the product list. Its zoom() zooms and auto-scrolls
 * it as TarnTableView's does (TarnTableZoom); it shows "No data to display." while it
 * has no row, and fills its cells with
 * TarnTableWidgetItems: setItem() gives a cell its text, the grey placeholder shown
 * while the text is empty, and an optional colour icon; setRowAcknowledgementState()
 * colours a whole row by acknowledgement state.
 *
 * The table owns its items. Thread: GUI thread only.
 */
#ifndef TARNTABLEWIDGET_H
#define TARNTABLEWIDGET_H

#include "gui/application/tarnoutputacknowledgement.h"

#include <QTableWidget>

class TarnTableZoom;

class TarnTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    explicit TarnTableWidget(QWidget* parent = nullptr);
    ~TarnTableWidget() override;

    TarnTableZoom* zoom() const { return _zoom; }

    using QTableWidget::setItem;
    void setItem(int row, int column, const QString& text, const QString& emptyText, const QString& colorName);
    // Rows whose cells are not all TarnTableWidgetItems colour only the cells that are.
    void setRowAcknowledgementState(int row, Tarn::AcknowledgementState state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TarnTableZoom* _zoom;
};

#endif // TARNTABLEWIDGET_H
