/*
 * TarnExportSettingsPage: the client's page of named export settings, the list stored
 * under "exportSettings" in the client's settings (TarnExportSettings::stored(), in
 * display order; a missing key is an empty list). The save-products dialog offers them,
 * and the export thread exports every finished product under each automatic one: Apply
 * hands the list to the application, which stores it and gives it to the thread.
 *
 * Editing: one TarnExportInfoRowWidget per setting; "+" composes a new setting in a
 * TarnExportSettingsDialog, a row's X removes it (without asking), and a row's own buttons
 * edit it. Nothing is stored until Apply (or saveChanges()), which replaces the stored
 * list as a whole; Reset rebuilds the rows from the store. Apply and Reset are enabled
 * exactly while the page holds such edits (hasChanged()).
 *
 * Ids: a new setting gets as "exportId" the number of rows shown when it is added; ids of
 * existing rows never change (removing renumbers only the row numbers shown). Nothing
 * looks settings up by id.
 *
 * Life cycle: made by class name with its services, without parent; the rows are the
 * page's and are deleted when removed or reloaded. Thread: GUI thread only.
 */
#ifndef TARNEXPORTSETTINGSPAGE_H
#define TARNEXPORTSETTINGSPAGE_H

#include "gui/toolkit/tarnconfirmable.h"
#include "gui/export/tarnexportsettings.h"

#include "gui/application/tarnpageservices.h"

#include <QFrame>
#include <QList>

namespace Ui {
class ExportSettingsPage;
}
class TarnExportInfoRowWidget;

class TarnExportSettingsPage : public QFrame, public TarnConfirmable
{
    Q_OBJECT
    Q_INTERFACES(TarnConfirmable)

public:
    explicit TarnExportSettingsPage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr);
    ~TarnExportSettingsPage() override;

    bool hasChanged() const override { return _bChanged; }
    void saveChanges() override;

    QList<TarnExportInfoRowWidget*> rows() const { return _rows; }

private slots:
    void addNewWidget(const TarnExportSettings& info);
    void addNewWidget();
    void removeWidget(int index);
    void exportConfigChanged();
    void applyChanges();
    void resetChanges();
    void checkControlButtons();
    void initFromSettings();
    void applyToSettings();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The form's texts in the current language.
    void retranslate();
    Ui::ExportSettingsPage* _ui;
    TarnPageServices _services;
    QList<TarnExportInfoRowWidget*> _rows;
    bool _bChanged = false;
};

#endif // TARNEXPORTSETTINGSPAGE_H
