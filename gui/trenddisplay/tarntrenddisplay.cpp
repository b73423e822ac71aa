/*
 * Wires the trend view to its rulers, scroll bar, class buttons and selection dialogs. A click on
 * a tool button runs choose(), whose result goes through a setter to the view, and the axis
 * buttons' texts are then read back from there. Class buttons are built from the catalogue, after
 * which their states must be pushed to the view, since building them sends no signal; buttons and
 * graphs are matched by class id. Settings are read in init() and when buttons are built, and
 * written in the destructor while the view still exists.
 */
#include "gui/trenddisplay/tarntrenddisplay.h"

#include "ui_tarntrenddisplay.h"

#include "core/classification/tarnclassinfo.h"
#include "core/tarnunits.h"
#include "gui/application/tarnclasscatalogue.h"
#include "gui/toolkit/tarnclassinfobutton.h"
#include "gui/toolkit/tarnrulers.h"
#include "gui/trenddisplay/tarntrenddisplayview.h"
#include "gui/trenddisplay/tarntrendtypeselectiondialog.h"
#include "gui/trenddisplay/tarnxaxisselectiondialog.h"
#include "gui/trenddisplay/tarnyaxisselectiondialog.h"
#include "gui/application/tarnclientsettings.h"

#include <QVariantMap>
#include <QEvent>

namespace {
const char* const xAxisKey = "trendDisplayXAxisLength";
const char* const yAxisKey = "trendDisplayYAxisLength";
const char* const windowKey = "trendDisplayMeasurementWindow";
const char* const visibleKey = "trendDisplayClassVisibleStates";
constexpr int defaultXAxisLength = 100000;
constexpr int defaultYAxisLength = 500;
constexpr int defaultWindow = 100000;

// A stored value below the smallest the view can use is replaced by the default.
int storedValue(const QSettings& settings, const char* key, int fallback, int minimum)
{
    // Text that is no number reads as 0, which is below the minimum of 1 used for the axis lengths
    // and so gives the default as well.
    const int value = settings.value(QLatin1String(key), fallback).toInt();
    return value < minimum ? fallback : value;
}
} // namespace

TarnTrendDisplay::TarnTrendDisplay(QWidget* parent) : QFrame(parent), _ui(new Ui::TrendDisplay)
{
    _ui->setupUi(this);
    init();
}

TarnTrendDisplay::~TarnTrendDisplay()
{
    // The lengths are read from the view, so saving has to come before it is deleted.
    TarnClientSettings settings;
    settings.setValue(QLatin1String(xAxisKey), _ui->_pView->xAxisLength());
    settings.setValue(QLatin1String(yAxisKey), _ui->_pView->yAxisLength());
    settings.setValue(QLatin1String(windowKey), _measurementWindow);
    QVariantMap visible;
    for (TarnPushButton* button : std::as_const(_classButtons))
        visible.insert(QString::number(static_cast<TarnClassInfoButton*>(button)->classId()), button->checked());
    settings.setValue(QLatin1String(visibleKey), visible);
    _ui->_pView->stop();
    // A deleted child leaves its parent's list, so QFrame's destructor will not delete the view a
    // second time; deleting _ui frees the struct of pointers, not the widgets.
    delete _ui->_pView;
    delete _ui;
}

TarnTrendDisplayView* TarnTrendDisplay::view() const
{
    return _ui->_pView;
}

void TarnTrendDisplay::init()
{
    const TarnClientSettings settings;
    _ui->_pView->setScrollBar(_ui->_pScrollBar);
    buildClassButtons({});

    TarnTrendDisplayView* view = _ui->_pView;
    connect(view, &TarnTrendDisplayView::yScaleChanged, _ui->_pMeasureBarVertical, &JivMeasureBar::setScale);
    connect(view, &TarnTrendDisplayView::xScaleChanged, _ui->_pMeasureBarHorizontal, &JivMeasureBar::setScale);
    connect(view, &TarnTrendDisplayView::autoScrollStateChanged, this, &TarnTrendDisplay::autoScrollStateChanged);
    connect(view, &TarnTrendDisplayView::productChanged, this, &TarnTrendDisplay::productChanged);
    connect(_ui->_pbtnXAxis, &QToolButton::clicked, this, &TarnTrendDisplay::showXAxisDialog);
    connect(_ui->_pbtnYAxis, &QToolButton::clicked, this, &TarnTrendDisplay::showYAxisDialog);
    connect(_ui->_pbtnTrendType, &QToolButton::clicked, this, &TarnTrendDisplay::showTrendTypeDialog);

    setFrameShape(QFrame::NoFrame);
    initMeasureBars();

    // The setters run after the scale signals are connected, because the view emits its scales
    // when a length is set and the rulers take them from there.
    setMeasurementWindow(storedValue(settings, windowKey, defaultWindow, int(TarnTrendDisplayView::binLength)));
    setXAxisLength(storedValue(settings, xAxisKey, defaultXAxisLength, 1));
    setYAxisLength(storedValue(settings, yAxisKey, defaultYAxisLength, 1));
    updateClassVisibleStates();
}

