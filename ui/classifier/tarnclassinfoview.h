/*
 * TarnClassInfoView: the classes of one classifier, one TarnClassInfoRowWidget per class
 * in priority order (row i has priority i and shows i + 1), rows moved up and down,
 * removed after a confirmation, and "+" that defines a new class (id from the
 * configuration, TarnClassProperties) at the end. Every change is written at once to the
 * configuration as the whole list (setClassInfos); setClasses() writes nothing.
 *
 * Invariant: the row list and the row layout hold the same rows in the same order; after
 * every change row i has priority i, its up button is enabled exactly when i > 0 and its
 * down button exactly when i < n - 1.
 *
 * Life cycle: part of a classifier page, which sets the configuration (not owned) once.
 * Thread: GUI thread only.
 */
#ifndef TARNCLASSINFOVIEW_H
#define TARNCLASSINFOVIEW_H

#include "core/classification/tarnclassinfo.h"

#include <QFrame>
#include <QList>

class TarnClassInfoRowWidget;
class TarnRuleClassifierConfig;

namespace Ui {
class ClassInfoView;
}

class TarnClassInfoView : public QFrame
{
    Q_OBJECT

public:
    explicit TarnClassInfoView(QWidget* parent = nullptr);
    ~TarnClassInfoView() override;

    void setRuleClassifierConfig(TarnRuleClassifierConfig* config) { _pConfig = config; }
    void setClasses(const QList<TarnClassInfo>& classes);
    QList<TarnClassInfo> classes() const;
    QList<TarnClassInfoRowWidget*> rows() const { return _lstRows; }

private slots:
    void stateChanged();
    void addNewRowWidget();
    void addNewRowWidget(const TarnClassInfo& info);
    void removeWidget(int index);
    void upWidget(int index);
    void downWidget(int index);
    void updateWidgetIndices();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The form's texts in the current language.
    void retranslate();
    void moveRow(int from, int to);

    TarnRuleClassifierConfig* _pConfig = nullptr;
    QList<TarnClassInfoRowWidget*> _lstRows;
    Ui::ClassInfoView* _ui;
};

#endif // TARNCLASSINFOVIEW_H
