/*
 * TarnTableWidget: the item table of the product list. It zooms and auto-scrolls as
 * TarnTableView does (TarnTableZoom, a TarnScrollBar relayed as autoScrollStateChanged),
 * shows "No data to display." while it has no row, and fills its cells with
 * TarnTableWidgetItems: setItem() gives a cell its text, the grey placeholder shown
 * while the text is empty, and an optional colour icon; setRowAcknowledgementState()
 * colours a whole row by acknowledgement state.
 *
 * The table owns its items. Thread: GUI thread only.
 */
#ifndef TARNTABLEWIDGET_H
#define TARNTABLEWIDGET_H

#include "gui/tarnapplication.h"

#include <QTableWidget>

class TarnScrollBar;

class TarnTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    explicit TarnTableWidget(QWidget* parent = nullptr);
    ~TarnTableWidget() override;

    bool autoScrollState() const;
    int zoomSize() const;
    void setZoomSize(int size);

    using QTableWidget::setItem;
    void setItem(int row, int column, const QString& text, const QString& emptyText, const QString& colorName);
    // Rows whose cells are not all TarnTableWidgetItems colour only the cells that are.
    void setRowAcknowledgementState(int row, Tarn::AcknowledgementState state);

public slots:
    void zoomIn();
    void zoomOut();
    void fitToView();
    void setAutoScrollState(bool state);

signals:
    void autoScrollStateChanged(bool state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TarnScrollBar* _pScrollBar;
};

#endif // TARNTABLEWIDGET_H
