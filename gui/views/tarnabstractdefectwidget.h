/*
 * TarnAbstractDefectWidget: the common base of the tiles of the defect list, so that the list
 * holds defect tiles and product-change tiles in one list and tells them apart by type()
 * (0 a defect tile, 1 a product-change tile).
 *
 * The visible state is the list's filter flag: a tile whose state is off is hidden and takes
 * no place in the grid. Nothing in the system switches it off yet. Thread: GUI thread.
 */
#ifndef TARNABSTRACTDEFECTWIDGET_H
#define TARNABSTRACTDEFECTWIDGET_H

#include "gui/application/tarngui_global.h"

#include <QFrame>

class TARNGUI_EXPORT TarnAbstractDefectWidget : public QFrame
{
    Q_OBJECT

public:
    enum TileType { DefectTile = 0, ProductChangeTile = 1 };

    explicit TarnAbstractDefectWidget(QWidget* parent = nullptr);
    ~TarnAbstractDefectWidget() override;

    bool visibleState() const { return _bVisibleState; }
    // Stores the state and shows or hides the tile with it.
    void setVisibleState(bool state);

    virtual int type() const = 0;

private:
    bool _bVisibleState = true;
};

#endif // TARNABSTRACTDEFECTWIDGET_H
