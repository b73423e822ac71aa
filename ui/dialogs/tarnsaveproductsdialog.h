/*
 * TarnSaveProductsDialog: the modal dialog through which the product table exports the
 * chosen products, or with none chosen only stores the operator's choice. The operator
 * picks one of the stored export settings ("exportSettings", one checkable button each,
 * "Unknown" for a map without a name) or fills in custom data in an export setting
 * editor, which offers the classes of the catalogue the dialog is made with; data() is the chosen setting (the custom one without its name), selectedExportId()
 * the position of the checked stored setting (-1: none).
 *
 * Settings: reads "exportSettings" and "selectedExportSettingsId" when built; the
 * destructor stores the view shown ("exportSettingsView", 0 stored, 1 custom) and the
 * editor's whole setting (TarnExportSettings::storeLastCustom()), on every close, also a cancelled one. The
 * caller stores "selectedExportSettingsId" after an accepted run.
 *
 * OK is enabled on the stored view, and on the custom view while the editor accepts its
 * data. Without stored settings only the custom view is offered.
 *
 * Life cycle: made on the caller's stack, titled, exec()'d, read, destroyed.
 * Thread: GUI thread only.
 */
#ifndef TARNSAVEPRODUCTSDIALOG_H
#define TARNSAVEPRODUCTSDIALOG_H

#include "gui/toolkit/tarndialog.h"
#include "gui/export/tarnexportsettings.h"

#include <QButtonGroup>
#include <QList>

namespace Ui {
class SaveProductsWidget;
}
class QPushButton;
class TarnClassCatalogue;
class TarnExportSettingsWidget;

class TarnSaveProductsDialog : public TarnDialog
{
    Q_OBJECT

public:
    TarnSaveProductsDialog(const TarnClassCatalogue* catalogue, const QPoint& targetPoint,
                           TarnDialog::TargetPosition targetPosition, TarnDialog* parentDialog = nullptr);
    ~TarnSaveProductsDialog() override;

    int selectedExportId() const;
    TarnExportSettings data() const;

    QList<QPushButton*> storedButtons() const { return _storedButtons; }
    TarnExportSettingsWidget* customSettingsWidget() const;
    int currentView() const;

private slots:
    void checkOkButtonState();
    void setView(int id);

private:
    Ui::SaveProductsWidget* _ui;
    QList<QPushButton*> _storedButtons;
    QList<TarnExportSettings> _storedSettings;
    QButtonGroup _storedGroup;
    QButtonGroup _viewGroup;
};

#endif // TARNSAVEPRODUCTSDIALOG_H
