/*
 * TarnExportSettingsWidget: the form in which the operator composes one export setting,
 * and the export settings map it stands for (a QVariantMap with the keys "name",
 * "exportId", "directory", "saveCSV", "savePDF", "print", "flipY", "flipX", "exportType"
 * and "classes"; data() always writes all ten).
 *
 * Start: every editor starts from the map stored under "exportCustomData" (the last
 * custom export), and offers the client's defect classes, then "Undefined" (class id -1,
 * defects without a class), as checkable buttons made once, when it is built.
 *
 * acceptState(): printing needs nothing more; a CSV or PDF file needs a folder; no output
 * is not a setting. changed() follows the toggle buttons and the folder choice (and
 * setData()); typing a name or toggling a class does not announce itself.
 *
 * Thread: GUI thread only.
 */
#ifndef TARNEXPORTSETTINGSWIDGET_H
#define TARNEXPORTSETTINGSWIDGET_H

#include <QFrame>
#include <QList>
#include <QVariantMap>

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

    QVariantMap data() const;
    void setData(const QVariantMap& data);
    bool acceptState() const;
    void setNameVisible(bool visible);
    void enableExportTypeSelection(bool enable);
    QList<TarnPushButton*> classButtons() const { return _classButtons; }

signals:
    void changed();

private slots:
    void changeDir();

private:
    void init();

    Ui::ExportSettingsWidget* _ui;
    QList<int> _selectedClasses;
    QList<TarnPushButton*> _classButtons;
};

#endif // TARNEXPORTSETTINGSWIDGET_H
