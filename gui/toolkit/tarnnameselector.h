/*
 * TarnNameSelector: a one-line name entry in a top-level TarnDialog with OK only.
 * setName() puts the current name in, focused and selected so that typing replaces it;
 * name() returns the text as typed (untrimmed). OK is enabled after construction and,
 * from the first edit on, exactly while the text is not empty.
 *
 * getName() is the whole round: the name as typed when OK was pressed, nothing when the
 * dialog was closed.
 *
 * Life cycle: on the caller's stack; take name() when exec() returns 1. Thread: GUI thread.
 */
#ifndef TARNNAMESELECTOR_H
#define TARNNAMESELECTOR_H

#include "gui/toolkit/tarndialog.h"

#include <optional>

namespace Ui {
class NameSelector;
}

class TARNGUI_EXPORT TarnNameSelector : public TarnDialog
{
    Q_OBJECT

public:
    TarnNameSelector(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition);
    ~TarnNameSelector() override;

    void setName(const QString& name);
    QString name() const;

    static std::optional<QString> getName(const QString& title, const QString& name);

private slots:
    void textChanged(QString text);

private:
    Ui::NameSelector* _ui;
};

#endif // TARNNAMESELECTOR_H
