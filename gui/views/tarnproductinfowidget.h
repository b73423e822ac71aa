/*
 * TarnProductInfoWidget: the panel that shows the figures of one product of an observation
 * model (times, speeds, dimensions, averages, defect counts per class in all and in the last
 * 100 m or 300 ft) and chooses which product the supervision views beside it show.
 *
 * Live or browsing: live (the Live button checked) follows the newest product and moves on at
 * every product start; the arrow buttons browse and leave live mode; Live goes back. While the
 * shown product is the model's newest, new defects and side edges are passed on (defectsAdded,
 * sideEdgesAdded) and refresh the figures at once; a change of the shown product's
 * observations asks the view to reload (dataChanged). The engine's speed refreshes at most
 * once per 2 s.
 *
 * Model: held through a guarded pointer; a model the application deletes at a lost connection
 * counts as none. The shown product deleted from the model sends the panel back to live mode
 * with a message to the operator. The window counts follow the shown product's new defects
 * (TarnWindowCounter) and are read afresh when the model removes or inserts defects.
 *
 * Services (set by the panel's maker): the class catalogue (setClassCatalogue(): one row per
 * defect class, built anew at every call and whenever the catalogue changes, and always one
 * for undefined classes; without it only that one) and the engine connection (setEngineConnection(): the
 * speed of the engine of that moment and its clock for the unfinished product's duration;
 * without it no speed and the local clock), held through a guarded pointer. What the operator
 * must be told goes out by textMessage().
 *
 * Life cycle: made without services or model (one row for undefined classes). Thread: GUI
 * thread.
 */
#ifndef TARNPRODUCTINFOWIDGET_H
#define TARNPRODUCTINFOWIDGET_H

#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/application/tarngui_global.h"
#include "gui/toolkit/tarnwindowcounter.h"
#include "platform/core/jivtimer.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class QLabel;
class TarnClassCatalogue;
class TarnClassInfo;
class TarnClassLabel;
class TarnEngineConnection;

namespace Ui {
class TarnProductInfoWidget;
}

class TARNGUI_EXPORT TarnProductInfoWidget : public QFrame
{
    Q_OBJECT

public:
    explicit TarnProductInfoWidget(QWidget* parent = nullptr);
    ~TarnProductInfoWidget() override;

    TarnProductIterator currentProduct() const { return _currentProduct; }
    bool isLocked() const;
    void setObservationModel(TarnAbstractObservationModel* model);
    void setClassCatalogue(TarnClassCatalogue* catalogue);
    void setEngineConnection(TarnEngineConnection* connection);

    // "hh:mm:ss", hours not limited to two digits; a negative duration shows as 0.
    static QString formatDuration(qint64 seconds);

signals:
    void productChanged(TarnProductIterator it, bool lock);
    void defectsAdded(TarnDefectIterator it);
    void sideEdgesAdded(TarnSideEdgeIterator it);
    void dataChanged();
    void lockStateChanged(bool state);
    // For the operator's message bar (severity 0 information, 1 warning; time in ms).
    void textMessage(const QString& message, int severity, int time);

public slots:
    void setProduct(const TarnProductIterator& iterator, bool lock = false, bool sendSignal = false);

private slots:
    void addDefects(const TarnDefectIterator& it);
    void addSideEdges(const TarnSideEdgeIterator& it);
    void startProduct();
    void finishProduct();
    void checkProductData(Tarn::ProductId id);
    void checkData(Tarn::ProductId id);
    void checkBrowseButtons();
    void nextProduct();
    void previousProduct();
    void setLockState(bool state);
    void setCurrentSpeed(double speed);
    void takeClasses();

public slots:
    void setAutoScrollState(bool state);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts of the form and those set in code, in the current language.
    void retranslate();
    void showUnitTitles();
    void init();
    void buildClassRows(QList<TarnClassInfo> classes);
    void updateLabels();
    void clearLabels();
    void setClassRowContents(int row, int total, int lastN);
    bool showsNewestProduct() const;

    Ui::TarnProductInfoWidget* _ui;
    TarnProductIterator _currentProduct;
    // The id of the valid product last set, to tell a deletion of it from others.
    Tarn::ProductId _shownProductId = Tarn::invalidProductId;
    QPointer<TarnAbstractObservationModel> _pModel;
    QList<TarnClassLabel*> _classLabels;
    QList<QLabel*> _countLabels;
    QLabel* _pTotalLabel = nullptr;
    QLabel* _pWindowTotalLabel = nullptr;
    // The first row of the class counts in the grid, under the fixed rows of the form.
    int _iFirstClassRow = 0;
    QPointer<TarnClassCatalogue> _pCatalogue;
    QPointer<TarnEngineConnection> _pConnection;
    QPointer<QObject> _pEngine;
    double _dCurrentSpeed = 0.0;
    double _dEffectiveWidth = 0.0;
    double _dLeftMargin = 0.0;
    double _dRightMargin = 0.0;
    JivTimer _refreshTimer;
    // The window counts of the shown product, followed as its defects arrive.
    TarnWindowCounter _windowCounter;
};

#endif // TARNPRODUCTINFOWIDGET_H
