/*
 * TarnDefineOutputsPage: the page on which the operator names the engine's digital outputs
 * and sets their pulse durations. It reads the engine property "digitalOutputs" (one
 * TarnOutputInfo per channel, in channel order) into one TarnOutputInfoRowWidget per
 * output, keeps the edits in the rows and writes the whole list back on Apply (or
 * saveChanges()); Reset reads the engine again. The engine owns the number of outputs:
 * the page neither adds nor removes any. Which classes switch an output is shown, not
 * edited, here.
 *
 * Services (TarnPageServices): the engine is taken from the engine connection at
 * construction and guarded, since the application deletes it when the connection is
 * lost; the rows get the class catalogue, messages go through the application. Without one the page shows no rows
 * and Apply cannot succeed: the operator is told, and the edits stay (hasChanged() stays
 * true), as they do when the engine refuses the list.
 *
 * Life cycle: made by class name with its services, without parent; the rows are
 * rebuilt on every reading. Thread: GUI thread only.
 */
#ifndef TARNDEFINEOUTPUTSPAGE_H
#define TARNDEFINEOUTPUTSPAGE_H

#include "gui/toolkit/tarnconfirmable.h"

#include "gui/application/tarnpageservices.h"

#include <QFrame>
#include <QList>
#include <QPointer>

namespace Ui {
class DefineOutputsPage;
}
class TarnOutputInfoRowWidget;

class TarnDefineOutputsPage : public QFrame, public TarnConfirmable
{
    Q_OBJECT
    Q_INTERFACES(TarnConfirmable)

public:
    explicit TarnDefineOutputsPage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr);
    ~TarnDefineOutputsPage() override;

    bool hasChanged() const override { return _bChanged; }
    void saveChanges() override;

    QList<TarnOutputInfoRowWidget*> rows() const { return _rows; }

private slots:
    void outputConfigChanged();
    void applyChanges();
    void resetChanges();
    void checkControlButtons();
    void initFromServer();
    bool applyToServer();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The form's texts in the current language.
    void retranslate();
    Ui::DefineOutputsPage* _ui;
    TarnPageServices _services;
    QPointer<QObject> _pEngine;
    QList<TarnOutputInfoRowWidget*> _rows;
    bool _bChanged = false;
};

#endif // TARNDEFINEOUTPUTSPAGE_H
