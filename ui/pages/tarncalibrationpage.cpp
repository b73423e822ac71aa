/*
 * Turns the answers of the calibration dialogs into engine properties and keeps the button texts
 * in step. The calibration shown lives in one string-keyed map: a dialog slot fills its dialog
 * from it, passes the accepted value to a calibrate method, and that method writes the engine
 * before it updates the map. A refused write reloads the map from the engine, so a caller has to
 * stop there. The constructor fills the map and the values for Reset before the first poll of the
 * timer, because the poll compares the engine's speed with the map.
 */
#include "ui/pages/tarncalibrationpage.h"

#include "core/observation/tarnsideedgeobservation.h"
#include "core/tarnunits.h"
#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/models/tarnsideedgeiterator.h"
#include "platform/widgets/jivimagedisplay.h"
#include "platform/widgets/jivimageviewport.h"
#include "platform/widgets/jivmeasurebar.h"
#include "ui/pages/tarncalibration.h"
#include "ui/dialogs/tarndoublevaluedialog.h"
#include "ui/pages/tarnexposure.h"
#include "ui/pages/tarnliveimage.h"
#include "ui/dialogs/tarnpixellengthdialog.h"
#include "ui/dialogs/tarnpixelwidthdialog.h"
#include "ui/dialogs/tarnsynchronizationdialog.h"
#include "ui_tarncalibrationpage.h"
#include "gui/application/tarnengineinterface.h"

#include <QIcon>
#include <memory>
#include <QEvent>

namespace {

// Speeds of the dialogs: metres or feet per minute.
struct SpeedUnit
{
    QString suffix;
    double maximum;
    double factor; // metres per displayed unit
};

SpeedUnit speedUnit()
{
    if (Tarn::usesImperialUnits())
        return {QStringLiteral(" ft/min"), 2999.0, 0.3048};
    return {QStringLiteral(" m/min"), 999.0, 1.0};
}

// m/min to the mm/s that speedToString takes.
QString speedText(double metresPerMinute)
{
    // For example 30 m/min is 0.5 m/s and goes out as 500 mm/s.
    return Tarn::speedToString(metresPerMinute / 60.0 * 1000.0);
}

} // namespace

TarnCalibrationPage::TarnCalibrationPage(const TarnPageServices& services, QWidget* parent) :
    QFrame(parent),
    _ui(new Ui::CalibrationPage), _services(services),
    _pEngine(services.engine())
{
    _targetOverlay.setPen(QPen(QColor(Qt::red)));
    _targetOverlay.setBrush(QBrush(QColor(100, 0, 0, 10)));
    _ui->setupUi(this);
    if (_pEngine) {
        const QRect frame = _pEngine->property(TarnEngine::frameRect).toRect();
        _iFrameWidth = frame.width();
        _iFrameHeight = frame.height();
    }

    _lanes.setUp(_ui->_pLanesFrame, _ui->_pbtnLeft, _ui->_pbtnRight, _ui->_pImageDisplay, this,
                 TarnLanesFrame::CalibrationTargetWidth);
    connect(_ui->_pLanesFrame, &TarnLanesFrame::laneCoordinatesChanged, this,
            &TarnCalibrationPage::updateLaneOverlays);

    // This has to come before updateCameraSettings(), which reaches updateCalibrationPageValues(),
    // where the measure bar is used without a null check.
    _pMeasureBar = TarnLiveImage::setUp(_ui->_pImageDisplay, _ui->_pImageControlFrame, this, _pEngine,
                                        _services.pixelSize().width());
    connect(_ui->_pbtnWebSpeed, &QPushButton::clicked, this, &TarnCalibrationPage::setWebSpeed);
    connect(_ui->_pbtnMaxSpeed, &QPushButton::clicked, this, &TarnCalibrationPage::setMaxSpeed);
    connect(_ui->_pbtnSynchronization, &QPushButton::clicked, this, qOverload<>(&TarnCalibrationPage::setSynchronization));
    connect(_ui->_pbtnPixelWidth, &QPushButton::clicked, this, &TarnCalibrationPage::setPixelWidth);
    connect(_ui->_pbtnPixelLength, &QPushButton::clicked, this, &TarnCalibrationPage::setPixelLength);
    _ui->_pImageDisplay->imageViewport()->addOverlay(&_targetOverlay);

    // Fills the map and the values for Reset; the first poll and the edge reading below rely on
    // the map being there.
    updateCameraSettings();
    _timer.setSingleShot(false);
    _timer.setInterval(2000);
    connect(&_timer, &QTimer::timeout, this, &TarnCalibrationPage::updateTimedVariables);
    _timer.start();
    // The first poll is made directly, so the speed and the button state do not wait 2 s for the
    // timer.
    updateTimedVariables();
    readEdgeTrackers();

    _ui->_pbtnReset->setIcon(QIcon(QStringLiteral(":/icons/reset")));
    _ui->_pbtnReset->setEnabled(false);
    connect(_ui->_pbtnReset, &QPushButton::clicked, this, &TarnCalibrationPage::reset);
}

