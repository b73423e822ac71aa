/*
 * Shows a class description in a form and writes each edit straight into the dialog's own copy.
 * Typing goes through textChanged() to checkValidity(), which decides whether the dialog may be
 * accepted; the other three buttons run nested choices that alter the copy only when they yield a
 * value. The copy changes before the operator confirms, so a caller has to test the result of
 * exec() before using classInfo().
 */
#include "ui/classifier/tarnclassproperties.h"

#include "core/tarn.h"
#include "gui/toolkit/tarncolorpicker.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "ui/classifier/tarnclasschoices.h"

#include "ui_tarnclassproperties.h"

#include <QPixmap>

TarnClassProperties::TarnClassProperties(const QPoint& target, TarnDialog::TargetPosition position,
                                         TarnDialog* parentDialog)
    : TarnRuleDialog(nullptr, target, position, parentDialog)
    , _ui(new Ui::ClassProperties)
{
    auto* content = new QWidget;
    _ui->setupUi(content);
    content->setObjectName(QStringLiteral("contentWidget"));
    setDialogContent(content);
    connect(_ui->_peditName, &QLineEdit::textChanged, this, &TarnClassProperties::textChanged);
    connect(_ui->_pbtnColor, &QToolButton::clicked, this, &TarnClassProperties::showColorPicker);
    connect(_ui->_pbtnOutput, &QPushButton::clicked, this, &TarnClassProperties::showOutputSelector);
    connect(_ui->_pbtnStorageLevel, &QPushButton::clicked, this, &TarnClassProperties::showStorageLevelSelector);
    _ui->_pbtnOutput->setEnabled(false);
}

void TarnClassProperties::setEngine(QObject* engine)
{
    _pEngine = engine;
    _ui->_pbtnOutput->setEnabled(TarnClassChoices::outputsAvailable(engine));
}

TarnClassProperties::~TarnClassProperties()
{
    delete _ui;
}

void TarnClassProperties::setClassInfo(const TarnClassInfo& info)
{
    // Stored before the form is filled, because setText() can call textChanged(), which writes the
    // name into this copy. The other order would write into the previous class.
    _classInfo = info;
    _ui->_peditName->setText(info.name());
    _ui->_pbtnColor->setIcon(createIcon(info.color()));
    updateOutputButton();
    updateStorageLevelButton();
    // Needed besides the call in textChanged(): QLineEdit sends that signal only when the text
    // differs, so an empty name set on an empty field would otherwise go unchecked.
    checkValidity();
    _ui->_peditName->setFocus();
    // With the whole name selected, the first key typed replaces the proposed name.
    _ui->_peditName->selectAll();
}

// Returns a plain 25 by 25 pixel square of the colour, used as the picture of the colour button.
QIcon TarnClassProperties::createIcon(const QColor& color)
{
    QPixmap square(25, 25);
    square.fill(color);
    return QIcon(square);
}

void TarnClassProperties::updateOutputButton()
{
    _ui->_pbtnOutput->setText(TarnGui::outputsToString(_classInfo));
}

void TarnClassProperties::updateStorageLevelButton()
{
    _ui->_pbtnStorageLevel->setText(Tarn::storageLevelName(_classInfo.storageLevel()));
}

void TarnClassProperties::checkValidity()
{
    setAcceptState(!_classInfo.name().isEmpty());
}

void TarnClassProperties::textChanged(const QString& text)
{
    // The name is stored first, because checkValidity() reads it from the copy and not from the
    // field.
    _classInfo.setName(text);
    checkValidity();
}

void TarnClassProperties::showColorPicker()
{
    TarnColorPicker picker(QPoint(), TarnDialog::TopLeft, this);
    picker.setTitle(tr("Select color"));
    if (picker.exec() != QDialog::Accepted || !picker.selectedColor().isValid())
        return;
    // Nothing is signalled here, unlike in the class rows: the new value waits in the copy until
    // the caller fetches it.
    _classInfo.setColor(picker.selectedColor());
    _ui->_pbtnColor->setIcon(createIcon(_classInfo.color()));
}

void TarnClassProperties::showOutputSelector()
{
    const auto channels =
        TarnClassChoices::chooseOutputs(_pEngine, _classInfo.outputChannels(), tr("Select outputs"), this);
    if (!channels)
        return;
    _classInfo.setOutputChannels(*channels);
    updateOutputButton();
}

void TarnClassProperties::showStorageLevelSelector()
{
    const auto level = TarnClassChoices::chooseStorageLevel(tr("Select data to be stored"), this);
    if (!level)
        return;
    _classInfo.setStorageLevel(*level);
    updateStorageLevelButton();
}
