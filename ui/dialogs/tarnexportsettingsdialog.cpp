#include "ui/dialogs/tarnexportsettingsdialog.h"

#include "ui/widgets/tarnexportsettingswidget.h"

TarnExportSettingsDialog::TarnExportSettingsDialog(const TarnClassCatalogue* catalogue)
    : TarnDialog(QPoint(0, 0), TarnDialog::TopLeft)
    , _pEditor(new TarnExportSettingsWidget(nullptr))
{
    // The classes before the content goes in, so that the dialog opens at their size.
    _pEditor->setClassCatalogue(catalogue);
    setDialogContent(_pEditor);
    connect(_pEditor, &TarnExportSettingsWidget::changed, this, &TarnExportSettingsDialog::checkOkButtonState);
    // The editor announced its start values before the connection existed: without this,
    // OK would accept a start with no output or without a folder for its files.
    checkOkButtonState();
}

TarnExportSettings TarnExportSettingsDialog::data() const
{
    return _pEditor->data();
}

void TarnExportSettingsDialog::checkOkButtonState()
{
    setAcceptState(_pEditor->acceptState());
}