void TarnTrendDisplay::buildClassButtons(QList<TarnClassInfo> infos)
{
    // Stored states come first and the present buttons overwrite them: a class stored as visible
    // but unchecked now stays unchecked. An id found in neither starts visible.
    QVariantMap visible = TarnClientSettings().value(QLatin1String(visibleKey), QVariantMap()).toMap();
    for (TarnPushButton* button : std::as_const(_classButtons))
        visible.insert(QString::number(static_cast<TarnClassInfoButton*>(button)->classId()), button->checked());
    // The states are already copied. From here until the new list is assigned nothing may read
    // _classButtons, since its pointers lead to deleted widgets.
    qDeleteAll(_classButtons);
    // What is left is the stretch after the buttons.
    while (QLayoutItem* item = _ui->_pClassesLayout->takeAt(0))
        delete item;

    // Appended before the buttons are made, so that button i and infos.at(i) belong together in
    // the loop.
    infos.append(TarnClassInfo());
    _classButtons = TarnClassInfoButton::createButtons(infos);
    for (int i = 0; i < _classButtons.size(); ++i) {
        auto* button = static_cast<TarnClassInfoButton*>(_classButtons.at(i));
        button->setShowName(false);
        button->setCheckable(true);
        // Set before the connection is made, so restoring a state does not reach
        // classButtonToggled(); callers pass the states on with updateClassVisibleStates().
        button->setChecked(visible.value(QString::number(infos.at(i).classId()), true).toBool());
        connect(button, qOverload<int, bool>(&TarnPushButton::toggled), this, &TarnTrendDisplay::classButtonToggled);
        _ui->_pClassesLayout->addWidget(button);
    }
    _ui->_pClassesLayout->addStretch();
}

void TarnTrendDisplay::setObservationModel(TarnAbstractObservationModel* model)
{
    _ui->_pView->setObservationModel(model);
}

void TarnTrendDisplay::setClassCatalogue(TarnClassCatalogue* catalogue)
{
    // Without this, giving the same catalogue twice would run takeClasses() twice for each change.
    if (_catalogue)
        disconnect(_catalogue.data(), nullptr, this, nullptr);
    _catalogue = catalogue;
    if (catalogue)
        connect(catalogue, &TarnClassCatalogue::changed, this, &TarnTrendDisplay::takeClasses);
    takeClasses();
}

void TarnTrendDisplay::takeClasses()
{
    // A class applied while connected gets its graph; its defects leave the graph of
    // defects without a class, counted afresh by the view.
    buildClassButtons(_catalogue ? _catalogue->classInfos(QStringLiteral("defect")) : QList<TarnClassInfo>());
    // The view starts a graph new to it as visible, so the buttons' states have to be applied
    // afterwards.
    _ui->_pView->setClassCatalogue(_catalogue);
    updateClassVisibleStates();
}

void TarnTrendDisplay::initMeasureBars()
{
    TarnTrendDisplayView* view = _ui->_pView;
    JivMeasureBar* horizontal = _ui->_pMeasureBarHorizontal;
    JivMeasureBar* vertical = _ui->_pMeasureBarVertical;
    TarnRulers::attach(view, horizontal, vertical);
    horizontal->setShowAbsoluteValues(true);
    horizontal->setStartPos(view->horizontalStartPos());
    // The vertical ruler counts defects: plain numbers without units.
    vertical->setShowAbsoluteValues(true);
    vertical->setStartPos(view->verticalStartPos());
    vertical->setDrawUnitNames(false);
    vertical->setMinTickDistances({5, 15, 35});
    vertical->setTickScales({1, 5, 10, 50, 100, 500, 1000, 5000, 10000});
    vertical->setTickNames({QStringLiteral(" "), QString(), QStringLiteral("-"), QString(), QStringLiteral("-"),
                            QString(), QStringLiteral("-"), QString(), QStringLiteral("-")});
}

