/*
 * TarnDefectListWidget: the newest defects of an observation model, live, as a grid of equal
 * tiles (TarnDefectWidget) with a product-change tile (TarnProductChangeWidget) wherever a
 * new product begins. It keeps only what fits: when the grid is full the oldest tiles go, a
 * whole row at a time when it has more than one row, so every tile keeps its column. Ages are
 * refreshed once a second, acknowledgement states whenever the output acknowledgement reports
 * a change.
 * The tile width is a fraction of the list's width (the zoom), kept in the settings
 * ("defectWidthFactor", organisation "Sarvik", application "Qualon").
 *
 * Model: set with setObservationModel() and held through a guarded pointer, so a model that
 * the application deletes at a lost connection counts as none (the tiles then keep what they
 * showed, their iterators invalid). Setting a model rebuilds the list from its newest 50
 * tiles. Defects the model releases leave at its next observationsRemoved().
 *
 * Services (set by the list's maker, held through guarded pointers): the output
 * acknowledgement (setOutputAcknowledgement(); without it no tile waits for one) and the
 * engine connection, whose clock the ages are counted on (setEngineConnection(); without it
 * the local clock).
 *
 * Clicks: a tile's click reaches defectClicked() queued, after the mouse event returned.
 *
 * Image tool bar: setImageControls() keeps the buttons that apply to a list of tiles (zoom
 * in and out, which it follows, and the mask, which the owner connects) and hides the rest.
 *
 * Tiles: the defect tiles the trimming takes are not deleted but put aside (hidden, at most
 * 50) and take the next defects that arrive (TarnDefectWidget::setDefect()), so that a live
 * list builds and deletes no tile once it is full. tiles() holds only the tiles shown.
 *
 * Life cycle: construction leaves the list empty with the age timer running; destruction
 * writes the zoom to the settings and deletes the tiles, those put aside with them.
 * Thread: GUI thread.
 */
#ifndef TARNDEFECTLISTWIDGET_H
#define TARNDEFECTLISTWIDGET_H

#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/application/tarngui_global.h"

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QTimer>

class JivFlowLayout;
class TarnAbstractDefectWidget;
class TarnDefectListWidgetContent;
class TarnDefectWidget;
class TarnEngineConnection;
class TarnImageControlFrame;
class TarnOutputAcknowledgement;

namespace Ui {
class DefectListWidget;
}

class TARNGUI_EXPORT TarnDefectListWidget : public QFrame
{
    Q_OBJECT

public:
    // The most tiles a model change builds.
    static constexpr int initialTileCount = 50;

    explicit TarnDefectListWidget(QWidget* parent = nullptr);
    ~TarnDefectListWidget() override;

    void setImageControls(TarnImageControlFrame* controls);

    void setObservationModel(TarnAbstractObservationModel* model);
    TarnAbstractObservationModel* observationModel() const { return _pModel.data(); }
    void setOutputAcknowledgement(TarnOutputAcknowledgement* acknowledgement);
    void setEngineConnection(TarnEngineConnection* connection);
    void setDrawDefectMask(bool on);
    bool drawDefectMask() const { return _bDrawDefectMask; }

    double widthFactor() const { return _dWidthFactor; }
    // Every tile, oldest first.
    QList<TarnAbstractDefectWidget*> tiles() const { return _tiles; }
    TarnDefectListWidgetContent* content() const;
    QSize defectFixedSize() const;

signals:
    void defectClicked(TarnDefectIterator defect);

public slots:
    void zoomIn();
    void zoomOut();
    void fitToView();

private slots:
    void startProduct();
    void checkData();
    void addDefects(const TarnDefectIterator& first);
    void checkAcknowledgementStates();
    void updateTimes();
    void checkLayout();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TarnDefectWidget* createDefectWidget(const TarnDefectIterator& defect);
    TarnAbstractDefectWidget* createProductWidget(const TarnProductIterator& product);
    void addWidget(TarnAbstractDefectWidget* tile);
    void checkAcknowledgement(TarnDefectWidget* tile);
    void updateDataState();
    void updateDefectSizes();
    // How many of the oldest of n new tiles the next trimming would delete anyway, after
    // the held tiles before them (all shown), so that they need not be built.
    int tilesTrimmedAhead(int held, int n) const;
    void removeTile(TarnAbstractDefectWidget* tile);

    Ui::DefectListWidget* _ui;
    QPointer<TarnAbstractObservationModel> _pModel;
    QPointer<TarnOutputAcknowledgement> _pAcknowledgement;
    QPointer<TarnEngineConnection> _pConnection;
    JivFlowLayout* _pFlowLayout;
    QList<TarnAbstractDefectWidget*> _tiles;
    // Defect tiles the trimming took, hidden children of the content, for the next defects.
    QList<TarnDefectWidget*> _spareTiles;
    bool _bDrawDefectMask = false;
    QTimer _updateTimer;
    double _dWidthFactor;
};

#endif // TARNDEFECTLISTWIDGET_H