TarnCalibrationPage::~TarnCalibrationPage()
{
    // The overlay is a member and is destroyed before the QWidget base deletes the child widgets,
    // so the viewport has to let go of its address here, while _ui can still be used.
    _ui->_pImageDisplay->imageViewport()->removeOverlay(&_targetOverlay);
    delete _ui;
}

double TarnCalibrationPage::mapToLaneView(int pixel)
{
    return _lanes.toLane(pixel);
}

int TarnCalibrationPage::mapFromLaneView(double coordinate)
{
    return _lanes.fromLane(coordinate);
}

void TarnCalibrationPage::setImage(JivVariant observation)
{
    if (!TarnLiveImage::take(observation, _currentObservation, _ui->_pImageDisplay))
        return;
    // The size is passed by address, so later edge readings and target bands use the size of the
    // live image instead of the frame read at construction.
    TarnLiveImage::followSize(_currentObservation, &_iFrameWidth, &_iFrameHeight);
}

void TarnCalibrationPage::saveImage()
{
    TarnLiveImage::save(_currentObservation, _services);
}

void TarnCalibrationPage::updateTimedVariables()
{
    if (!_pEngine)
        return;
    const double speed = _pEngine->property(TarnEngine::currentSpeed).toDouble() * 60.0;
    bool acceptable = true;
    // A speed of 0 rules out the calibration only in encoder mode without pulses, the case
    // calibrateCurrentSpeed() refuses. In free run the exposure period is worked out without the
    // encoder.
    if (speed == 0.0 && !freeRun())
        acceptable = _pEngine->property(TarnEngine::encoderPulseFrequency).toDouble() > 0.0;
    // The button's enabled state doubles as the memory of the last answer, so the signal goes out
    // on a change and not at every poll.
    if (acceptable != _ui->_pbtnWebSpeed->isEnabled()) {
        _ui->_pbtnWebSpeed->setEnabled(acceptable);
        emit calibrateAcceptionStateChanged(acceptable);
    }
    // A speed entered by the operator stands until a poll reads a different one from the engine.
    if (value("currentSpeed") != speed) {
        setValue("currentSpeed", speed);
        updateCurrentSpeed();
    }
}

void TarnCalibrationPage::setSynchronization()
{
    TarnSynchronizationDialog dialog(QPoint(0, 0), TarnDialog::TopLeft);
    dialog.setTitle(tr("Synchronization"));
    // The order of the names fixes the meaning of the index: 0 is the encoder, 1 is free run. The
    // selection above and the comparison after exec() depend on it.
    dialog.setNames({tr("Pulse encoder"), tr("Constant speed")});
    dialog.selectIndex(freeRun() ? 1 : 0);
    dialog.setButtonVisible(TarnDialog::Remove, false);
    if (dialog.exec() == QDialog::Accepted && setSynchronization(dialog.selectedIndex() == 1))
        calibrationChanged();
    // Reached on acceptance, cancel and refusal alike, so the button does not stay checked once
    // the dialog is gone.
    _ui->_pbtnSynchronization->setChecked(false);
}

bool TarnCalibrationPage::setSynchronization(bool freeRun)
{
    if (!_pEngine)
        return false;
    // Only the mode is written; the exposure period and the trigger rate are left as the engine
    // has them.
    if (!writeEngine(TarnEngine::freeRun, freeRun))
        return false;
    setValue("freeRun", freeRun);
    return true;
}

