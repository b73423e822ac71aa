/*
 * TarnDefectMap: the complete defect map of one product as the supervision page shows
 * it: the view over its scene between two rulers, the lane editor with its buttons under
 * it, and a tool row choosing the view mode (whole product, five fixed lengths of the
 * locale's measurement system, the custom area) and showing or hiding the lanes.
 *
 * It is the part that knows the model and the engine: it fills the scene with the shown
 * product (width, side edges, one marker per defect), adds the live defects (each with a
 * tooltip, within 800 ms per call, the view refitted once per call) and side edges, keeps at most 20 older tooltips (those
 * under the pointer are spared), recolours markers and tooltips when the acknowledgement
 * of the outputs changes, drops markers whose defects the model released, and exchanges
 * the lanes with the engine property "lanes" (millimetres across the web).
 *
 * Lanes are limited to the product width for the view and written to the engine only when
 * the operator changes them while a product of known width is shown: without one (before the first product, or a width that is not
 * a finite positive number) the engine's lanes are shown as they are and never replaced.
 * Lanes the engine refuses are told through textMessage() (its reason), and the engine's
 * lanes are shown again.
 *
 * Services (set by the map's maker, held through guarded pointers, not owned): the model
 * (setObservationModel(), before a product is shown), the engine connection
 * (setEngineConnection(): the engine of that moment, whose lanes are read at once) and the
 * output acknowledgement (setOutputAcknowledgement(); without it no defect waits for one).
 * Without model or engine the map shows no product and no engine lanes.
 *
 * Settings (organisation "Sarvik", application "Qualon"): "defectMapViewMode", read at
 * construction and written by the destructor. Life cycle: the map owns the scene and
 * deletes the view before it. Thread: GUI thread only.
 */
#ifndef TARNDEFECTMAP_H
#define TARNDEFECTMAP_H

#include "gui/models/tarndefectiterator.h"
#include "gui/application/tarngui_global.h"
#include "gui/application/tarnoutputacknowledgement.h"
#include "gui/views/tarnpanelview.h"
#include "gui/models/tarnproductiterator.h"
#include "gui/models/tarnsideedgeiterator.h"

#include <QButtonGroup>
#include <QFrame>
#include <QList>
#include <QPointF>
#include <QPointer>

class TarnAbstractObservationModel;
class TarnDefectMapDefectItem;
class TarnDefectMapScene;
class TarnDefectMapTooltipItem;
class TarnDefectMapView;
class TarnEngineConnection;
class TarnLanesFrame;
class TarnOutputAcknowledgement;

namespace Ui {
class TarnDefectMap;
}

class TARNGUI_EXPORT TarnDefectMap : public QFrame, public TarnDefectView
{
    Q_OBJECT

public:
    // Tooltips kept open besides the newest.
    static constexpr int maxTooltips = 20;
    // The time one call of addDefects() may take.
    static constexpr qint64 addDefectsBudgetMs = 800;

    explicit TarnDefectMap(QWidget* parent = nullptr);
    ~TarnDefectMap() override;

    void setObservationModel(TarnAbstractObservationModel* model);
    void setEngineConnection(TarnEngineConnection* connection);
    void setOutputAcknowledgement(TarnOutputAcknowledgement* acknowledgement);

    int maxTooltipZValue() const { return _nextTooltipZ; }
    TarnDefectMapView* view() const;
    TarnDefectMapScene* scene() const { return _scene; }
    TarnLanesFrame* lanesFrame() const;
    TarnProductIterator currentProduct() const { return _currentProduct; }
    // The markers of the shown product; null while none is shown.
    TarnDefectMapDefectItem* defectItem() const;
    QList<TarnDefectMapTooltipItem*> tooltips() const;
    QButtonGroup* viewModeButtons() { return &_viewModeGroup; }

public slots:
    void setProduct(TarnProductIterator it, bool lock) override;
    void addDefects(TarnDefectIterator it) override;
    void addSideEdges(TarnSideEdgeIterator it);
    void checkData() override;
    void setLockState(bool state) override;

signals:
    void defectClicked(TarnDefectIterator obs);
    void tooltipRemoved();
    void autoScrollStateChanged(bool state);
    // What the operator must be told: lanes the engine refused (its reason), after which
    // the map shows the engine's lanes again.
    void textMessage(const QString& message, int severity, int time);

private slots:
    void setLaneCoordinates(QList<double> laneCoordinates);
    void setLanesVisibility(bool visible);
    void viewScaleChanged(double xScale, double yScale, bool force);
    void removeTooltip(QObject* ptr);
    void createTooltip(QPointF position, TarnDefectIterator obs);
    void setViewButtonStates(int mode);
    void checkAcknowledgementStates();
    void checkLaneControls();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts of the form and those set in code, in the current language.
    void retranslate();
    // The view length buttons' texts, by the locale's units.
    void showLengthTexts();
    void init();
    void initMeasureBars();
    void clearProduct();
    void updateLanesFromServer();
    // Adds the defect's marker (false when no product takes it), with its card if asked.
    bool addDefect(const TarnDefectIterator& it, bool withTooltip, bool withSizeCheck);
    // Opens the card of the defect shown by the marker.
    void openTooltip(const TarnDefectIterator& it, int marker);
    // Passes a side edge in whole millimetres; an edge that was not found is skipped.
    void addEdge(double y, double left, double right);
    void checkAcknowledgement(TarnDefectMapTooltipItem* tooltip);
    Tarn::AcknowledgementState acknowledgementState(const TarnDefectIterator& defect) const;

    Ui::TarnDefectMap* _ui;
    QPointer<TarnAbstractObservationModel> _model;
    TarnProductIterator _currentProduct;
    TarnDefectMapScene* _scene = nullptr;
    QList<QObject*> _tooltips;
    double _xScale = 1.0;
    double _yScale = 1.0;
    double _lastPassXScale = 1.0;
    double _lastPassYScale = 1.0;
    QButtonGroup _viewModeGroup;
    int _nextTooltipZ = 0;
    bool _checkingData = false;
    QPointer<QObject> _engine;
    QPointer<TarnOutputAcknowledgement> _acknowledgement;
    // The shown product's width is known: lanes are limited to it and written back.
    bool _hasWidth = false;
    // The lanes as read from the engine (limited to the width) or last written.
    QList<double> _shownLanes;
};

#endif // TARNDEFECTMAP_H
