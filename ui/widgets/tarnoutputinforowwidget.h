/*
 * TarnOutputInfoRowWidget: one digital output of the engine as a row of the outputs page:
 * its number (channel + 1), its name and its pulse duration, each on a button that opens
 * its choice, and the defect classes that switch it (shown only; they are edited with the
 * classes). The row edits its own copy of the output description until the page applies.
 *
 * Durations: the choice offers 100 ms, 500 ms, 1 s, 5 s, 10 s and "Until acknowledged"
 * (0). A duration set elsewhere is shown by the caption of its range (up to 249 ms
 * "100 ms", to 749 "500 ms", to 2499 "1 s", to 7499 "5 s", then "10 s"; 0 and less "Until
 * acknowledged") and kept as it is until the operator chooses one.
 *
 * Classes: worked out from the class catalogue its owner hands it (setClassCatalogue):
 * every class whose output channels list the row's index, each class once; "No classes"
 * without a catalogue.
 *
 * Signals: changed() after every accepted edit of the name or the duration (also when
 * the same name is confirmed). Thread: GUI thread only.
 */
#ifndef TARNOUTPUTINFOROWWIDGET_H
#define TARNOUTPUTINFOROWWIDGET_H

#include "core/classification/tarnoutputinfo.h"
#include "gui/application/tarnclasscatalogue.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

namespace Ui {
class OutputInfoRowWidget;
}

class TarnOutputInfoRowWidget : public QFrame
{
    Q_OBJECT

public:
    TarnOutputInfoRowWidget(const TarnOutputInfo& info, int index, QWidget* parent = nullptr);
    ~TarnOutputInfoRowWidget() override;

    TarnOutputInfo outputInfo() const { return _info; }
    int index() const { return _iIndex; }
    // Choice 0 to 4 of the duration table; 0 (until acknowledged) for every other value.
    static int duration(int choice);
    void setClassCatalogue(const TarnClassCatalogue* catalogue);

signals:
    void changed();

private slots:
    void selectName();
    void selectDuration();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts of the form and those set in code, in the current language.
    void retranslate();
    void showTexts();
    void init();
    void updateDurationButton();
    void updateClasses();

    Ui::OutputInfoRowWidget* _ui;
    TarnOutputInfo _info;
    QStringList _durations;
    int _iIndex;
    QPointer<const TarnClassCatalogue> _pClassCatalogue;
};

#endif // TARNOUTPUTINFOROWWIDGET_H