// Takes and returns m/min and converts only at the dialog's edge. The output is written on
// acceptance alone, so after a cancel the caller's variable keeps its value.
bool TarnCalibrationPage::askSpeed(const QString& title, const QString& text, double current, bool followAcception,
                                   double minimum, double* speed)
{
    const SpeedUnit unit = speedUnit();
    TarnDoubleValueDialog dialog(QPoint(0, 0), TarnDialog::TopLeft);
    dialog.setTitle(title);
    dialog.setText(text);
    dialog.setButtonVisible(TarnDialog::Remove, false);
    dialog.setDecimals(1);
    dialog.setSingleStep(0.1);
    dialog.setSuffix(unit.suffix);
    // Both limits are in the displayed unit and are not converted: a minimum of 0.1 means 0.1
    // ft/min, or 0.03048 m/min, with imperial units.
    dialog.setRange(minimum, unit.maximum);
    dialog.setValue(current / unit.factor);
    // Signal and slot are matched by their text at run time: after a renaming this still compiles,
    // but the connection fails with a warning and the dialog no longer follows the encoder.
    if (followAcception)
        connect(this, SIGNAL(calibrateAcceptionStateChanged(bool)), &dialog, SLOT(setAcceptState(bool)));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *speed = dialog.value() * unit.factor;
    return true;
}

void TarnCalibrationPage::setWebSpeed()
{
    double speed = 0.0;
    // The range starts at 0 here, so a speed of 0 can be accepted in the dialog;
    // calibrateCurrentSpeed() is what turns it down, with a message.
    if (askSpeed(tr("Current speed"), tr("Current speed of machine:"), value("currentSpeed"), true, 0.0, &speed)
        && calibrateCurrentSpeed(speed))
        calibrationChanged();
    _ui->_pbtnWebSpeed->setChecked(false);
}

void TarnCalibrationPage::setMaxSpeed()
{
    double speed = 0.0;
    // A maximum of 0 gives no line period; the smallest step is the least there is.
    if (askSpeed(tr("Maximum speed"), tr("Maximum speed of machine:"), value("maximumSpeed"), false, 0.1, &speed)
        && calibrateMaximumSpeed(speed))
        calibrationChanged();
    _ui->_pbtnMaxSpeed->setChecked(false);
}

// Works out the new line timing completely before the first write, so an input that gives no
// timing leaves the engine untouched. Free run yields a period, encoder mode a rate; the one that
// stays empty is skipped when writing.
bool TarnCalibrationPage::calibrateCurrentSpeed(double speed)
{
    if (!_pEngine)
        return false;
    // The line rate comes from the pixel length the engine has, which a raised minimum
    // shown on this page has not reached yet.
    const double pixelLength = _services.pixelSize().height();
    std::optional<int> period;
    std::optional<double> rate;
    if (freeRun()) {
        period = TarnCalibration::exposurePeriod(speed, pixelLength);
    } else {
        const double encoder = _pEngine->property(TarnEngine::encoderPulseFrequency).toDouble();
        // Written as a negated comparison so that a NaN is refused along with 0 and negative
        // values.
        if (!(encoder > 0.0)) {
            _services.tellRefusal(tr("The current speed was not calibrated: the pulse encoder sends no pulses."));
            return false;
        }
        rate = TarnCalibration::triggerRate(speed, pixelLength, encoder);
    }
    if (!period && !rate) {
        _services.tellRefusal(pixelLength > 0.0
                                  ? tr("The current speed was not calibrated: the speed must be above 0.")
                                  : tr("The current speed was not calibrated: the engine reports no pixel length."));
        return false;
    }
    // The maximum is raised before the timing is written. With a maximum of 100 and a new speed of
    // 120, the maximum becomes 120 first; if the engine refuses that, the timing is not touched.
    if (value("maximumSpeed") < speed && !calibrateMaximumSpeed(speed))
        return false;
    if (period && !writeEngine(TarnEngine::exposurePeriod, *period))
        return false;
    if (rate && !writeEngine(TarnEngine::triggerRate, *rate))
        return false;
    // Set only after the writes succeeded; on a refusal the map already holds the engine's values
    // again.
    setValue("currentSpeed", speed);
    return true;
}

