/*
 * TarnExportSettingsWidget: the form in which the operator composes one export setting,
 * and the setting it stands for (TarnExportSettings; data() always sets all ten of its
 * values).
 *
 * Start: every editor starts from the save dialog's last own setting
 * (TarnExportSettings::lastCustom()), and offers the defect classes of the class catalogue
 * its owner hands it (setClassCatalogue, held guarded), then "Undefined" (class id -1,
 * defects without a class), as checkable buttons; without a catalogue only "Undefined".
 * A new catalogue makes the buttons anew, checked as the last setting set (setData()).
 *
 * acceptState(): printing needs nothing more; a CSV or PDF file needs a folder; no output
 * is not a setting. changed() follows the toggle buttons and the folder choice (and
 * setData()); typing a name or toggling a class does not announce itself.
 *
 * Thread: GUI thread only.
 */
#ifndef TARNEXPORTSETTINGSWIDGET_H
#define TARNEXPORTSETTINGSWIDGET_H

#include "gui/application/tarnclasscatalogue.h"
#include "gui/export/tarnexportsettings.h"

#include <QFrame>
#include <QList>
#include <QPointer>

namespace Ui {
class ExportSettingsWidget;
}
class TarnPushButton;

class TarnExportSettingsWidget : public QFrame
{
    Q_OBJECT

public:
    explicit TarnExportSettingsWidget(QWidget* parent = nullptr);
    ~TarnExportSettingsWidget() override;

    TarnExportSettings data() const;
    void setData(const TarnExportSettings& data);
    bool acceptState() const;
    void setNameVisible(bool visible);
    void enableExportTypeSelection(bool enable);
    QList<TarnPushButton*> classButtons() const { return _classButtons; }
    void setClassCatalogue(const TarnClassCatalogue* catalogue);

signals:
    void changed();

private slots:
    void changeDir();

private:
    void init();
    void makeClassButtons();

    Ui::ExportSettingsWidget* _ui;
    QList<int> _selectedClasses;
    QList<TarnPushButton*> _classButtons;
    QPointer<const TarnClassCatalogue> _pClassCatalogue;
};

#endif // TARNEXPORTSETTINGSWIDGET_H
