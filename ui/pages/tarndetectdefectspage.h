/*
 * TarnDetectDefectsPage: the sensitivity of defect detection. The defects the engine
 * finds are shown live in a defect list; below it the thresholding widget sets the
 * engine's "lowThreshold" and "highThreshold" (factors of the background grey level),
 * written 400 ms after the last move (a value the engine refuses is told to the operator
 * and the engine's thresholds are shown again), and previews them on the background level of the
 * live image (the mean grey level over its inspected area). A defect clicked in the list
 * opens the defect display through the application, after the click has been handled.
 *
 * The configuration's visibility keys "detectDefects.controls" (the list's tool bar) and
 * "detectDefects.thresholdingWidget" (the lower panel) hide parts of the page. The page
 * asks for confirmation before it is left but holds nothing to save.
 *
 * Life cycle: made by class name with its services; the engine is held guarded. Thread: GUI
 * thread. Form texts use the context "DetectDefectsPage".
 */
#ifndef TARNDETECTDEFECTSPAGE_H
#define TARNDETECTDEFECTSPAGE_H

#include "gui/toolkit/tarnconfirmable.h"
#include "platform/core/jivvariant.h"

#include "gui/application/tarnpageservices.h"

#include <QFrame>
#include <QPointer>

namespace Ui {
class DetectDefectsPage;
}

class TarnDetectDefectsPage : public QFrame, public TarnConfirmable
{
    Q_OBJECT
    Q_INTERFACES(TarnConfirmable)

public:
    explicit TarnDetectDefectsPage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr);
    ~TarnDetectDefectsPage() override;

    bool needConfirmation() const override { return true; }
    void checkVisibility();

private slots:
    void showDefectMask(bool para);
    void setLowThreshold(double threshold);
    void setHighThreshold(double threshold);
    void setImage(JivVariant observation);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The form's texts in the current language.
    void retranslate();
    // The engine's thresholds, shown (and made the Reset positions) without a write.
    void showThresholds();

    Ui::DetectDefectsPage* _ui;
    TarnPageServices _services;
    QPointer<QObject> _pEngine;
};

#endif // TARNDETECTDEFECTSPAGE_H
