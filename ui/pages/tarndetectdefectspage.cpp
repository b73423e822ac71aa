/*
 * Connects a thresholding widget and a live defect list to the engine. Threshold moves are written
 * to the engine, and a refused write makes the widget show the engine's own values again. In the
 * other direction, each incoming image observation may yield a background level, which is passed
 * to the widget. The engine pointer can become null while the page lives, so the slots test it
 * before they write.
 */
#include "ui/pages/tarndetectdefectspage.h"

#include "core/observation/tarnimageobservation.h"
#include "core/tarn.h"
#include "gui/application/tarnapplication.h"
#include "gui/models/tarndefectiterator.h"
#include "gui/toolkit/tarnimagecontrolframe.h"
#include "ui/pages/tarnbackgroundlevel.h"
#include "ui_tarndetectdefectspage.h"
#include "gui/application/tarnengineinterface.h"

#include <QEvent>

TarnDetectDefectsPage::TarnDetectDefectsPage(const TarnPageServices& services, QWidget* parent) :
    QFrame(parent),
    _ui(new Ui::DetectDefectsPage), _services(services),
    _pEngine(services.engine())
{
    _ui->setupUi(this);
    _ui->_pDefectList->setImageControls(_ui->_pImageControlFrame);
    connect(_ui->_pImageControlFrame, &TarnImageControlFrame::maskClicked, this,
            &TarnDetectDefectsPage::showDefectMask);
    connect(_ui->_pThresholdingWidget, &TarnThresholdingWidget::lowThresholdChanged, this,
            &TarnDetectDefectsPage::setLowThreshold);
    connect(_ui->_pThresholdingWidget, &TarnThresholdingWidget::highThresholdChanged, this,
            &TarnDetectDefectsPage::setHighThreshold);
    // Without an engine the page still opens, but it receives no images and the widget keeps its
    // initial thresholds.
    if (_pEngine) {
        // The signal is connected by name because the engine is held as a plain QObject. The
        // slot's text must therefore match the declaration of setImage() exactly, as a mismatch
        // shows up only at run time.
        connect(_pEngine, TarnEngine::Signals::image.code, this, SLOT(setImage(JivVariant)));
        showThresholds();
    }
    _ui->_pDefectList->setEngineConnection(services.engineConnection());
    _ui->_pDefectList->setOutputAcknowledgement(services.outputAcknowledgement());
    _ui->_pDefectList->setObservationModel(services.observationModel());
    if (TarnApplication* application = services.application())
        connect(_ui->_pDefectList, &TarnDefectListWidget::defectClicked, application,
                &TarnApplication::showDefectDisplay, Qt::QueuedConnection);
    checkVisibility();
}

TarnDetectDefectsPage::~TarnDetectDefectsPage()
{
    delete _ui;
}

void TarnDetectDefectsPage::checkVisibility()
{
    _ui->_pControlToolBar->setVisible(_services.checkVisibility(QStringLiteral("detectDefects.controls")));
    _ui->_pThresholdingWidget->setVisible(
        _services.checkVisibility(QStringLiteral("detectDefects.thresholdingWidget")));
}

void TarnDetectDefectsPage::showDefectMask(bool para)
{
    _ui->_pDefectList->setDrawDefectMask(para);
}

void TarnDetectDefectsPage::setLowThreshold(double threshold)
{
    // With no engine the move is ignored. After a refusal both thresholds are read again, not just
    // this one, so the widget matches the engine.
    if (_pEngine && !_services.writeEngine(TarnEngine::lowThreshold, threshold))
        showThresholds();
}

void TarnDetectDefectsPage::setHighThreshold(double threshold)
{
    if (_pEngine && !_services.writeEngine(TarnEngine::highThreshold, threshold))
        showThresholds();
}

// Dereferences _pEngine without a test, so callers check it first, as the constructor and both
// threshold slots do.
void TarnDetectDefectsPage::showThresholds()
{
    _ui->_pThresholdingWidget->setThresholds(_pEngine->property(TarnEngine::lowThreshold).toDouble(),
                                             _pEngine->property(TarnEngine::highThreshold).toDouble());
}

void TarnDetectDefectsPage::setImage(JivVariant observation)
{
    // The signal carries a variant, and observations of other types are dropped before the
    // conversion below.
    if (observation.type() != Tarn::ImageObservation)
        return;
    // An image that yields no level leaves the last one in place.
    if (const std::optional<int> level = TarnBackgroundLevel::of(observation.value<TarnImageObservation>()))
        _ui->_pThresholdingWidget->setBackgroundLevel(*level);
}

void TarnDetectDefectsPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnDetectDefectsPage::retranslate()
{
    _ui->retranslateUi(this);
}
