/*
 * TarnDefectListWidgetContent: the surface of the defect list that holds the tiles and, when
 * none is shown, says why ("No data to display." or "No data to display with selected
 * filters."). The list sets its data state; the tiles are its children and cover the text
 * where they lie. Thread: GUI thread.
 */
#ifndef TARNDEFECTLISTWIDGETCONTENT_H
#define TARNDEFECTLISTWIDGETCONTENT_H

#include "gui/application/tarngui_global.h"

#include <QFrame>

class TARNGUI_EXPORT TarnDefectListWidgetContent : public QFrame
{
    Q_OBJECT

public:
    enum DataState { InitialDataState = 0, NoData = 1, DataVisible = 2, DataFiltered = 3 };

    explicit TarnDefectListWidgetContent(QWidget* parent = nullptr);
    ~TarnDefectListWidgetContent() override;

    DataState dataState() const { return _dataState; }
    // Repaints when the state changes.
    void setDataState(DataState state);
    // The text painted for the present state; empty while tiles are shown.
    QString stateText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DataState _dataState = InitialDataState;
};

#endif // TARNDEFECTLISTWIDGETCONTENT_H
