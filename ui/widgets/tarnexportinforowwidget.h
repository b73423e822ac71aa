/*
 * TarnExportInfoRowWidget: one stored export setting as a row of the export settings page,
 * edited in place: name, report formats, manual or automatic export, the defect classes
 * the report covers, reversed axes and the report folder, each on a button that opens its
 * own choice. The row works on its own copy of the export setting (TarnExportSettings);
 * what it does not show, "exportId" and keys it does not know among them, passes through.
 *
 * Signals: changed() after every accepted edit (and after the folder dialog, even when it
 * was cancelled, so the page counts the visit as an edit); removeRowClicked(int) with the
 * row index when the operator asks to remove the row, which the page then does.
 *
 * Defaults for missing keys: "Unknown" for name and folder, "Manual", "Nothing" for formats
 * and axes, "No classes". An "exportType" outside 0..1 shows the nearest type and is only
 * replaced when the operator chooses one.
 *
 * Classes: those of the class catalogue its owner hands it (setClassCatalogue, held
 * guarded), then "Undefined"; without a catalogue only "Undefined" is offered.
 *
 * Life cycle: made and deleted by the page; nothing is stored until the page applies.
 * Texts are translated when the row is built and again after a language change. Thread:
 * GUI thread only.
 */
#ifndef TARNEXPORTINFOROWWIDGET_H
#define TARNEXPORTINFOROWWIDGET_H

#include "core/classification/tarnclassinfo.h"
#include "gui/application/tarnclasscatalogue.h"
#include "gui/export/tarnexportsettings.h"
#include "ui/dialogs/tarnmultiselectiondialog.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

namespace Ui {
class ExportInfoRowWidget;
}

class TarnExportInfoRowWidget : public QFrame
{
    Q_OBJECT

public:
    TarnExportInfoRowWidget(const TarnExportSettings& info, int rowIndex, QWidget* parent = nullptr);
    ~TarnExportInfoRowWidget() override;

    TarnExportSettings exportInfo() const { return _info; }
    int rowIndex() const { return _iRowIndex; }
    void setRowIndex(int index);
    void setClassCatalogue(const TarnClassCatalogue* catalogue);

signals:
    void removeRowClicked(int index);
    void changed();

private slots:
    void selectName();
    void selectExportFormat();
    void selectExportType();
    void selectClasses();
    void selectOrientation();
    void selectDirectory();
    void removeThisRow();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts of the form and those set in code, in the current language.
    void retranslate();
    void showTexts();
    void init();
    void updateExportType();
    void updateExportFormat();
    void updateClasses();
    void updateOrientation();
    bool selectMulti(const QString& title, const QStringList& captions, const QList<TarnExportSettings::Flag>& flags,
                     TarnMultiSelectionDialog::AcceptableMode mode);
    // The captions of the flags that are on, or "Nothing".
    QString flagsTitle(const QStringList& captions, const QList<TarnExportSettings::Flag>& flags) const;
    // The catalogue's defect classes, then "Undefined" (class id -1).
    QList<TarnClassInfo> classList() const;
    QList<int> storedClassIds() const;

    Ui::ExportInfoRowWidget* _ui;
    QStringList _exportTypes;
    QStringList _formatCaptions;
    QList<TarnExportSettings::Flag> _formatFlags;
    QStringList _orientationCaptions;
    QList<TarnExportSettings::Flag> _orientationFlags;
    TarnExportSettings _info;
    int _iRowIndex = 0;
    QPointer<const TarnClassCatalogue> _pClassCatalogue;
};

#endif // TARNEXPORTINFOROWWIDGET_H
