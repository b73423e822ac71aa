/*
 * Edits one export setting through dialogs and mirrors it in the titles of its buttons. An
 * accepted choice goes into the row's copy, _info, the matching title is refreshed and changed()
 * is emitted. Formats and orientation share one path built on paired lists: the caption at
 * position i belongs to the flag at position i, and the ids a dialog returns are read as these
 * positions. The name and folder titles are also input, since their dialogs start from the text
 * shown.
 */
#include "ui/widgets/tarnexportinforowwidget.h"
#include "ui_tarnexportinforowwidget.h"

#include "gui/toolkit/tarnclassinfobutton.h"
#include "gui/toolkit/tarnnameselector.h"
#include "ui/dialogs/tarnselectiondialog.h"
#include "ui/widgets/tarntextbutton.h"

#include <QFileDialog>
#include <QIcon>

#include <algorithm>
#include <QEvent>

TarnExportInfoRowWidget::TarnExportInfoRowWidget(const TarnExportSettings& info, int rowIndex, QWidget* parent)
    : QFrame(parent)
    , _ui(new Ui::ExportInfoRowWidget)
    , _info(info)
{
    _ui->setupUi(this);
    // init() already shows the setting, so _info has to be copied in the initializer list. No
    // catalogue is set at this point: the class title can name only the default TarnClassInfo
    // until setClassCatalogue() refreshes it.
    init();
    setRowIndex(rowIndex);
}

TarnExportInfoRowWidget::~TarnExportInfoRowWidget()
{
    delete _ui;
}

void TarnExportInfoRowWidget::init()
{
    _ui->_pbtnRemoveRow->setIcon(QIcon(QStringLiteral(":/icons/close")));
    connect(_ui->_pbtnRemoveRow, &QToolButton::clicked, this, &TarnExportInfoRowWidget::removeThisRow);
    connect(_ui->_pbtnName, &TarnPushButton::clicked, this, &TarnExportInfoRowWidget::selectName);
    connect(_ui->_pbtnExportFormat, &TarnPushButton::clicked, this, &TarnExportInfoRowWidget::selectExportFormat);
    connect(_ui->_pbtnExportType, &TarnPushButton::clicked, this, &TarnExportInfoRowWidget::selectExportType);
    connect(_ui->_pbtnClasses, &TarnPushButton::clicked, this, &TarnExportInfoRowWidget::selectClasses);
    connect(_ui->_pbtnOrientation, &TarnPushButton::clicked, this, &TarnExportInfoRowWidget::selectOrientation);
    connect(_ui->_pbtnDirectory, &TarnPushButton::clicked, this, &TarnExportInfoRowWidget::selectDirectory);

    // Both flag lists must be filled before showTexts(), which builds titles from them, and must
    // keep the order of the captions set there: PDF, CSV, print, and width before length. Changing
    // one list alone would put a caption on the wrong flag.
    _formatFlags = {TarnExportSettings::SavePdf, TarnExportSettings::SaveCsv, TarnExportSettings::Print};
    _orientationFlags = {TarnExportSettings::FlipX, TarnExportSettings::FlipY};
    showTexts();
}

// The captions of the choices and every button's title, in the current language.
void TarnExportInfoRowWidget::showTexts()
{
    // The captions are renewed before the update methods below read them; otherwise the titles
    // would keep the previous language.
    _exportTypes = QStringList{tr("Manual"), tr("Automatic")};
    _formatCaptions = QStringList{tr("PDF"), tr("CSV"), tr("Print")};
    _orientationCaptions = QStringList{tr("Reverse width"), tr("Reverse length")};

    // A key present with an empty text shows as empty: only a missing one is "Unknown".
    _ui->_pbtnName->setTitle(_info.hasName() ? _info.name() : tr("Unknown"));
    _ui->_pbtnDirectory->setTitle(_info.hasDirectory() ? _info.directory() : tr("Unknown"));
    updateExportType();
    updateExportFormat();
    updateClasses();
    updateOrientation();
}

