/*
 * TarnClassInfoButton: a TarnPushButton that shows one defect class, a 25 x 25 colour
 * square beside the class name (the name may be hidden). createButtons() makes one
 * parentless button per class with ids 0 to n-1; the caller owns them.
 *
 * Shows the form's placeholders until setClassInfo(); classId() is -1 until then.
 * Thread: GUI thread.
 */
#ifndef TARNCLASSINFOBUTTON_H
#define TARNCLASSINFOBUTTON_H

#include "core/classification/tarnclassinfo.h"
#include "gui/toolkit/tarnpushbutton.h"

#include <QList>

namespace Ui {
class ClassButton;
}

class TARNGUI_EXPORT TarnClassInfoButton : public TarnPushButton
{
    Q_OBJECT

public:
    explicit TarnClassInfoButton(QWidget* parent = nullptr);
    ~TarnClassInfoButton() override;

    void setClassInfo(const TarnClassInfo& classInfo);
    TarnClassInfo classInfo() const { return _classInfo; }
    int classId() const { return _classInfo.classId(); }
    void setShowName(bool show);

    static QList<TarnPushButton*> createButtons(const QList<TarnClassInfo>& classInfos);

private:
    Ui::ClassButton* _ui;
    TarnClassInfo _classInfo;
};

#endif // TARNCLASSINFOBUTTON_H
