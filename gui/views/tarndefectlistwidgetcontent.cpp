/*
 * Paints a centred line of text on a list surface that shows no tiles; the stored state picks the
 * text, and a change of state schedules the repaint.
 */
#include "gui/views/tarndefectlistwidgetcontent.h"

#include <QPainter>

TarnDefectListWidgetContent::TarnDefectListWidgetContent(QWidget* parent) : QFrame(parent) {}

TarnDefectListWidgetContent::~TarnDefectListWidgetContent() = default;

void TarnDefectListWidgetContent::setDataState(DataState state)
{
    // Setting the same state again costs no repaint.
    if (state == _dataState)
        return;
    _dataState = state;
    update();
}

QString TarnDefectListWidgetContent::stateText() const
{
    switch (_dataState) {
    case NoData:
        return tr("No data to display.");
    case DataVisible:
        return QString();
    case InitialDataState:
    case DataFiltered:
        break;
    }
    // InitialDataState ends here as well, so a surface whose state was not yet set also speaks of
    // filters.
    return tr("No data to display with selected filters.");
}

void TarnDefectListWidgetContent::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (_dataState == DataVisible)
        return;
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawText(rect(), Qt::AlignCenter, stateText());
}
