/*
 * TarnClassLabel: one defect class as a coloured box followed by its name, with the class
 * id kept for the owner. Fixed from construction on. The box's style sheet is exactly
 * "background: <colour name>", any colour text a style sheet takes. Thread: GUI thread.
 */
#ifndef TARNCLASSLABEL_H
#define TARNCLASSLABEL_H

#include "gui/application/tarngui_global.h"

#include <QFrame>

namespace Ui {
class ClassLabel;
}

class TARNGUI_EXPORT TarnClassLabel : public QFrame
{
    Q_OBJECT

public:
    TarnClassLabel(const QString& className, const QString& colorName, int classId, QWidget* parent = nullptr);
    ~TarnClassLabel() override;

    int classId() const { return _iClassId; }

private:
    Ui::ClassLabel* _ui;
    int _iClassId;
};

#endif // TARNCLASSLABEL_H
