/*
 * TarnClassProperties: the dialog that defines one class: name, colour, digital outputs
 * and data storage. The caller hands it a class description (setClassInfo), runs it and,
 * when it is accepted, takes classInfo() back; nothing reaches the caller before that.
 * OK needs a non-empty name (neither trimmed nor compared with other classes' names).
 * The colour, output and storage choices open as child dialogs inside this one; the
 * outputs button is disabled while there are no engine outputs to choose from: the
 * engine is the one the caller hands it (setEngine, held guarded), none until then.
 *
 * Life cycle: on the caller's stack, for one definition. It belongs to no classifier
 * configuration. Thread: GUI thread only.
 */
#ifndef TARNCLASSPROPERTIES_H
#define TARNCLASSPROPERTIES_H

#include "core/classification/tarnclassinfo.h"
#include "ui/classifier/tarnruledialog.h"

#include <QIcon>
#include <QPointer>

namespace Ui {
class ClassProperties;
}

class TarnClassProperties : public TarnRuleDialog
{
    Q_OBJECT

public:
    TarnClassProperties(const QPoint& target, TarnDialog::TargetPosition position, TarnDialog* parentDialog = nullptr);
    ~TarnClassProperties() override;

    void setClassInfo(const TarnClassInfo& info);
    // Where the outputs are chosen from.
    void setEngine(QObject* engine);
    TarnClassInfo classInfo() const { return _classInfo; }
    static QIcon createIcon(const QColor& color);
    void updateOutputButton();
    void updateStorageLevelButton();

private slots:
    void checkValidity();
    void textChanged(const QString& text);
    void showColorPicker();
    void showOutputSelector();
    void showStorageLevelSelector();

private:
    TarnClassInfo _classInfo;
    Ui::ClassProperties* _ui;
    QPointer<QObject> _pEngine;
};

#endif // TARNCLASSPROPERTIES_H
