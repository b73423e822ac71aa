/*
 * Turns button clicks into edits of one stored class description and shows the result on the same
 * buttons. A selecting slot runs its choice, leaves early when nothing usable came back, and
 * otherwise writes the description, refreshes the button from it and emits changed() last, so a
 * listener that calls classInfo() already sees the new value. The description's priority doubles
 * as the row index that the up, down and remove signals carry, so these point at the right row
 * only while the owner calls setRowIndex() after every change of order.
 */
#include "ui/classifier/tarnclassinforowwidget.h"

#include "core/tarn.h"
#include "gui/toolkit/tarncolorpicker.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "gui/toolkit/tarnnameselector.h"
#include "ui/classifier/tarnclasschoices.h"

#include "ui_tarnclassinforowwidget.h"

#include <QIcon>
#include <QEvent>

TarnClassInfoRowWidget::TarnClassInfoRowWidget(const TarnClassInfo& info, QWidget* parent)
    : QFrame(parent)
    , _classInfo(info)
    , _ui(new Ui::ClassInfoRowWidget)
{
    _ui->setupUi(this);
    init();
}

TarnClassInfoRowWidget::~TarnClassInfoRowWidget()
{
    delete _ui;
}

void TarnClassInfoRowWidget::init()
{
    _ui->_pbtnRemoveRow->setIcon(QIcon(QStringLiteral(":/icons/close")));
    connect(_ui->_pbtnRemoveRow, &QToolButton::clicked, this, &TarnClassInfoRowWidget::removeThisRow);
    connect(_ui->_pbtnColor, &TarnPushButton::clicked, this, &TarnClassInfoRowWidget::selectColor);
    connect(_ui->_pbtnName, &TarnPushButton::clicked, this, &TarnClassInfoRowWidget::selectName);
    connect(_ui->_pbtnOutputs, &TarnPushButton::clicked, this, &TarnClassInfoRowWidget::selectOutputs);
    connect(_ui->_pbtnStorageLevel, &TarnPushButton::clicked, this, &TarnClassInfoRowWidget::selectStorageLevel);
    // upClicked and downClicked each name a slot without arguments and a signal with an int.
    // qOverload<>() picks the slot, which then emits the signal with the index.
    connect(_ui->_pbtnUp, &QToolButton::clicked, this, qOverload<>(&TarnClassInfoRowWidget::upClicked));
    connect(_ui->_pbtnDown, &QToolButton::clicked, this, qOverload<>(&TarnClassInfoRowWidget::downClicked));
    _ui->_pbtnColor->setColor(_classInfo.color());
    _ui->_pbtnName->setTitle(_classInfo.name());
    _ui->_pbtnOutputs->setEnabled(false);
    updateOutputButton();
    updateStorageLevelButton();
    updateRowNumber();
}

// The index is stored as the priority in the row's copy, so classInfo() returns it too. Emits
// nothing; the caller reports the change.
void TarnClassInfoRowWidget::setRowIndex(int index)
{
    _classInfo.setPriority(index);
    updateRowNumber();
}

void TarnClassInfoRowWidget::setUpEnabled(bool enabled)
{
    _ui->_pbtnUp->setEnabled(enabled);
}

void TarnClassInfoRowWidget::setDownEnabled(bool enabled)
{
    _ui->_pbtnDown->setEnabled(enabled);
}

void TarnClassInfoRowWidget::updateRowNumber()
{
    _ui->_plblRowNumber->setText(QString::number(_classInfo.priority() + 1));
}

void TarnClassInfoRowWidget::updateOutputButton()
{
    _ui->_pbtnOutputs->setTitle(TarnGui::outputsToString(_classInfo));
}

void TarnClassInfoRowWidget::updateStorageLevelButton()
{
    _ui->_pbtnStorageLevel->setTitle(Tarn::storageLevelName(_classInfo.storageLevel()));
}

void TarnClassInfoRowWidget::selectName()
{
    const std::optional<QString> name = TarnNameSelector::getName(tr("Set name"), _classInfo.name());
    // No value and an empty name are treated alike: the class keeps its name and changed() is not
    // emitted.
    if (!name || name->isEmpty())
        return;
    _classInfo.setName(*name);
    _ui->_pbtnName->setTitle(_classInfo.name());
    emit changed();
}

void TarnClassInfoRowWidget::selectColor()
{
    TarnColorPicker picker(QPoint(), TarnDialog::TopLeft);
    picker.setTitle(tr("Select color"));
    // An accepted picker may still hold no valid colour, so both are tested before the class is
    // touched.
    if (picker.exec() != QDialog::Accepted || !picker.selectedColor().isValid())
        return;
    _classInfo.setColor(picker.selectedColor());
    _ui->_pbtnColor->setColor(_classInfo.color());
    emit changed();
}

void TarnClassInfoRowWidget::setEngine(QObject* engine)
{
    _pEngine = engine;
    // The button state is worked out only in this call; if the engine's outputs change later,
    // setEngine() has to be called again.
    _ui->_pbtnOutputs->setEnabled(TarnClassChoices::outputsAvailable(engine));
}

void TarnClassInfoRowWidget::selectOutputs()
{
    // The engine is held in a QPointer, so one destroyed since setEngine() arrives here as null
    // and not as a dangling pointer.
    const auto channels =
        TarnClassChoices::chooseOutputs(_pEngine, _classInfo.outputChannels(), tr("Select outputs"), nullptr);
    if (!channels)
        return;
    _classInfo.setOutputChannels(*channels);
    updateOutputButton();
    emit changed();
}

void TarnClassInfoRowWidget::selectStorageLevel()
{
    const auto level = TarnClassChoices::chooseStorageLevel(tr("Select data to be stored"), nullptr);
    if (!level)
        return;
    _classInfo.setStorageLevel(*level);
    updateStorageLevelButton();
    emit changed();
}

void TarnClassInfoRowWidget::removeThisRow()
{
    emit removeRowClicked(_classInfo.priority());
}

void TarnClassInfoRowWidget::upClicked()
{
    // The int argument selects the signal; a call without it would run this slot again.
    emit upClicked(_classInfo.priority());
}

void TarnClassInfoRowWidget::downClicked()
{
    emit downClicked(_classInfo.priority());
}

void TarnClassInfoRowWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnClassInfoRowWidget::retranslate()
{
    // Comes first because it can overwrite button texts with those of the form; the calls after it
    // put the class's own values back.
    _ui->retranslateUi(this);
    _ui->_pbtnName->setTitle(_classInfo.name());
    updateOutputButton();
    updateStorageLevelButton();
    updateRowNumber();
}
