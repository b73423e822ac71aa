/*
 * TarnClassInfoRowWidget: one row of the classes view, the class in priority position i:
 * its number (i + 1), up and down buttons, colour, name, outputs and data storage, each a
 * button that opens its choice, and a remove button. The row edits its own copy of the
 * class description; every accepted edit emits changed(), the up, down and remove buttons
 * emit the row's index (the class's priority). The outputs button is disabled while no
 * engine offers outputs: the engine is the one its view hands it (setEngine, held
 * guarded), none until then.
 *
 * Life cycle: made and deleted by TarnClassInfoView, which renumbers it (setRowIndex).
 * Its choice dialogs are top-level and modal. Thread: GUI thread only.
 */
#ifndef TARNCLASSINFOROWWIDGET_H
#define TARNCLASSINFOROWWIDGET_H

#include "core/classification/tarnclassinfo.h"

#include <QFrame>
#include <QPointer>

namespace Ui {
class ClassInfoRowWidget;
}

class TarnClassInfoRowWidget : public QFrame
{
    Q_OBJECT

public:
    explicit TarnClassInfoRowWidget(const TarnClassInfo& info, QWidget* parent = nullptr);
    ~TarnClassInfoRowWidget() override;

    TarnClassInfo classInfo() const { return _classInfo; }
    void setRowIndex(int index);
    void setUpEnabled(bool enabled);
    void setDownEnabled(bool enabled);
    void updateRowNumber();
    void updateOutputButton();
    void updateStorageLevelButton();
    // Where the outputs are chosen from.
    void setEngine(QObject* engine);

signals:
    void removeRowClicked(int index);
    void changed();
    void upClicked(int index);
    void downClicked(int index);

private slots:
    void selectName();
    void selectColor();
    void selectOutputs();
    void selectStorageLevel();
    void removeThisRow();
    void upClicked();
    void downClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts of the form and those set in code, in the current language.
    void retranslate();
    void init();

    TarnClassInfo _classInfo;
    Ui::ClassInfoRowWidget* _ui;
    QPointer<QObject> _pEngine;
};

#endif // TARNCLASSINFOROWWIDGET_H
