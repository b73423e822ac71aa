/*
 * TarnCalibrationPage: the camera calibration. The operator tells how image lines are
 * triggered (pulse encoder, or the camera's own clock at constant speed), the current and
 * the maximum line speed, and the size of one pixel: its width measured on the live image
 * against a calibration target between two markers, and its length along the web. From
 * these the page derives the engine's camera timing (free-run exposure period or encoder
 * trigger rate), the exposure ceiling, the edge safety margin in pixels and the engine's
 * pixel size, and writes them by property name as soon as a dialog is accepted. Reset
 * writes back the engine's own values found when the page was built. Building the page
 * and reading the engine write nothing.
 *
 * Every rescaling starts from what the engine has (its pixel size, period, rate), never
 * from a value the page only shows, so positions along the web stay right. Inputs that
 * cannot give a timing (a speed of 0, an encoder without pulses, a base of 0) are refused
 * with a message and write nothing (TarnPageServices::tellRefusal); markers that are not
 * apart cannot be accepted in the pixel width dialog. A value the engine refuses ends the
 * calibration there: the operator is told the engine's reason, and the page shows the
 * engine's calibration again with Reset offered.
 *
 * Units: speeds in m/min (the engine's in m/s, factor 60; ft/min shown with imperial
 * units), lengths in mm. Life cycle: made by class name with its services; the engine is held
 * guarded and may vanish, after which nothing is written. A 2000 ms timer refreshes the
 * current speed and whether a current-speed calibration is possible. Thread: GUI thread.
 * Form texts use the context "CalibrationPage", the page's own "TarnCalibrationPage".
 */
#ifndef TARNCALIBRATIONPAGE_H
#define TARNCALIBRATIONPAGE_H

#include "core/observation/tarnimageobservation.h"
#include "gui/toolkit/tarnlaneview.h"
#include "platform/core/jivvariant.h"
#include "platform/widgets/jivrectangleoverlay.h"
#include "ui/pages/tarnimagelanes.h"

#include "gui/application/tarnpageservices.h"

#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QSizeF>
#include <QTimer>
#include <QVariant>

class JivMeasureBar;
class TarnPixelWidthDialog;

namespace Ui {
class CalibrationPage;
}

class TarnCalibrationPage : public QFrame, public TarnLaneView
{
    Q_OBJECT

public:
    explicit TarnCalibrationPage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr);
    ~TarnCalibrationPage() override;

    double mapToLaneView(int pixel) override;
    int mapFromLaneView(double coordinate) override;

    // The calibration as the page knows it ("pixelWidth", "pixelLength", "maximumSpeed",
    // "currentSpeed", "freeRun", "pixelLengthMinimum").
    QMap<QString, QVariant> calibrationValues() const { return _calibrationValues; }
    QRect targetRect() const { return _targetOverlay.rect(); }

signals:
    void calibrateAcceptionStateChanged(bool state);

private slots:
    void setImage(JivVariant observation);
    void saveImage();
    void updateTimedVariables();
    void setSynchronization();
    void setWebSpeed();
    void setMaxSpeed();
    void setPixelWidth();
    void setPixelLength();
    void readEdgeTrackers();
    void updateLaneOverlays(QList<double> coordinates);
    void reset();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts of the form and those set in code, in the current language.
    void retranslate();
    // The engine's settings that Reset writes back, as read at construction.
    struct EngineCalibration
    {
        QVariant exposurePeriod;
        QVariant triggerRate;
        QVariant maximumSpeed;
        QVariant freeRun;
        QVariant edgeSafetyMargin;
        QSizeF pixelSize;
    };

    // Each true when the engine took every value written (false without an engine).
    bool setSynchronization(bool freeRun);
    bool calibrateCurrentSpeed(double speed);
    bool calibrateMaximumSpeed(double speed);
    bool calibratePixelSize(double width, double length);
    bool updateExposureMaximum();
    // Writes one of the engine's settings; a refusal (told to the operator) is engineRefused().
    bool writeEngine(const char* name, const QVariant& value);
    // The page shows the engine's calibration again, and offers Reset: what was written
    // before the refusal may have been taken.
    void engineRefused();
    void updateCurrentSpeed();
    void updateCalibrationPageValues();
    // The calibration values from the engine; updateCameraSettings() also keeps them, and
    // the engine's settings, as what Reset goes back to, and shows them.
    void readEngineCalibration();
    void updateCameraSettings();
    double value(const char* key) const { return _calibrationValues.value(QLatin1String(key)).toDouble(); }
    void setValue(const char* key, const QVariant& value) { _calibrationValues.insert(QLatin1String(key), value); }
    bool freeRun() const { return _calibrationValues.value(QStringLiteral("freeRun")).toBool(); }
    // Asks for one speed in m/min (ft/min shown with imperial units); false when not accepted.
    bool askSpeed(const QString& title, const QString& text, double current, bool followAcception, double minimum,
                  double* speed);
    void calibrationChanged();

    Ui::CalibrationPage* _ui;
    TarnPageServices _services;
    QPointer<QObject> _pEngine;
    JivRectangleOverlay _targetOverlay;
    QTimer _timer;
    int _iFrameWidth = 0;
    int _iFrameHeight = 0;
    TarnImageObservation _currentObservation;
    JivMeasureBar* _pMeasureBar = nullptr;
    TarnImageLanes _lanes;
    QMap<QString, QVariant> _calibrationValues;
    QMap<QString, QVariant> _initialValues;
    EngineCalibration _initialEngine;
    QPointer<TarnPixelWidthDialog> _pPixelWidthDialog;
};

#endif // TARNCALIBRATIONPAGE_H
