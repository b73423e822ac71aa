/*
 * TarnExportSettingsDialog: the top-level dialog (OK only) in which a new export setting
 * is composed before the export settings page makes it a row. It shows a
 * TarnExportSettingsWidget as its content, offering the classes of the catalogue it is
 * made with, and hands out the editor's setting (data()).
 *
 * Accept state: OK follows the editor's acceptState(), evaluated once when the dialog is
 * built and after every change the editor announces, so a setting that writes files to no
 * folder, or produces nothing, cannot be confirmed.
 *
 * Life cycle: on the caller's stack, exec()'d and read; the editor dies with the dialog.
 * Thread: GUI thread only.
 */
#ifndef TARNEXPORTSETTINGSDIALOG_H
#define TARNEXPORTSETTINGSDIALOG_H

#include "gui/toolkit/tarndialog.h"
#include "gui/export/tarnexportsettings.h"

class TarnClassCatalogue;
class TarnExportSettingsWidget;

class TarnExportSettingsDialog : public TarnDialog
{
    Q_OBJECT

public:
    explicit TarnExportSettingsDialog(const TarnClassCatalogue* catalogue = nullptr);

    TarnExportSettings data() const;
    TarnExportSettingsWidget* editor() const { return _pEditor; }

private slots:
    void checkOkButtonState();

private:
    TarnExportSettingsWidget* _pEditor;
};

#endif // TARNEXPORTSETTINGSDIALOG_H