void TarnExportInfoRowWidget::setRowIndex(int index)
{
    // removeThisRow() sends this index, so the owner has to renew it when rows above this one go,
    // or the signal would name another row.
    _iRowIndex = index;
    // The index counts from 0 and the label from 1, so index 0 shows "1". The L in the pattern
    // formats the number for the default locale.
    _ui->_plblRowNumber->setText(QStringLiteral("%L1").arg(index + 1));
}

QString TarnExportInfoRowWidget::flagsTitle(const QStringList& captions,
                                            const QList<TarnExportSettings::Flag>& flags) const
{
    QStringList shown;
    // With PDF and print on and CSV off, positions 0 and 2 are taken and the title reads "PDF,
    // Print". captions must be at least as long as flags, since at() does not allow a position
    // past the end.
    for (qsizetype i = 0; i < flags.size(); ++i)
        if (_info.flag(flags.at(i)))
            shown.append(captions.at(i));
    return shown.isEmpty() ? tr("Nothing") : shown.join(QStringLiteral(", "));
}

void TarnExportInfoRowWidget::updateExportType()
{
    // The type's value is used as the list position: 0 is "Manual" and 1 is "Automatic".
    _ui->_pbtnExportType->setTitle(_exportTypes.at(_info.exportType()));
}

void TarnExportInfoRowWidget::updateExportFormat()
{
    _ui->_pbtnExportFormat->setTitle(flagsTitle(_formatCaptions, _formatFlags));
}

void TarnExportInfoRowWidget::updateOrientation()
{
    _ui->_pbtnOrientation->setTitle(flagsTitle(_orientationCaptions, _orientationFlags));
}

void TarnExportInfoRowWidget::setClassCatalogue(const TarnClassCatalogue* catalogue)
{
    _pClassCatalogue = catalogue;
    updateClasses();
}

QList<TarnClassInfo> TarnExportInfoRowWidget::classList() const
{
    QList<TarnClassInfo> classes;
    if (_pClassCatalogue)
        classes = _pClassCatalogue->classInfos(QStringLiteral("defect"));
    classes.append(TarnClassInfo());
    return classes;
}

QList<int> TarnExportInfoRowWidget::storedClassIds() const
{
    return _info.classes();
}

void TarnExportInfoRowWidget::updateClasses()
{
    // The loop walks the class list and not the stored ids, so names appear in catalogue order and
    // an id without an entry adds no name. If no stored id has an entry, the title reads "No
    // classes" although the ids are still in _info.
    const QList<int> ids = storedClassIds();
    QStringList names;
    for (const TarnClassInfo& info : classList())
        if (ids.contains(info.classId()))
            names.append(info.name());
    _ui->_pbtnClasses->setTitle(names.isEmpty() ? tr("No classes") : names.join(QStringLiteral(", ")));
}

// Runs the dialog for one group of flags, with the buttons preset from _info. On cancel it returns
// false and leaves _info untouched; on true the caller still has to refresh its title and emit
// changed().
bool TarnExportInfoRowWidget::selectMulti(const QString& title, const QStringList& captions,
                                          const QList<TarnExportSettings::Flag>& flags,
                                          TarnMultiSelectionDialog::AcceptableMode mode)
{
    TarnMultiSelectionDialog dialog(nullptr, QPoint(0, 0), TarnDialog::TopLeft);
    dialog.setTitle(title);
    QList<TarnPushButton*> buttons = TarnTextButton::createButtons(captions);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        buttons.at(i)->setCheckable(true);
        buttons.at(i)->setChecked(_info.flag(flags.at(i)));
    }
    dialog.setButtons(buttons);
    dialog.setAcceptableMode(mode);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QList<int> selected = dialog.selectedIds();
    // Each flag of the group is written, not just the selected ones, so that unchecking a button
    // clears its flag. For the formats, a selection of 0 and 2 sets SavePdf and Print and clears
    // SaveCsv.
    for (qsizetype i = 0; i < flags.size(); ++i)
        _info.setFlag(flags.at(i), selected.contains(int(i)));
    return true;
}

