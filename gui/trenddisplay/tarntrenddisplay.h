/*
 * TarnTrendDisplay: the complete trend display of the supervision page: the trend view
 * between two rulers and above its scroll bar, a row of class buttons that show or hide
 * each class's graph, and three tool buttons that open the selection dialogs for the X
 * axis length, the Y axis length and the measurement window. It computes nothing: it
 * configures the view, the rulers and the dialogs, and relays two of the view's signals.
 *
 * Settings (organisation "Sarvik", application "Qualon"), read at construction and
 * written by the destructor: "trendDisplayXAxisLength", "trendDisplayYAxisLength",
 * "trendDisplayMeasurementWindow" and "trendDisplayClassVisibleStates" (class id as
 * decimal text to visible). Values a damaged store holds that the view cannot use (axis
 * lengths not positive, a window below one bin) are replaced by the defaults.
 *
 * Services (set by the display's maker): the observation model (setObservationModel(), which
 * the view follows from start()) and the class catalogue (setClassCatalogue(): one button and
 * one graph per defect class, built anew at every call and whenever the catalogue changes,
 * and always one for defects without a class; without it only that one). A button keeps its
 * state across new classes; a class new to the display takes its stored state.
 *
 * Life cycle: idle after construction; start(lock) makes the view follow the model,
 * clear() returns it to idle. Thread: GUI thread only.
 */
#ifndef TARNTRENDDISPLAY_H
#define TARNTRENDDISPLAY_H

#include "gui/application/tarngui_global.h"
#include "gui/views/tarnpanelview.h"
#include "gui/models/tarnproductiterator.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class QToolButton;
class TarnAbstractObservationModel;
class TarnClassCatalogue;
class TarnClassInfo;
class TarnPushButton;
class TarnTrendDisplayView;

namespace Ui {
class TrendDisplay;
}

class TARNGUI_EXPORT TarnTrendDisplay : public QFrame, public TarnPanelView
{
    Q_OBJECT

public:
    explicit TarnTrendDisplay(QWidget* parent = nullptr);
    ~TarnTrendDisplay() override;

    TarnTrendDisplayView* view() const;
    void setObservationModel(TarnAbstractObservationModel* model);
    void setClassCatalogue(TarnClassCatalogue* catalogue);
    QList<TarnPushButton*> classButtons() const { return _classButtons; }
    int measurementWindow() const { return _measurementWindow; }

public slots:
    void setProduct(TarnProductIterator it, bool lock) override;
    void setLockState(bool state) override;
    void clear();
    void start(bool lock);

signals:
    void autoScrollStateChanged(bool state);
    void productChanged(TarnProductIterator it);

private slots:
    void showXAxisDialog();
    void showYAxisDialog();
    void showTrendTypeDialog();
    void setXAxisLength(int length);
    void setYAxisLength(int length);
    void setMeasurementWindow(int length);
    void updateClassVisibleStates();
    void classButtonToggled(int index, bool toggled);
    void takeClasses();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts of the form and those set in code, in the current language.
    void retranslate();
    // The axis and quantity buttons' texts with the current lengths.
    void showAxisTexts();
    void init();
    void initMeasureBars();
    void buildClassButtons(QList<TarnClassInfo> infos);
    // Runs a selection dialog of that class above its tool button and returns the accepted
    // choice, or -1 when it was closed without one.
    template<class Dialog>
    int choose(QToolButton* button, const QString& title, int current);

    Ui::TrendDisplay* _ui;
    QList<TarnPushButton*> _classButtons;
    QPointer<TarnClassCatalogue> _catalogue;
    int _measurementWindow = 100000;
};

#endif // TARNTRENDDISPLAY_H
