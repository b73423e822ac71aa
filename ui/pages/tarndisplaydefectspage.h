/*
 * TarnDisplayDefectsPage: the page on which the operator supervises production: five view
 * buttons above a stack of five views (product table, defect table, defect map, trend
 * display, defect images) with the product information panel beside them.
 *
 * The panel decides which product the defect table, the map and the trend show and
 * whether they follow the newest data (its lock). Only the view on screen is wired: to the
 * panel (views 1 to 3) or to the model (views 0 and 4); setView() releases every view
 * first, so the others hold no product, no model and no connection; the views are
 * connected by type (TarnPanelView). The product table's
 * code changes go to the engine's setProductCode(Tarn::ProductId,QString) while it is
 * shown; the table passes them to the model itself.
 *
 * Clicks: a product double-clicked in the table opens it on the map; a defect clicked in
 * any view opens the full-size display through the application. Both arrive queued, so
 * the view that sent them has finished its event before setView() reloads the views; a
 * defect released meanwhile is not opened.
 *
 * Settings: "displayDefectsPage" (the view shown; 1 to 4, anything else the product
 * table) is read when the page is made and written when it goes. The configuration's
 * "pagesVisibility" keys hide view buttons, never a view restored from the settings.
 *
 * Model and engine: the model is taken once, when the page is made, and held weakly (the
 * application deletes it with a lost connection: then the views get none); the engine is
 * looked up each time the product table is bound.
 *
 * Life cycle: made parentless by the client program through the plug-in's class factory.
 * Thread: GUI thread only.
 */
#ifndef TARNDISPLAYDEFECTSPAGE_H
#define TARNDISPLAYDEFECTSPAGE_H

#include "gui/models/tarnabstractobservationmodel.h"

#include <QButtonGroup>
#include "gui/application/tarnpageservices.h"

#include <QFrame>
#include <QPointer>

namespace Ui {
class DisplayDefectsPage;
}

class TarnDisplayDefectsPage : public QFrame
{
    Q_OBJECT

public:
    enum View { ProductList = 0, DefectInfoList, DefectMap, TrendDisplay, DefectList };

    explicit TarnDisplayDefectsPage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr);
    ~TarnDisplayDefectsPage() override;

    int currentView() const;

private slots:
    void setShowDefectMask(bool state);
    void defectClicked(TarnDefectIterator defect);
    void productClicked(TarnProductIterator product);
    void setView(int view);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The form's texts in the current language.
    void retranslate();
    void connectProductList(bool on);
    void connectDefectInfoList(bool on);
    void connectDefectMap(bool on);
    void connectTrendDisplay(bool on);
    void checkVisibility();

    Ui::DisplayDefectsPage* _ui;
    TarnPageServices _services;
    QButtonGroup _buttonGroup;
    QPointer<TarnAbstractObservationModel> _pObservationModel;
    // The engine the product table's codes go to while it is connected.
    QPointer<QObject> _pEngine;
};

#endif // TARNDISPLAYDEFECTSPAGE_H