bool TarnCalibrationPage::calibrateMaximumSpeed(double speed)
{
    if (!_pEngine)
        return false;
    // The maximum cannot fall below the current speed shown: asking for 50 while the page shows 80
    // gives 80.
    speed = qMax(speed, value("currentSpeed"));
    const double minimum =
        TarnCalibration::pixelLengthMinimum(speed, _pEngine->property(TarnEngine::maximumTriggerFrequency).toInt());
    if (!writeEngine(TarnEngine::maximumSpeed, speed / 60.0))
        return false;
    // Raises the length on the page only. The engine's pixel size stays until calibratePixelSize()
    // is run with this value.
    if (value("pixelLength") < minimum)
        setValue("pixelLength", minimum);
    setValue("maximumSpeed", speed);
    setValue("pixelLengthMinimum", minimum);
    // Has to come last, since the exposure ceiling is computed from the maximum speed and pixel
    // length just stored in the map.
    return updateExposureMaximum();
}

bool TarnCalibrationPage::calibratePixelSize(double width, double length)
{
    if (!_pEngine)
        return false;
    // Both sizes are converted before anything else, so the comparison, the rescaling, the engine
    // and the map all work with the same numbers.
    width = TarnCalibration::pixelSize(width);
    length = TarnCalibration::pixelSize(length);
    // The engine's own pixel size is the base: it is what its timing was made for.
    const QSizeF old = _services.pixelSize();
    std::optional<int> period;
    std::optional<double> rate;
    // Line timing depends on the length, not on the width. A new length has to rescale the period
    // or the rate, or the same timing would stand for another speed; with an unchanged length
    // neither is written.
    if (length != old.height()) {
        if (freeRun())
            period = TarnCalibration::rescaledExposurePeriod(_pEngine->property(TarnEngine::exposurePeriod).toInt(),
                                                             old.height(), length);
        else
            rate = TarnCalibration::rescaledTriggerRate(_pEngine->property(TarnEngine::triggerRate).toDouble(), old.height(),
                                                        length);
        if (!period && !rate) {
            _services.tellRefusal(tr("The pixel size was not calibrated: the engine reports no pixel length or line "
                                     "timing to keep the speed from."));
            return false;
        }
    }
    if (period && !writeEngine(TarnEngine::exposurePeriod, *period))
        return false;
    if (rate && !writeEngine(TarnEngine::triggerRate, *rate))
        return false;
    // This call does not pass through the page's writeEngine(), so engineRefused() has to be
    // called by hand. The timing may already be written by then, which is why Reset is offered.
    if (!_services.setPixelSize(QSizeF(width, length))) {
        engineRefused();
        return false;
    }
    setValue("pixelWidth", width);
    setValue("pixelLength", length);
    // The margin keeps its physical width; the int property takes the value rounded.
    if (width == old.width() || !(old.width() > 0.0))
        return true;
    // A margin of 20 px at 0.1 mm is 2 mm; with a new width of 0.2 mm it becomes 20 * (0.1 / 0.2)
    // = 10 px. An old width of 0 gives no ratio and was turned away above.
    return writeEngine(TarnEngine::edgeSafetyMargin,
                       _pEngine->property(TarnEngine::edgeSafetyMargin).toDouble() * (old.width() / width));
}

void TarnCalibrationPage::setPixelWidth()
{
    auto* dialog = new TarnPixelWidthDialog(QPoint(0, 0), TarnDialog::TopLeft);
    _pPixelWidthDialog = dialog;
    dialog->setTitle(tr("Pixel width"));
    dialog->setPixelWidth(value("pixelWidth"));
    dialog->setMeasurementWidthInPixels(_targetOverlay.rect().width());
    dialog->setPixelLengthMinimum(value("pixelLengthMinimum"));
    dialog->setButtonVisible(TarnDialog::Remove, false);
    // The answer comes back by a detour: readEdgeTrackers() calls updateLaneOverlays(), which
    // hands the new band width to the dialog through _pPixelWidthDialog.
    connect(dialog, &TarnPixelWidthDialog::trackEdges, this, &TarnCalibrationPage::readEdgeTrackers);
    if (dialog->exec() == QDialog::Accepted) {
        const double width = dialog->pixelWidth();
        // Without "same length" the page's length is used. calibrateMaximumSpeed() may have raised
        // it above the engine's, so accepting a width can bring that length to the engine too.
        if (calibratePixelSize(width, dialog->lengthSame() ? width : value("pixelLength")))
            calibrationChanged();
    }
    // Deleting the dialog clears the guarded pointer, and later marker moves skip it.
    delete dialog;
    _ui->_pbtnPixelWidth->setChecked(false);
}