void TarnExportInfoRowWidget::selectExportFormat()
{
    if (selectMulti(tr("Select export format"), _formatCaptions, _formatFlags,
                    TarnMultiSelectionDialog::SelectionRequired)) {
        updateExportFormat();
        emit changed();
    }
}

void TarnExportInfoRowWidget::selectOrientation()
{
    if (selectMulti(tr("Select orientation"), _orientationCaptions, _orientationFlags,
                    TarnMultiSelectionDialog::SelectionRequired)) {
        updateOrientation();
        emit changed();
    }
}

void TarnExportInfoRowWidget::selectExportType()
{
    TarnSelectionDialog dialog(nullptr, QPoint(0, 0), TarnDialog::TopLeft);
    dialog.setTitle(tr("Select export type"));
    QList<TarnPushButton*> buttons = TarnTextButton::createButtons(_exportTypes);
    for (TarnPushButton* button : std::as_const(buttons)) {
        button->setCheckable(true);
        // Button ids are compared directly with the type's value, which holds as long as
        // _exportTypes lists the captions in the order of those values.
        button->setChecked(button->id() == _info.exportType());
    }
    dialog.setButtons(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A click on the checked type unchecks it and keeps the selected id; -1 never comes
    // from a pre-checked list, but the stored value stays within the two types.
    _info.setExportType(TarnExportSettings::ExportType(std::clamp(dialog.selectedId(), 0, 1)));
    updateExportType();
    emit changed();
}

void TarnExportInfoRowWidget::selectClasses()
{
    // The list is fetched once and used both to make the buttons and to read the result. The
    // dialog runs its own event loop, and a second fetch after a catalogue change could pair
    // positions with other classes.
    const QList<TarnClassInfo> classes = classList();
    const QList<int> ids = storedClassIds();
    TarnMultiSelectionDialog dialog(nullptr, QPoint(0, 0), TarnDialog::TopLeft);
    dialog.setTitle(tr("Select exported classes"));
    QList<TarnPushButton*> buttons = TarnClassInfoButton::createButtons(classes);
    for (TarnPushButton* button : std::as_const(buttons)) {
        button->setCheckable(true);
        // The cast relies on TarnClassInfoButton::createButtons() making buttons of its own class.
        button->setChecked(ids.contains(static_cast<TarnClassInfoButton*>(button)->classId()));
    }
    dialog.setButtons(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // In class-list order; stored ids of classes that no longer exist are dropped here.
    QList<int> selected;
    const QList<int> positions = dialog.selectedIds();
    // With class ids 4, 7 and the closing -1, selected positions 2 and 0 give the list 4, -1,
    // whatever order the dialog reports them in.
    for (qsizetype i = 0; i < classes.size(); ++i)
        if (positions.contains(int(i)))
            selected.append(classes.at(i).classId());
    _info.setClasses(selected);
    updateClasses();
    emit changed();
}

void TarnExportInfoRowWidget::selectName()
{
    // An empty optional leaves the setting as it is; a returned text is stored, even an empty one.
    const std::optional<QString> name = TarnNameSelector::getName(tr("Set name"), _ui->_pbtnName->title());
    if (!name)
        return;
    _info.setName(*name);
    _ui->_pbtnName->setTitle(*name);
    emit changed();
}

void TarnExportInfoRowWidget::selectDirectory()
{
    const QString current = _ui->_pbtnDirectory->title();
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Select directory"),
                                                             current.isEmpty() ? QStringLiteral(".") : current,
                                                             QFileDialog::ShowDirsOnly);
    // The file dialog returns an empty string when it is cancelled, so title and stored folder
    // change only on a real choice.
    if (!chosen.isEmpty()) {
        _ui->_pbtnDirectory->setTitle(chosen);
        _info.setDirectory(chosen);
    }
    emit changed();
}

void TarnExportInfoRowWidget::removeThisRow()
{
    emit removeRowClicked(_iRowIndex);
}

void TarnExportInfoRowWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnExportInfoRowWidget::retranslate()
{
    // retranslateUi() can write the form's own texts over the buttons, so showTexts() has to come
    // second to put the setting's titles back.
    _ui->retranslateUi(this);
    showTexts();
}
