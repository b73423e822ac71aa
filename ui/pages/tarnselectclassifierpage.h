/*
 * TarnSelectClassifierPage: the choice of an external classifier configuration, one
 * button per "*.cft" file in the folder "marla" beside the program (its parent's when the
 * program lies in a "debug" or "release" folder). Choosing a file loads it as an engine
 * file and hands the loaded object and the file's base name to the engine as the
 * properties "marlaClassifier" and "marlaClassifierName"; a file that cannot be loaded is
 * reported in the message box "Loading error" and changes nothing, and a classifier the
 * engine does not take is deleted (the operator is told why) and the button of the one it
 * has is checked again.
 *
 * The name of the configuration in use is read once, when the page is built, and the
 * list is built then too. The page keeps no pointer to a loaded object: it belongs to
 * whoever takes it from the engine's property. Life cycle: made by class name (parent
 * only); the engine is held guarded. Thread: GUI thread. Form texts use the context
 * "SelectClassifierPage", the page's own "TarnSelectClassifierPage".
 */
#ifndef TARNSELECTCLASSIFIERPAGE_H
#define TARNSELECTCLASSIFIERPAGE_H

#include <QFileInfo>
#include "gui/application/tarnpageservices.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class QPushButton;

namespace Ui {
class SelectClassifierPage;
}

class TarnSelectClassifierPage : public QFrame
{
    Q_OBJECT

public:
    explicit TarnSelectClassifierPage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr);
    ~TarnSelectClassifierPage() override;

    // The folder of the configurations for a program in programFolder.
    static QString configurationFolder(const QString& programFolder);
    QList<QFileInfo> files() const { return _files; }

private slots:
    void loadConfiguration(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts of the form and those set in code, in the current language.
    void retranslate();
    void updatePage();
    // Checks the button of _currentClassifierName (none when no file has that name).
    void showClassifierInUse();

    Ui::SelectClassifierPage* _ui;
    TarnPageServices _services;
    QList<QFileInfo> _files;
    QList<QPushButton*> _buttons; // one per file, in the same order
    QString _currentClassifierName;
    QPointer<QObject> _pEngine;
};

#endif // TARNSELECTCLASSIFIERPAGE_H