void TarnCalibrationPage::setPixelLength()
{
    TarnPixelLengthDialog dialog(QPoint(0, 0), TarnDialog::TopLeft);
    dialog.setTitle(tr("Pixel length"));
    dialog.setPixelWidth(value("pixelWidth"));
    dialog.setPixelLength(value("pixelLength"));
    dialog.setMinimum(value("pixelLengthMinimum"));
    dialog.setButtonVisible(TarnDialog::Remove, false);
    if (dialog.exec() == QDialog::Accepted && calibratePixelSize(value("pixelWidth"), dialog.pixelLength()))
        calibrationChanged();
    _ui->_pbtnPixelLength->setChecked(false);
}

// Starts from the full image width and moves a side only where an edge was found. With edges at
// 120 and 900 and a margin of 10 the markers go to 110 and 910.
void TarnCalibrationPage::readEdgeTrackers()
{
    if (!_pEngine)
        return;
    double left = 0.0;
    double right = _iFrameWidth;
    TarnAbstractObservationModel* model = _services.observationModel();
    const TarnSideEdgeIterator edge = model ? model->lastSideEdge(Tarn::invalidProductId) : TarnSideEdgeIterator();
    if (edge.isValid()) {
        // A side that found no edge (-1) keeps the image border instead of a column
        // outside the image.
        const int margin = _pEngine->property(TarnEngine::edgeSafetyMargin).toInt();
        if (edge->left() >= 0)
            left = edge->left() - margin;
        if (edge->right() >= 0)
            right = edge->right() + margin;
    }
    const QList<double> coordinates{left, right};
    _ui->_pLanesFrame->setLaneCoordinates(coordinates);
    // Called directly, so the band is set whether or not setting the coordinates makes the lanes
    // frame emit its signal.
    updateLaneOverlays(coordinates);
}

void TarnCalibrationPage::updateLaneOverlays(QList<double> coordinates)
{
    // A list that is not exactly one pair leaves the band as it is and only redraws the image.
    if (coordinates.size() == 2) {
        _targetOverlay.setRect(TarnImageLanes::band(coordinates.at(0), coordinates.at(1), _iFrameHeight));
        if (_pPixelWidthDialog)
            _pPixelWidthDialog->setMeasurementWidthInPixels(_targetOverlay.rect().width());
    }
    _ui->_pImageDisplay->imageViewport()->updateImage();
}

void TarnCalibrationPage::reset()
{
    if (_pEngine) {
        // The engine's own settings come back as they were: re-deriving them from the
        // speed measured then would be wrong once the speed or the encoder has changed.
        const std::pair<const char*, const QVariant*> settings[] = {
            {TarnEngine::maximumSpeed, &_initialEngine.maximumSpeed},     {TarnEngine::freeRun, &_initialEngine.freeRun},
            {TarnEngine::exposurePeriod, &_initialEngine.exposurePeriod}, {TarnEngine::triggerRate, &_initialEngine.triggerRate},
            {TarnEngine::edgeSafetyMargin, &_initialEngine.edgeSafetyMargin}};
        // Each is written whatever became of the others; one the engine refuses leaves
        // the page showing the engine's calibration, and Reset may be tried again.
        bool taken = true;
        // The write stands to the left of &&, so an earlier refusal does not skip it. It uses the
        // service directly because the page's writeEngine() would reload the map at each refusal.
        // An invalid variant means the engine had no such property at construction.
        for (const auto& [name, setting] : settings)
            if (setting->isValid())
                taken = _services.writeEngine(name, *setting) && taken;
        taken = _services.setPixelSize(_initialEngine.pixelSize) && taken;
        if (!taken) {
            engineRefused();
            return;
        }
        // The map goes back before the exposure check, which reads the maximum speed and pixel
        // length from it.
        _calibrationValues = _initialValues;
        if (!updateExposureMaximum())
            return;
    }
    updateCalibrationPageValues();
    _ui->_pbtnReset->setEnabled(false);
}

void TarnCalibrationPage::calibrationChanged()
{
    updateCalibrationPageValues();
    _ui->_pbtnReset->setEnabled(true);
}

