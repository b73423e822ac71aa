/*
 * TarnBrightnessPage: the camera page on which the operator makes the live image darker
 * or lighter with one slider that covers two camera settings in a row: its lower part is
 * the exposure time in microseconds up to one line period at the maximum speed, its last
 * 100 steps the camera gain in percent once the exposure is at its maximum. Every slider
 * value is written at once to the engine ("exposureTime", then "gain" from 0.0 to 1.0);
 * a value the engine refuses is told to the operator and the slider shows the engine's
 * settings again. Reset goes back to the position found when the page was built.
 *
 * Life cycle: made by class name with its services (TarnPageServices); takes the engine once
 * from them and reads its camera settings then; afterwards it only writes (and reads
 * them again when the engine refused a value). Without an
 * engine the page shows the default range and writes nothing. Thread: GUI thread; live
 * images arrive through the shared live image set-up (TarnLiveImage). Form texts use the
 * context "BrightnessPage", the page's own "TarnBrightnessPage".
 */
#ifndef TARNBRIGHTNESSPAGE_H
#define TARNBRIGHTNESSPAGE_H

#include "core/observation/tarnimageobservation.h"
#include "platform/core/jivvariant.h"

#include "gui/application/tarnpageservices.h"

#include <QFrame>
#include <QPointer>

class JivMeasureBar;

namespace Ui {
class BrightnessPage;
}

class TarnBrightnessPage : public QFrame
{
    Q_OBJECT

public:
    explicit TarnBrightnessPage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr);
    ~TarnBrightnessPage() override;

    // Exposure time (µs) and gain (%) of a slider value.
    int getExposureTime(int value) const;
    int getGain(int value) const;
    int maximumExposure() const { return _iMaximumExposure; }

private slots:
    void setBrightness(int value);
    void setImage(JivVariant observation);
    void saveImage();
    void reset();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts of the form and those set in code, in the current language.
    void retranslate();
    void updateBrightnessLabels(int exposure, int gain);
    void updateBrightnessLabels();
    void updateExposureMaximum();
    void updateCameraSettings();
    // The slider position of the engine's exposure and gain; shown without a write.
    int engineBrightness() const;
    void showBrightness(int value);

    Ui::BrightnessPage* _ui;
    TarnPageServices _services;
    TarnImageObservation _currentObservation;
    QPointer<QObject> _pEngine;
    int _iCameraType = 0;
    JivMeasureBar* _pMeasureBar = nullptr;
    int _iMaximumExposure = 1000000;
    int _iStoredValue = 0;
};

#endif // TARNBRIGHTNESSPAGE_H