void TarnTrendDisplay::setProduct(TarnProductIterator it, bool lock)
{
    // While locked the view follows the newest product, not the one given.
    if (!lock)
        _ui->_pView->scrollTo(it);
    // Switching the lock off moves nothing, so the view stays where scrollTo() put it; switching
    // it on scrolls to the newest end.
    _ui->_pView->setAutoScrollState(lock);
}

void TarnTrendDisplay::setLockState(bool state)
{
    _ui->_pView->setAutoScrollState(state);
}

void TarnTrendDisplay::clear()
{
    _ui->_pView->stop();
}

void TarnTrendDisplay::start(bool lock)
{
    _ui->_pView->setAutoScrollState(lock);
    updateClassVisibleStates();
    // The view scrolls to the newest end on starting, with or without the lock; the lock decides
    // whether it keeps following.
    _ui->_pView->start();
}

template<class Dialog>
int TarnTrendDisplay::choose(QToolButton* button, const QString& title, int current)
{
    Dialog dialog(_ui->_pControlToolBar->mapToGlobal(button->pos()), TarnDialog::BottomLeft);
    dialog.setTitle(title);
    // A current length that is not on offer presets the next larger choice, or the last.
    dialog.setMeasure(current);
    const int result = dialog.exec() == QDialog::Accepted ? dialog.measure() : -1;
    button->setChecked(false);
    return result;
}

void TarnTrendDisplay::showXAxisDialog()
{
    const int length =
        choose<TarnXAxisSelectionDialog>(_ui->_pbtnXAxis, tr("Select X axis length"), _ui->_pView->xAxisLength());
    if (length >= 0)
        setXAxisLength(length);
}

void TarnTrendDisplay::showYAxisDialog()
{
    const int count =
        choose<TarnYAxisSelectionDialog>(_ui->_pbtnYAxis, tr("Select Y axis length"), _ui->_pView->yAxisLength());
    if (count >= 0)
        setYAxisLength(count);
}

void TarnTrendDisplay::showTrendTypeDialog()
{
    const int length =
        choose<TarnTrendTypeSelectionDialog>(_ui->_pbtnTrendType, tr("Select measured quantity"), _measurementWindow);
    if (length >= 0)
        setMeasurementWindow(length);
}

// The view ignores a length that is not positive; as the text is read back from it, the button
// shows the length in use, not the one asked for.
void TarnTrendDisplay::setXAxisLength(int length)
{
    _ui->_pView->setXAxisLength(length);
    showAxisTexts();
}

void TarnTrendDisplay::setYAxisLength(int length)
{
    _ui->_pView->setYAxisLength(length);
    showAxisTexts();
}

void TarnTrendDisplay::setMeasurementWindow(int length)
{
    // The full length is kept here for the text, the dialog and the settings, because the view
    // keeps whole bins alone.
    _measurementWindow = length;
    showAxisTexts();
    _ui->_pView->setMeasurementWindow(length);
}

void TarnTrendDisplay::showAxisTexts()
{
    _ui->_pbtnXAxis->setText(tr("X axis\n%1").arg(Tarn::lengthToString(_ui->_pView->xAxisLength(), 0)));
    _ui->_pbtnYAxis->setText(tr("Y axis\n%L1").arg(_ui->_pView->yAxisLength()));
    _ui->_pbtnTrendType->setText(tr("Defects /\n%1").arg(Tarn::lengthToString(_measurementWindow, 0)));
}

void TarnTrendDisplay::updateClassVisibleStates()
{
    for (TarnPushButton* button : std::as_const(_classButtons))
        _ui->_pView->setGraphVisible(static_cast<TarnClassInfoButton*>(button)->classId(), button->checked());
}

// The signal's number is used as a position in _classButtons, not as a class id, and is turned
// into the id here.
void TarnTrendDisplay::classButtonToggled(int index, bool toggled)
{
    if (index < 0 || index >= _classButtons.size())
        return;
    _ui->_pView->setGraphVisible(static_cast<TarnClassInfoButton*>(_classButtons.at(index))->classId(), toggled);
}

void TarnTrendDisplay::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnTrendDisplay::retranslate()
{
    _ui->retranslateUi(this);
    // retranslateUi() writes the form's own texts over the buttons, so the current lengths must be
    // put in again.
    showAxisTexts();
    // The button of defects without a class is named in the current language.
    buildClassButtons(_catalogue ? _catalogue->classInfos(QStringLiteral("defect")) : QList<TarnClassInfo>());
    updateClassVisibleStates();
}