bool TarnCalibrationPage::updateExposureMaximum()
{
    // With no engine there is no exposure to limit, and this counts as success, unlike in the
    // calibrate methods.
    if (!_pEngine)
        return true;
    const int limit = TarnExposure::maximum(_pEngine->property(TarnEngine::cameraType).toInt(), value("maximumSpeed") / 60.0,
                                            value("pixelLength"));
    // Only ever lowers the exposure: at a limit of 40 a time of 60 is written as 40, while 30
    // stays and nothing is written.
    return _pEngine->property(TarnEngine::exposureTime).toInt() <= limit || writeEngine(TarnEngine::exposureTime, limit);
}

// On false the map has already been reloaded, so a caller must return without setting its own
// values, or the page would show something the engine did not take.
bool TarnCalibrationPage::writeEngine(const char* name, const QVariant& value)
{
    if (_services.writeEngine(name, value))
        return true;
    engineRefused();
    return false;
}

// Reads before it refreshes, so the buttons show what the engine holds. Nothing is written here,
// so a refusal cannot lead to another one.
void TarnCalibrationPage::engineRefused()
{
    readEngineCalibration();
    calibrationChanged();
}

void TarnCalibrationPage::updateCurrentSpeed()
{
    _ui->_pbtnWebSpeed->setText(tr("Current speed") + QLatin1Char('\n') + speedText(value("currentSpeed")));
}

void TarnCalibrationPage::updateCalibrationPageValues()
{
    _ui->_pbtnPixelWidth->setText(tr("Pixel width") + QLatin1Char('\n') + Tarn::lengthToString(value("pixelWidth"), -1));
    _ui->_pbtnPixelLength->setText(tr("Pixel length") + QLatin1Char('\n')
                                   + Tarn::lengthToString(value("pixelLength"), -1));
    _ui->_pbtnMaxSpeed->setText(tr("Maximum speed") + QLatin1Char('\n') + speedText(value("maximumSpeed")));
    _ui->_pbtnSynchronization->setText(tr("Synchronization") + QLatin1Char('\n')
                                       + (freeRun() ? tr("Constant speed") : tr("Pulse encoder")));
    updateCurrentSpeed();
    // The lanes frame and the measure bar keep a pixel width of their own and have to be told of
    // each change, or they would go on with the old scale.
    _ui->_pLanesFrame->setPixelSize(value("pixelWidth"));
    _pMeasureBar->setPhysicalPixelSize(value("pixelWidth"));
}

void TarnCalibrationPage::readEngineCalibration()
{
    if (!_pEngine)
        return;
    const QSizeF pixelSize = _services.pixelSize();
    const double maximumSpeed = _pEngine->property(TarnEngine::maximumSpeed).toDouble();
    setValue("pixelWidth", pixelSize.width());
    setValue("pixelLength", pixelSize.height());
    setValue("maximumSpeed", maximumSpeed * 60.0);
    setValue("currentSpeed", _pEngine->property(TarnEngine::currentSpeed).toDouble() * 60.0);
    setValue("freeRun", _pEngine->property(TarnEngine::freeRun).toBool());
    // Derived with the same function as in calibrateMaximumSpeed(), so the dialogs get the same
    // lower limit whether the speed was read or entered.
    setValue("pixelLengthMinimum", TarnCalibration::pixelLengthMinimum(
                                       maximumSpeed * 60.0, _pEngine->property(TarnEngine::maximumTriggerFrequency).toInt()));
}

void TarnCalibrationPage::updateCameraSettings()
{
    // Has to run first: the pixel size kept for Reset is taken from the map. The initializer below
    // follows the field order of EngineCalibration; five fields are variants, so a swapped pair
    // would still compile.
    readEngineCalibration();
    if (_pEngine)
        _initialEngine = {_pEngine->property(TarnEngine::exposurePeriod), _pEngine->property(TarnEngine::triggerRate),
                          _pEngine->property(TarnEngine::maximumSpeed),   _pEngine->property(TarnEngine::freeRun),
                          _pEngine->property(TarnEngine::edgeSafetyMargin),
                          QSizeF(value("pixelWidth"), value("pixelLength"))};
    // Only shown: the ceiling is applied to the engine when the operator changes the
    // calibration, never because a page was opened.
    updateCalibrationPageValues();
    _initialValues = _calibrationValues;
}

void TarnCalibrationPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnCalibrationPage::retranslate()
{
    // This puts the form's own texts back on the buttons, so the values have to be filled in again
    // afterwards.
    _ui->retranslateUi(this);
    updateCalibrationPageValues();
}
